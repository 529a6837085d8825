// An output file that appears only once it is complete: it is written under
// a short temporary name (made unique by mkstemp, so that array jobs on
// shared storage never meet) in the target's folder and renamed over the
// target when everything went well, so a failed or interrupted write never
// leaves a partial file under the name the user asked for. A symbolic link
// is followed: its target is replaced, not the link. A target that is not a
// regular file (a device, a pipe, a terminal) is written in place. An
// existing file keeps its permission bits.
#pragma once

#include <string>

class OutputFile {
public:
    // what names the output in messages ("data file"). Creates the
    // temporary file now; throws CliError (EXIT_OUTPUT) when it cannot.
    OutputFile(const std::string& what, const std::string& target);
    ~OutputFile();  // discards a file that was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write.
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }
    const std::string& what() const { return what_; }
    // Moves the written file to the target; throws CliError when it cannot.
    void commit();
    // Removes what was written.
    void discard();

private:
    std::string what_;
    std::string target_;    // as the user named it
    std::string resolved_;  // the file a symbolic link leads to
    std::string path_;
    bool in_place_ = false;
    bool done_ = false;
};

// The file a path names: symbolic links followed as far as they lead.
std::string resolved_output_path(const std::string& target);

// Throws CliError (EXIT_OUTPUT) for the target with the reason.
[[noreturn]] void output_failed(const std::string& what, const std::string& target,
                                const std::string& reason);
