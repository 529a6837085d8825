// Reads a resource of the built valdoric.exe (beside the test program) as
// little-endian words and strings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ResourceReader {
public:
    // The resource of that name, type and language; not found() if absent.
    static ResourceReader load(const char* name, LPCSTR type, WORD language);

    bool found() const { return data_ != nullptr; }
    std::size_t size() const { return size_; }

    unsigned word();
    unsigned long dword();
    short signed_word() { return static_cast<short>(word()); }
    // A NUL-terminated UTF-16 string, returned as ASCII.
    std::string wide_string();
    // A name or ordinal field of a dialog template: 0xFFFF then a number, or
    // a string. Ordinals come back as "#number".
    std::string name_or_ordinal();
    // Moves to the next multiple of four bytes from the start.
    void align_dword();

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
};
