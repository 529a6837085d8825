// Reading back what cairo drew into an RGB24 image surface.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "chart/drawing_surface.h"

inline Colour pixel(cairo_surface_t* image, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    std::uint32_t value = 0;
    std::copy(row + 4 * x, row + 4 * x + 4, reinterpret_cast<unsigned char*>(&value));
    return make_colour((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}
