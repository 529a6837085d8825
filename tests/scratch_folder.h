// A fresh folder that a test works in: the working directory moves into it
// for the test's life and back afterwards, and the folder is removed.
#pragma once

#include <filesystem>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The whole content of a file, read in binary mode.
std::string read_file_bytes(const std::filesystem::path& path);
