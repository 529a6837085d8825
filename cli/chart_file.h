// The page, drawn by the window program's own page drawing, into a PNG,
// SVG or PDF file chosen by the file's extension.
#pragma once

#include <functional>
#include <string>

#include "chart/drawing_surface.h"

#include "cli/output_file.h"

#include "cli/chart_format.h"

// PNG and SVG: a picture of width x height pixels, like a window's client
// area of that size. PDF: one A4 page drawn as the printed page is, 8.2
// inches wide at the top, at 300 dots per inch. Writes output's file and
// commits it; throws CliError naming the target and the reason when it
// cannot be written.
void write_chart_file(OutputFile& output, ChartFormat format, int width, int height);

// Draws a picture into the target rectangle (device units) of a surface.
using PictureDrawer = std::function<void(DrawingSurface& surface, int left, int top, int right,
                                         int bottom)>;

// Any picture into a chart file, as write_chart_file draws the page.
void write_picture_file(OutputFile& output, ChartFormat format, int width, int height,
                        const PictureDrawer& draw);
