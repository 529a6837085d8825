/*
 * Maps a file name's last extension, in any letter case, to a chart format.
 */
#include "cli/chart_format.h"

#include <algorithm>
#include <cctype>

bool chart_format_of(const std::string& path, ChartFormat& format)
{
    // Only the last dot counts, so "run.v2.PNG" gives "png".
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        format = ChartFormat::png;
    } else if (extension == "svg") {
        format = ChartFormat::svg;
    } else if (extension == "pdf") {
        format = ChartFormat::pdf;
    } else {
        return false;
    }
    return true;
}

