/*
 * Draws observed data as filled diamonds, the model's incidence line through marks.model and their
 * legend rows on a chart whose frame is already laid out. draw_observed_on_chart plots only when
 * compute_chart_scales succeeds, and only the points and segments whose mapped positions fall
 * inside the frame. It draws the legend entries at the given LegendRow in every case.
 * draw_observed_marks sets up the chart font and layout itself, places the legend under the main
 * chart's legend, then restores and deletes the font.
 */
#include "chart/observed_marks.h"

#include <algorithm>

#include "chart/chart_mapping.h"
#include "chart/chart_parts.h"
#include "chart/study_chart.h"
#include "engine/simulation_settings.h"

namespace {

constexpr int MARKER_HALF = 12;  // logical units: about 4 pixels at 800 wide

void fill_diamond(DrawingSurface& surface, int x, int y, Colour colour, int half = MARKER_HALF)
{
    // Corners in turn: left, y + half, right, y - half, a closed diamond of width 2 * half.
    const SurfacePoint diamond[4] = {{x - half, y}, {x, y + half}, {x + half, y}, {x, y - half}};
    surface.fill_polygon(diamond, 4, FillStyle{colour, 1.0});
}

}  // namespace

void draw_observed_on_chart(DrawingSurface& surface, const ChartLayout& layout,
                            const ObservedMarks& marks, LegendRow legend)
{
    const LineStyle incidence{INCIDENCE_COLOUR, 5.0, 0, {}};
    if (compute_chart_scales()) {
        for (std::size_t j = 1; j < marks.model.size(); ++j) {
            const int x0 = map_x(marks.model[j - 1].day), y0 = map_y(marks.model[j - 1].value);
            const int x1 = map_x(marks.model[j].day), y1 = map_y(marks.model[j].value);
            // Both ends must be inside, so a segment crossing the frame edge is dropped whole.
            if (inside_frame(layout, x0, y0) && inside_frame(layout, x1, y1)) {
                draw_styled_line(surface, incidence, x0, y0, x1, y1);
            }
        }
        for (const ObservedPoint& point : marks.points) {
            const int x = map_x(point.day), y = map_y(point.value);
            if (inside_frame(layout, x, y)) {
                fill_diamond(surface, x, y, OBSERVED_COLOUR);
            }
        }
    }
    // The legend's marker keeps within its row whatever the font's size.
    fill_diamond(surface, (legend.line_left + legend.line_right) / 2, legend.y - layout.half_spacing,
                 OBSERVED_COLOUR, std::min(MARKER_HALF, layout.half_spacing * 2 / 3));
    draw_text(surface, legend.text_x, legend.y, marks.label.c_str());
    // The model row appears only when there is a model line, one line_spacing below the observed
    // row.
    if (!marks.model.empty()) {
        legend.y -= layout.line_spacing;
        draw_styled_line(surface, incidence, legend.line_left, legend.y - layout.half_spacing,
                         legend.line_right, legend.y - layout.half_spacing);
        draw_text(surface, legend.text_x, legend.y, marks.model_label.c_str());
    }
}

void draw_observed_marks(DrawingSurface& surface, const ObservedMarks& marks)
{
    SurfaceObject chart_font = surface.create_chart_font();
    SurfaceObject previous_font = surface.select_object(chart_font);
    const ChartLayout layout = chart_layout(surface.text_height(), surface.chart_text_scale());
    // Below the chart's legend of S, E, I and R.
    const int W = layout.width;
    draw_observed_on_chart(
        surface, layout, marks,
        LegendRow{W - layout.legend_line_start, W - layout.legend_line_end,
                  W - layout.legend_line_end + layout.label_drop,
                  layout.height - layout.half_spacing - MAX_EQUATIONS * layout.line_spacing});
    // The previous font is selected again before the chart font is deleted, so the deleted font is
    // not left selected.
    surface.select_object(previous_font);
    surface.delete_object(chart_font);
}
