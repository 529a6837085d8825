/*
 * Reads little-endian words, dwords, UTF-16 strings and name-or-ordinal fields from one resource
 * of valdoric.exe, which is loaded as a data file from the test program's folder. Every read goes
 * through word(), which advances offset_ and throws out_of_range past size_.
 */
#include "app/tests/resource_reader.h"

#include <stdexcept>

namespace {

HMODULE program_module()
{
    static HMODULE module = [] {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path);
        // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // is erased and only the bare file name is used.
        folder.erase(folder.find_last_of("\\/") + 1);
        return LoadLibraryExA((folder + "valdoric.exe").c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE);
    }();
    return module;
}

}  // namespace

ResourceReader ResourceReader::load(const char* name, LPCSTR type, WORD language)
{
    ResourceReader reader;
    HMODULE module = program_module();
    if (module == nullptr) {
        return reader;
    }
    HRSRC resource = FindResourceExA(module, type, name, language);
    if (resource == nullptr) {
        return reader;
    }
    reader.data_ = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
    reader.size_ = SizeofResource(module, resource);
    return reader;
}

unsigned ResourceReader::word()
{
    if (offset_ + 2 > size_) {
        throw std::out_of_range("read past the resource");
    }
    // Low byte first: for example, the bytes 0x34, 0x12 give 0x1234.
    const unsigned value = data_[offset_] | (data_[offset_ + 1] << 8);
    offset_ += 2;
    return value;
}

unsigned long ResourceReader::dword()
{
    // Two statements fix the order of the reads; inside one expression, the two word() calls would
    // be unsequenced.
    const unsigned long low = word();
    return low | (static_cast<unsigned long>(word()) << 16);
}

std::string ResourceReader::wide_string()
{
    std::string text;
    for (unsigned c = word(); c != 0; c = word()) {
        // Each UTF-16 unit is cut to one char; the terminating zero is consumed.
        text.push_back(static_cast<char>(c));
    }
    return text;
}

std::string ResourceReader::name_or_ordinal()
{
    const unsigned first = word();
    // For example, 0xFFFF followed by 0x0064 gives "#100"; a lone 0 means no name.
    if (first == 0xFFFF) {
        return "#" + std::to_string(word());
    }
    if (first == 0) {
        return "";
    }
    std::string text(1, static_cast<char>(first));
    return text + wide_string();
}

void ResourceReader::align_dword()
{
    // Rounds up to a multiple of 4: 6 becomes 8, and 8 stays 8.
    offset_ = (offset_ + 3) & ~static_cast<std::size_t>(3);
}
