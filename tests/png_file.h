// Writes 24-bit RGB pixels as an uncompressed PNG file, so a test can leave
// a picture that a person can open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height pixels, three bytes each, row by row from the top.
bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb);
