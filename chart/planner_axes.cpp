/*
 * Formats the chart's axis labels from PlannerSettings and the settings' axis limits. The time
 * axis shows either its end days or dated ticks. The value axis shows end labels that are the
 * limits times a scale. persons_axis builds the ValueAxis that draw_value_axis_labels prints. The
 * drawing functions need the chart's mapping in force, since ticks are placed through map_x.
 */
#include "chart/planner_axes.h"

#include <algorithm>
#include <cstdio>

#include "chart/chart_mapping.h"
#include "chart/date_ticks.h"
#include "engine/outcome_settings.h"

bool planner_units()
{
    return PlannerSettings.dated || PlannerSettings.population != DEFAULT_POPULATION;
}

ValueAxis persons_axis()
{
    ValueAxis axis;
    axis.title = "Persons";
    if (PlannerSettings.population == DEFAULT_POPULATION) {
        axis.subtitle = "per 100K";
        return axis;
    }
    char text[64];
    std::snprintf(text, sizeof text, "of %.0f", PlannerSettings.population);
    axis.subtitle = text;
    // A chart value times population / MODEL_POPULATION is what a label shows, so the values read
    // as persons of the population.
    axis.scale = PlannerSettings.population / MODEL_POPULATION;
    return axis;
}

void draw_time_axis_labels(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const int W = layout.width;
    if (!PlannerSettings.dated) {
        draw_formatted(surface, 0, -layout.label_drop, "%.0f", s.x_min);
        draw_formatted(surface, W, -layout.label_drop, "%.0f", s.x_max);
        draw_text(surface, W / 2 - layout.value_label_indent, -layout.label_drop, "days");
        return;
    }
    // Each label centred under its tick, in the fixed-pitch font's cells.
    const int char_width = surface.text_height() * 6 / 10;
    // The frame's width in characters, passed to date_ticks as the room the labels have.
    const double room = static_cast<double>(W) / char_width;
    for (const DateTick& tick : date_ticks(s.x_min, s.x_max, PlannerSettings.start_day, room)) {
        const int x = map_x(tick.day);
        // A tick that maps outside the frame is skipped along with its label.
        if (!inside_frame(layout, x, 0)) {
            continue;
        }
        draw_line(surface, x, 0, x, -layout.tick_length);
        // Centred under the tick, but kept within a character of the frame's
        // ends, clear of the value axis's labels.
        const int width = static_cast<int>(tick.label.size()) * char_width;
        // With W = 2000, char_width 18 and a 10-character label (180 wide): at x = 0, left =
        // max(-90, -18) = -18; at x = 2000, left = min(1910, 2000 + 18 - 180) = 1838.
        const int left = std::min(std::max(x - width / 2, -char_width), W + char_width - width);
        draw_text(surface, left, -layout.label_drop, tick.label.c_str());
    }
    // The title goes one line below the tick labels, since the labels take the row where "days"
    // would be.
    draw_text(surface, W / 2 - 2 * char_width, -layout.label_drop - layout.line_spacing, "date");
}

void draw_value_axis_labels(DrawingSurface& surface, const ChartLayout& layout,
                            const ValueAxis& axis)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const int H = layout.height;
    // The precision comes from axis.decimals, so an R(t) axis can read 0.0 to 2.0 while persons
    // read as whole numbers.
    draw_formatted(surface, -layout.value_label_indent, 0, "%.*f", axis.decimals, s.y_min * axis.scale);
    draw_formatted(surface, -layout.value_label_indent, H, "%.*f", axis.decimals, s.y_max * axis.scale);
    draw_text(surface, -layout.title_indent, H / 2, axis.title.c_str());
    draw_text(surface, -layout.title_indent, H / 2 - layout.short_offset, axis.subtitle.c_str());
}
