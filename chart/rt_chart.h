// The R(t) chart: the reproduction number in force line by line, the line
// R = 1 dashed, and the times a reduction is in force shaded, on the time
// axis of the run's chart (in dates when the run has a start date).
#pragma once

#include <string>
#include <vector>

#include "chart/drawing_surface.h"
#include "engine/outcome_settings.h"

struct RtPicture {
    std::vector<double> values;           // R(t) at t = 0, time_step, ...
    std::vector<signed char> flags;       // on_flag of each line: non-zero shaded
    double time_step = 0.25;
    double x_min = 0.0, x_max = 0.0;      // the time axis, days
    double y_max = 0.0;                   // 0: the largest R(t) rounded up
    std::string caption;                  // the second caption line
    PlannerSettingsRecord planner = DEFAULT_PLANNER_SETTINGS;  // the time axis's dates
};

constexpr Colour RT_COLOUR = make_colour(0x99, 0x33, 0x00);
constexpr Colour REDUCTION_COLOUR = make_colour(0x33, 0x77, 0xbb);
constexpr double REDUCTION_OPACITY = 0.2;

// The value axis's top: the largest finite R(t) (at least 1) rounded up to
// 1, 2 or 5 times a power of ten.
double rt_axis_top(const std::vector<double>& values);

// Draws the chart into the target rectangle as draw_chart does.
void draw_rt_chart(DrawingSurface& surface, const RtPicture& picture, int left, int top, int right,
                   int bottom);
