// What the study charts (comparison, band, R(t)) share beyond the chart's
// parts: a draw on axis limits of their own, the axes of what they show,
// and a line of values in a styled pen.
#pragma once

#include <vector>

#include "chart/chart_parts.h"
#include "engine/outcome_settings.h"

// What a study chart can show besides the four compartments (0 to 3): R(t),
// the ward's and the ICU's beds occupied (persons), and the share of runs
// over capacity.
constexpr int QUANTITY_RT = 4;
constexpr int QUANTITY_WARD = 5;
constexpr int QUANTITY_ICU = 6;
constexpr int QUANTITY_OVER = 7;

// "I (infectious)" for compartment 2, "R(t) (reproduction number)" for
// QUANTITY_RT, and so on; a quantity out of range is held to the nearest.
const char* compartment_title(int compartment);

// The axis labels for a quantity: persons (per 100K or of the population)
// for a compartment, R(t) for QUANTITY_RT, beds occupied for the ward and
// ICU, per cent of runs for QUANTITY_OVER; dates when PlannerSettings has a
// start date.
void draw_quantity_axis_labels(DrawingSurface& surface, const ChartLayout& layout, int quantity);

// The smallest of 1, 2, 5 times a power of ten at or above value (1 for
// none above zero).
double round_axis_top(double value);

// A study chart's axis limits: the given ones, or from 0 to the span (1
// for none) and from 0 to the largest value rounded up.
void study_axes(bool given, const double given_limits[4], double span, double largest,
                double& x_min, double& x_max, double& y_min, double& y_max);

// One draw of a study chart: puts its axis limits and the default chart
// size into the settings for the shared parts (restored when it ends), maps
// the target rectangle as draw_chart does and selects the chart font.
class StudyChartDraw {
public:
    // planner: the population and start date the axes read in, in force
    // while the chart is drawn.
    StudyChartDraw(DrawingSurface& surface, int left, int top, int right, int bottom,
                   double x_min, double x_max, double y_min, double y_max,
                   const PlannerSettingsRecord& planner = DEFAULT_PLANNER_SETTINGS);
    ~StudyChartDraw();
    StudyChartDraw(const StudyChartDraw&) = delete;
    StudyChartDraw& operator=(const StudyChartDraw&) = delete;

    const ChartLayout& layout() const { return layout_; }
    // False when the axes give no usable scale: frame and text only.
    bool scales_usable() const { return scales_usable_; }

private:
    DrawingSurface& surface_;
    SimulationSettingsRecord saved_;
    PlannerSettingsRecord saved_planner_;
    bool scales_usable_;
    SurfaceObject chart_font_;
    SurfaceObject previous_font_;
    ChartLayout layout_;
};

// Where a chart's legend continues: the line or marker from line_left to
// line_right, the text at text_x, the next row's text at y (logical units).
struct LegendRow {
    int line_left;
    int line_right;
    int text_x;
    int y;
};

// A legend's first row at the top right as the chart's, moved left as far
// as texts of the given number of characters need to stay inside the frame
// (the font is fixed-pitch: a character is at most 0.6 of its cell wide).
LegendRow first_legend_row(DrawingSurface& surface, const ChartLayout& layout, int characters);

// A row's swatch (a box of the row's height) or line, and its text; the
// row moves on to the next.
void draw_legend_swatch(DrawingSurface& surface, const ChartLayout& layout, LegendRow& row,
                        const FillStyle& fill, const char* text);
void draw_legend_line(DrawingSurface& surface, const ChartLayout& layout, LegendRow& row,
                      const LineStyle& style, const char* text);

// A line through values at t = 0, time_step, ..., a segment drawn whole or
// not at all as in the chart.
void draw_values_line(DrawingSurface& surface, const ChartLayout& layout, const LineStyle& style,
                      const std::vector<double>& values, double time_step);

// A short line of a legend or the like.
void draw_styled_line(DrawingSurface& surface, const LineStyle& style, int x0, int y0, int x1,
                      int y1);
