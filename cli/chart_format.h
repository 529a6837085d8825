// The kind of chart file a name asks for, by its extension.
#pragma once

#include <string>

enum class ChartFormat { png, svg, pdf };

// False when the extension (any case) is none of .png, .svg, .pdf.
bool chart_format_of(const std::string& path, ChartFormat& format);
