// An output file that appears only once it is complete: it is written under
// a temporary name beside the target and renamed over it when everything
// went well, so a failed write never leaves a partial file behind under the
// name the user asked for. A target that is not a regular file (a device,
// a pipe) is written in place.
#pragma once

#include <string>

class OutputFile {
public:
    explicit OutputFile(const std::string& target);
    ~OutputFile();  // discards a file that was not committed

    // Where to write.
    const std::string& path() const { return path_; }
    // Moves the written file to the target; throws CliError when it cannot.
    void commit();
    // Removes what was written.
    void discard();

private:
    std::string target_;
    std::string path_;
    bool in_place_;
    bool done_ = false;
};

// Throws CliError (EXIT_OUTPUT) for the target with the reason.
[[noreturn]] void output_failed(const std::string& what, const std::string& target,
                                const std::string& reason);
