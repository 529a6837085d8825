/*
 * Draws the chart of the last run from SimulationSettings and ResultTable: two caption lines,
 * frame and grid, axis labels, a legend and one curve per compartment. draw_chart computes the
 * scales first, because map_x and map_y read x_scale and y_scale. It then fits the logical window,
 * selects the chart font for all text, and restores and deletes that font at the end. Curves take
 * their colours from curve_colours, which init_curve_colours fills for the first four
 * compartments. Each pen is created and selected, then restored and deleted around its own
 * drawing.
 */
#include "chart/chart_drawing.h"

#include "chart/chart_parts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_mapping.h"

Colour curve_colours[MAX_EQUATIONS] = {};

// Returns 0 so it can be called where a value is needed. Entries past index 3 stay zero.
int init_curve_colours()
{
    curve_colours[0] = make_colour(0, 0, 0);
    curve_colours[1] = make_colour(0, 0, 255);
    curve_colours[2] = make_colour(255, 0, 0);
    curve_colours[3] = make_colour(0, 255, 0);
    return 0;
}

namespace {

void draw_captions(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    // caption_height lies above the frame, since logical y grows upward. The second caption sits
    // one line spacing below the first.
    const int y = layout.caption_height;
    draw_formatted(surface, 0, y,
                   "VALDORIC : R_0 =%6.2f,  Latent period =%6.2f,  Infectious period = %6.2f ",
                   s.r0, s.latent_period, s.infectious_period);

    const int y2 = y - layout.line_spacing;
    const OneTimeWindow* w = s.one_time_windows;
    switch (s.intervention_mode) {
    // Always prints three windows, so one_time_windows must hold at least three entries.
    case MODE_ONE_TIME:
        draw_formatted(surface, 0, y2,
                       "One-time intervention: (redct, from, to) = 1 (%6.3f, %7.2f, %7.2f) : "
                       "2 (%6.3f, %7.2f, %7.2f) : 3 (%6.3f, %7.2f, %7.2f)",
                       w[0].reduction, w[0].start, w[0].stop, w[1].reduction, w[1].start,
                       w[1].stop, w[2].reduction, w[2].start, w[2].stop);
        break;
    case MODE_INTERMITTENT:
        // The reduction is held as a fraction and shown as a percentage; %% prints the percent
        // sign.
        draw_formatted(surface, 0, y2,
                       "Intermittent intervention: Reduction =%6.3f%%,  On-threshold =%6.2f,  "
                       "Off-threshold =%6.2f ",
                       s.intermittent_reduction * 100.0, s.on_threshold, s.off_threshold);
        break;
    default:
        draw_text(surface, 0, y2, "No intervention.");
        break;
    }
}

void draw_legend(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const int W = layout.width;
    // Rows start half a spacing below the frame's top and step down one line spacing per
    // compartment. Each sample line runs from 0.5H to 0.4H left of the right edge, half a spacing
    // above its name.
    int y = layout.height - layout.half_spacing;
    for (int k = 0; k < s.equation_count; ++k) {
        SurfaceObject pen = surface.create_solid_pen(curve_colours[k]);
        SurfaceObject previous = surface.select_object(pen);
        draw_line(surface, W - layout.legend_line_start, y - layout.half_spacing,
                  W - layout.legend_line_end, y - layout.half_spacing);
        draw_text(surface, W - layout.legend_line_end + layout.label_drop, y,
                  s.compartment_names[k]);
        surface.select_object(previous);
        surface.delete_object(pen);
        y -= layout.line_spacing;
    }
}

// A segment is drawn whole or not at all: one with an end outside the
// frame is left out, never cut at the edge.
void draw_curves(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    // Segment j joins lines j - 1 and j, so step_count lines give step_count - 1 segments. Because
    // the x test comes first, a step outside the time axis skips every compartment at once.
    for (int j = 1; j < s.step_count; ++j) {
        const int x0 = map_x((j - 1) * s.time_step);
        const int x1 = map_x(j * s.time_step);
        if (!inside_frame(layout, x0, 0) || !inside_frame(layout, x1, 0)) {
            continue;
        }
        for (int k = 0; k < s.equation_count; ++k) {
            // A NaN or out-of-range value maps to UNMAPPABLE and fails inside_frame, so both
            // segments touching it are dropped.
            const int y0 = map_y(state_value(ResultTable[j - 1], k));
            const int y1 = map_y(state_value(ResultTable[j], k));
            if (!inside_frame(layout, x0, y0) || !inside_frame(layout, x1, y1)) {
                continue;
            }
            SurfaceObject pen = surface.create_solid_pen(curve_colours[k]);
            SurfaceObject previous = surface.select_object(pen);
            draw_line(surface, x0, y0, x1, y1);
            surface.select_object(previous);
            surface.delete_object(pen);
        }
    }
}

}  // namespace

void draw_chart(WindowHandle /*window*/, DrawingSurface& surface, int left, int top, int right,
                int bottom)
{
    // The scales are computed even when they turn out unusable, so that the captions, frame and
    // labels are still drawn; only the curves need them.
    const bool scales_usable = compute_chart_scales();
    // A device with a minimum text size (a phone's page) gets larger text
    // and the room for it; every other device the chart as it is.
    const double text_scale = chart_text_scale(surface, left, top, right, bottom);
    set_chart_window(surface, left, top, right, bottom, text_scale);
    surface.set_chart_text_scale(text_scale);

    SurfaceObject chart_font = surface.create_chart_font();
    SurfaceObject previous_font = surface.select_object(chart_font);
    // The layout is taken after the chart font is selected, because its line spacing comes from
    // that font's text height.
    const ChartLayout layout = chart_layout(surface.text_height(), text_scale);

    draw_captions(surface, layout);
    draw_frame_and_grid(surface, layout);
    draw_axis_labels(surface, layout);
    draw_legend(surface, layout);
    // With equal ends on an axis there is no scale to place the curves by.
    if (scales_usable) {
        draw_curves(surface, layout);
    }

    surface.select_object(previous_font);
    surface.delete_object(chart_font);
}
