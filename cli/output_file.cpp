#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_error.h"

namespace {

bool is_special_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

OutputFile::OutputFile(const std::string& target)
    : target_(target), in_place_(is_special_file(target))
{
    path_ = in_place_ ? target : target + ".part-" + std::to_string(getpid());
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
    done_ = true;
    if (!in_place_ && std::rename(path_.c_str(), target_.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(path_.c_str());
        output_failed("output", target_, reason);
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
    }
}

void output_failed(const std::string& what, const std::string& target, const std::string& reason)
{
    throw CliError(EXIT_OUTPUT, "cannot write the " + what + " " + target + ": " + reason);
}
