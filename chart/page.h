// The one drawing entry for screen and paper: the title block until a
// calculation has been asked for, the chart from then on.
#pragma once

#include "chart/drawing_surface.h"

void draw_page(WindowHandle window, DrawingSurface& surface, int left, int top, int right,
               int bottom);

// Three fixed lines in the surface's own units and default font.
void draw_title_block(WindowHandle window, DrawingSurface& surface, int left, int top,
                      int right, int bottom);

// The printed page in printer units: 8.2 inches across and 11.6 inches down
// at the printer's resolution, whatever the paper, given with a negative
// bottom. Integer products truncated toward zero.
struct PageRectangle {
    int left;
    int top;
    int right;
    int bottom;
};
PageRectangle printed_page_rectangle(int pixels_per_inch_x, int pixels_per_inch_y);
