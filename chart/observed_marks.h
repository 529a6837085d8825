// Observed cases over a chart: each observation a marker at its day and
// value, and for observed incidence the model's new infectious per day as a
// line, with legend entries below the chart's legend. Drawn right after the
// chart, on its mapping and axes.
#pragma once

#include <string>
#include <vector>

#include "chart/drawing_surface.h"
#include "chart/study_chart.h"

struct ObservedPoint {
    double day;
    double value;  // per 100K
};

struct ObservedMarks {
    std::vector<ObservedPoint> points;
    std::string label;                 // "observed I"
    std::vector<ObservedPoint> model;  // the model's incidence by day; empty for prevalence
    std::string model_label;           // "model: new I per day"
};

constexpr Colour OBSERVED_COLOUR = make_colour(0, 0, 0);
constexpr Colour INCIDENCE_COLOUR = make_colour(0x99, 0x33, 0x99);

// Over the plain chart just drawn by draw_chart or draw_page (the settings'
// axes and the chart's mapping in force): the entries go below the four
// curves' legend.
void draw_observed_marks(DrawingSurface& surface, const ObservedMarks& marks);

// The markers and the incidence line on a chart being drawn (its mapping,
// axes and font in force), their legend entries from the row given on.
struct ChartLayout;
void draw_observed_on_chart(DrawingSurface& surface, const ChartLayout& layout,
                            const ObservedMarks& marks, LegendRow legend);
