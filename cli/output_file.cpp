/*
 * Writes output files so that the target name only ever holds a complete file. The constructor
 * finds the file behind any symbolic links and either writes in place or creates a temporary file
 * beside it. The caller writes to path() and then calls commit, which renames the temporary file
 * over the target; otherwise the destructor discards it. Temporary files are registered and
 * unregistered with the stop-signal code while stop signals are held.
 */
#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/cli_error.h"
#include "cli/stop_signal.h"

namespace fs = std::filesystem;

namespace {

// /dev/stdout, /dev/fd/N and /proc/self/fd/N name a file the process
// already has open (a redirection, a pipe): it is written through that
// name, never replaced by another file.
bool names_an_open_file(const std::string& target)
{
    // Any name that normalizes to somewhere under /dev/ or /proc/ counts, such as a relative name
    // that climbs into /dev/fd/1. When no absolute path can be formed, the name is treated as an
    // ordinary file.
    std::error_code error;
    const std::string path = fs::absolute(fs::path(target), error).lexically_normal().string();
    return !error && (path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0);
}

}  // namespace

std::string resolved_output_path(const std::string& target)
{
    // An empty name and the name of an open file come back unchanged, so they are written through
    // exactly as given.
    if (target.empty() || names_an_open_file(target)) {
        return target;
    }
    // Links followed one by one, so that a link to a file not yet made
    // still leads to that file.
    std::error_code error;
    fs::path path = fs::absolute(fs::path(target), error);
    // At most 40 links are followed, so a loop of links still ends. A relative link is read
    // against the folder holding the link itself.
    for (int hops = 0; hops < 40 && !error; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            break;
        }
        const fs::path next = fs::read_symlink(path, error);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error || resolved.empty() ? target : resolved.string();
}

namespace {

mode_t new_file_mode()
{
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& what, const std::string& target)
    : what_(what), target_(target), resolved_(resolved_output_path(target))
{
    struct stat info {};
    const bool exists = stat(resolved_.c_str(), &info) == 0;
    // A folder is refused with the system's text for EISDIR before anything is created.
    if (exists && S_ISDIR(info.st_mode)) {
        output_failed(what_, target_, std::strerror(EISDIR));
    }
    // Devices, pipes and names of open files are written directly, because renaming a file over
    // them would replace them.
    if ((exists && !S_ISREG(info.st_mode)) || names_an_open_file(target_)) {
        in_place_ = true;
        path_ = resolved_;
        return;
    }
    const fs::path folder = fs::path(resolved_).parent_path();
    // The temporary file goes in the target's folder, so the rename in commit stays within one
    // folder. A name without a folder uses the current one.
    std::string name = (folder.empty() ? fs::path(".") : folder).string() + "/.vd-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = -1;
    {
        // Signals are held so that no stop signal can arrive between creating the file and
        // registering it.
        const StopSignalsHeld held;
        fd = mkstemp(buffer.data());
        if (fd >= 0) {
            register_temporary_file(buffer.data());
        }
    }
    if (fd < 0) {
        output_failed(what_, target_, std::strerror(errno));
    }
    path_ = buffer.data();
    // mkstemp makes the file readable by its owner only. This gives it the existing target's bits,
    // or the bits a newly created file would get. The descriptor is closed because writers open
    // path() themselves.
    fchmod(fd, exists ? (info.st_mode & 07777) : new_file_mode());
    close(fd);
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::commit()
{
    if (done_) {
        return;
    }
    // Marked done first, so a later discard, including the destructor's, leaves a committed file
    // alone.
    done_ = true;
    if (in_place_) {
        return;
    }
    std::string reason;
    {
        const StopSignalsHeld held;
        if (std::rename(path_.c_str(), resolved_.c_str()) != 0) {
            reason = std::strerror(errno);
            std::remove(path_.c_str());
        }
        unregister_temporary_file(path_.c_str());
    }
    // Thrown only after the stop signals have been released.
    if (!reason.empty()) {
        output_failed(what_, target_, reason);
    }
}

void OutputFile::discard()
{
    if (done_) {
        return;
    }
    done_ = true;
    if (!in_place_) {
        std::remove(path_.c_str());
        unregister_temporary_file(path_.c_str());
    }
}

void output_failed(const std::string& what, const std::string& target, const std::string& reason)
{
    // The message reads "cannot write the data file out.csv: " followed by the reason.
    throw CliError(EXIT_OUTPUT, "cannot write the " + what + " " + target + ": " + reason);
}
