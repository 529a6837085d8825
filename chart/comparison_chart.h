// The comparison chart: one compartment of several runs on one chart, each
// in its own colour and dash pattern (a colour-blind-safe palette whose
// lines also read printed in grey), a baseline dashed grey, a legend with
// the runs' names and a caption naming the compartment and the runs. Same
// frame, grid, axis labels and fixed-pitch text as the chart.
#pragma once

#include <string>
#include <vector>

#include "chart/drawing_surface.h"
#include "chart/observed_marks.h"
#include "chart/study_chart.h"

constexpr int MAX_COMPARED_CURVES = 8;

struct ComparedCurve {
    std::string name;
    std::vector<double> values;  // at t = 0, time_step, 2 time_step, ...
    double time_step;
    bool baseline;
};

struct ComparisonPicture {
    std::vector<ComparedCurve> curves;  // at most 8 besides a baseline
    int compartment;                    // 0 to 3: S, E, I, R; or QUANTITY_RT
    PlannerSettingsRecord planner = DEFAULT_PLANNER_SETTINGS;  // the axes' units
    // The value axis fits the largest value unless given (R(t) always fits).
    bool axis_given;
    double x_min, x_max, y_min, y_max;
    ObservedMarks observed;  // none when it has no points
};

// The line of the n-th curve that is not the baseline, and the baseline's.
LineStyle comparison_line(int n);
LineStyle baseline_line();

// The axis limits the picture is drawn with: given, or from 0 to the
// longest span and from 0 to the rounded largest value.
void comparison_axes(const ComparisonPicture& picture, double& x_min, double& x_max,
                     double& y_min, double& y_max);

// Draws the whole comparison into the target rectangle, as draw_chart does.
void draw_comparison_chart(DrawingSurface& surface, const ComparisonPicture& picture, int left,
                           int top, int right, int bottom);
