// The care chart: ward and ICU occupancy in persons of the population,
// each with its capacity as a dashed step line in its colour and the
// occupancy above capacity shaded, on the time axis of the run's chart.
#pragma once

#include <string>
#include <vector>

#include "chart/drawing_surface.h"
#include "chart/observed_marks.h"
#include "engine/outcome_settings.h"

struct CarePicture {
    std::vector<double> ward, icu;            // persons at t = 0, time_step, ...
    std::vector<double> ward_beds, icu_beds;  // the beds in force at each line; NaN none
    double time_step = 0.25;
    double x_min = 0.0, x_max = 0.0;
    std::string caption;
    PlannerSettingsRecord planner = DEFAULT_PLANNER_SETTINGS;
    ObservedMarks observed;  // in persons; none when it has no points
};

constexpr Colour WARD_COLOUR = make_colour(0x00, 0x72, 0xB2);
constexpr Colour ICU_COLOUR = make_colour(0xD5, 0x5E, 0x00);
constexpr double EXCESS_OPACITY = 0.35;

// The dashed line of a capacity, and the capacity drawn with it as steps:
// one level line for each stretch of lines with the same beds, an upright
// where they change; a stretch without beds (NaN) draws nothing. Cut at the
// time axis, held inside the value axis.
LineStyle capacity_line(Colour colour);
void draw_capacity(DrawingSurface& surface, const std::vector<double>& beds, double time_step,
                   Colour colour);

// The value axis's top: the largest occupancy or capacity rounded up.
double care_axis_top(const CarePicture& picture);

void draw_care_chart(DrawingSurface& surface, const CarePicture& picture, int left, int top,
                     int right, int bottom);
