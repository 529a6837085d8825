// The chart's logical space and the conversion of model values into it.
#pragma once

#include "chart/drawing_surface.h"

extern double x_scale;  // logical units per day
extern double y_scale;  // logical units per person per 100K

// Logical position for a value that cannot be mapped (not finite, or beyond
// the int range). It lies outside every frame, so nothing is drawn there.
constexpr int UNMAPPABLE = -2147483647 - 1;

// Recomputes y_scale and then x_scale from the axis limits. A range with
// equal ends gives a scale of 0; returns false when either scale is unusable.
bool compute_chart_scales();

// Fits a logical window of width x height with its top-left corner at
// (origin_x, origin_y) isotropically into the target rectangle's size.
void set_chart_mapping(DrawingSurface& surface, int left, int top, int right, int bottom,
                       double width, double height, double origin_x, double origin_y);

// The chart's window onto the target rectangle: the frame of the
// settings' chart size with margins of 0.2 of its height on every side,
// text_scale times as wide when the text is made larger (1: the chart's own
// window, 2.4 by 1.4 times the height).
void set_chart_window(DrawingSurface& surface, int left, int top, int right, int bottom,
                      double text_scale);

// How many times its own size the chart's text must be for the surface's
// minimum text height on the target rectangle, the margins growing with it
// (1 when the surface has no minimum or the text is large enough).
double chart_text_scale(DrawingSurface& surface, int left, int top, int right, int bottom);

// (t - x_min) * x_scale + 0.5 and (v - y_min) * y_scale + 0.5, truncated
// toward zero; UNMAPPABLE when the result does not fit an int.
int map_x(double t);
int map_y(double v);
