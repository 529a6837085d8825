// The band chart: for one compartment of a band study (or R(t), or the beds
// occupied in the ward or the ICU), the band between the 5th and 95th
// percentiles lightly shaded, the band between the 25th and 75th darker,
// the median line and the central run (every range at its middle), in the
// compartment's colour, with a legend that says what each is; for the beds,
// the central run's capacity dashed. Or the chance over capacity: the share
// of runs over the ward's and the ICU's beds, line by line. Same frame,
// grid, axis labels and fixed-pitch text as the chart.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chart/drawing_surface.h"
#include "chart/observed_marks.h"
#include "engine/outcome_settings.h"

// The seven figures of a band at one line: min, P5, P25, median, P75, P95,
// max.
constexpr int BAND_FIGURES = 7;
using BandFigures = std::array<double, BAND_FIGURES>;
enum BandFigure { BAND_MIN, BAND_P5, BAND_P25, BAND_MEDIAN, BAND_P75, BAND_P95, BAND_MAX };

struct BandPicture {
    std::vector<BandFigures> lines;  // at t = 0, time_step, 2 time_step, ...
    std::vector<double> central;     // the central run, line by line
    double time_step;
    int compartment;                 // 0 to 3: S, E, I, R; or QUANTITY_RT, _WARD, _ICU, _OVER
    PlannerSettingsRecord planner = DEFAULT_PLANNER_SETTINGS;  // the axes' units
    std::string ranges;              // "r0 2 to 3", for the caption
    unsigned long long members;
    // The value axis fits the largest P95 and central value unless given.
    bool axis_given;
    double x_min, x_max, y_min, y_max;
    ObservedMarks observed;  // none when it has no points
    // The ward or the ICU: the central run's beds at each line (NaN: none),
    // drawn as its capacity.
    std::vector<double> beds;
    // QUANTITY_OVER: at each line the share of runs over the ward's beds
    // and over the ICU's (NaN where none has beds); lines is empty.
    std::vector<double> over_ward, over_icu;
};

// How much the two bands let the chart show through.
constexpr double OUTER_BAND_OPACITY = 0.18;
constexpr double INNER_BAND_OPACITY = 0.4;

// The axis limits the picture is drawn with.
void band_axes(const BandPicture& picture, double& x_min, double& x_max, double& y_min,
               double& y_max);

// Draws the whole band chart into the target rectangle, as draw_chart does.
void draw_band_chart(DrawingSurface& surface, const BandPicture& picture, int left, int top,
                     int right, int bottom);
