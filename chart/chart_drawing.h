// The chart of the last run: caption, frame, grid, axis values and titles,
// legend and one curve per compartment from ResultTable.
#pragma once

#include "chart/drawing_surface.h"
#include "engine/simulation_settings.h"

// One colour per compartment, in state order: black, blue, red, green.
extern Colour curve_colours[MAX_EQUATIONS];

int init_curve_colours();

// Draws the whole chart into the target rectangle (device units); only the
// rectangle's width and height count. The window is not used.
void draw_chart(WindowHandle window, DrawingSurface& surface, int left, int top, int right,
                int bottom);
