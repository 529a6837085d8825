// The one drawing entry for screen and paper: the title block until a
// calculation has been asked for, the chart from then on.
#pragma once

#include "chart/drawing_surface.h"

void draw_page(WindowHandle window, DrawingSurface& surface, int left, int top, int right,
               int bottom);

// Three fixed lines in the surface's own units and default font.
void draw_title_block(WindowHandle window, DrawingSurface& surface, int left, int top,
                      int right, int bottom);
