// The parts every chart shares: the layout distances of one draw, text and
// lines in logical units, the frame with its grid and ticks, and the axis
// labels, all from the settings' chart size and axis limits.
#pragma once

#include <cstdio>

#include "chart/drawing_surface.h"

constexpr int TEXT_BUFFER_SIZE = 256;

// Distances of one draw in logical units, all fractions of the frame height.
struct ChartLayout {
    int width;   // W
    int height;  // H
    int tick_length;
    int label_drop;
    int short_offset;
    int value_label_indent;
    int title_indent;
    int legend_line_end;
    int legend_line_start;
    int caption_height;
    int line_spacing;
    int half_spacing;
};

ChartLayout chart_layout(int text_height);
// With the text text_scale times its size: the distances between texts and
// the frame grow with it.
ChartLayout chart_layout(int text_height, double text_scale);

void draw_text(DrawingSurface& surface, int x, int y, const char* text);

// Composes a line in the fixed buffer; snprintf cuts a line that does not
// fit (only extreme values make one) instead of running past it.
template <typename... Args>
void draw_formatted(DrawingSurface& surface, int x, int y, const char* format, Args... args)
{
    char text[TEXT_BUFFER_SIZE];
    std::snprintf(text, sizeof text, format, args...);
    draw_text(surface, x, y, text);
}

void draw_line(DrawingSurface& surface, int x0, int y0, int x1, int y1);
void draw_frame_and_grid(DrawingSurface& surface, const ChartLayout& layout);
void draw_axis_labels(DrawingSurface& surface, const ChartLayout& layout);
bool inside_frame(const ChartLayout& layout, int x, int y);
