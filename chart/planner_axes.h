// Axis labels in the planner's units: the time axis in dates when the run
// has a start date (ticks from date_ticks), and the value axis in persons of
// the population, or in a unit of its own (R(t), beds). With the population
// at 100000 and no start date a chart's axes read as they always did.
#pragma once

#include <string>

#include "chart/chart_parts.h"

// The value axis: its two title lines and what one unit of the chart's
// values is worth in the labels.
struct ValueAxis {
    std::string title;      // "Persons"
    std::string subtitle;   // "per 100K", "of 250000"
    double scale = 1.0;     // label = value x scale
    int decimals = 0;       // of the end labels
};

// Persons per 100K, or persons of the population in PlannerSettings.
ValueAxis persons_axis();

// The time axis's labels and title under the frame: the ends in days, or
// the date ticks (with short grid marks) when PlannerSettings has a start
// date.
void draw_time_axis_labels(DrawingSurface& surface, const ChartLayout& layout);

// The value axis's end labels and titles left of the frame.
void draw_value_axis_labels(DrawingSurface& surface, const ChartLayout& layout,
                            const ValueAxis& axis);

// Whether PlannerSettings asks for other units than the chart's own.
bool planner_units();
