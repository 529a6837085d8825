/*
 * Draws the R(t) chart inside a StudyChartDraw, which keeps the picture's axis limits and planner
 * settings in force for the call. The order is captions, then the shaded reduction stretches, then
 * frame and grid, then axis labels, then the R = 1 line and the values, then the legend. That
 * order puts the shading behind the grid lines. Shading and lines need usable scales. Captions,
 * frame, labels and legend are drawn in every case.
 */
#include "chart/rt_chart.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_mapping.h"
#include "chart/chart_parts.h"
#include "chart/planner_axes.h"
#include "chart/study_chart.h"

namespace {

constexpr double RT_WIDTH = 5.0;

LineStyle rt_line()
{
    return LineStyle{RT_COLOUR, RT_WIDTH, 0, {}};
}

LineStyle one_line()
{
    return LineStyle{make_colour(0, 0, 0), 3.0, 2, {20, 14, 0, 0}};
}

// Each stretch of lines with a reduction in force as one shaded rectangle
// over the frame's height, cut at the time axis.
void shade_reductions(DrawingSurface& surface, const ChartLayout& layout, const RtPicture& picture)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    std::size_t j = 0;
    // Consecutive non-zero flags are merged into one stretch: flags 0,1,1,0,1 give stretches j =
    // 1..2 and j = 4..4.
    while (j < picture.flags.size()) {
        if (picture.flags[j] == 0) {
            ++j;
            continue;
        }
        std::size_t end = j;
        while (end + 1 < picture.flags.size() && picture.flags[end + 1] != 0) {
            ++end;
        }
        // A line's reduction holds over the step that follows it.
        const double from = std::max(s.x_min, static_cast<double>(j) * picture.time_step);
        // With time_step 0.25 the stretch j = 1..2 covers days 0.25 to 0.75, because the last
        // line's step is included.
        const double to = std::min(s.x_max, static_cast<double>(end + 1) * picture.time_step);
        // A stretch wholly outside the time axis, or clipped to zero width, draws nothing.
        if (from < to) {
            const int x0 = map_x(from), x1 = map_x(to);
            const SurfacePoint area[4] = {{x0, 0}, {x1, 0}, {x1, layout.height}, {x0, layout.height}};
            surface.fill_polygon(area, 4, FillStyle{REDUCTION_COLOUR, REDUCTION_OPACITY});
        }
        j = end + 1;
    }
}

void draw_legend(DrawingSurface& surface, const ChartLayout& layout)
{
    // 18 characters is the length of "reduction in force", the longest legend text here.
    LegendRow row = first_legend_row(surface, layout, 18);
    draw_legend_line(surface, layout, row, rt_line(), "R(t)");
    draw_legend_line(surface, layout, row, one_line(), "R = 1");
    draw_legend_swatch(surface, layout, row, FillStyle{REDUCTION_COLOUR, REDUCTION_OPACITY},
                       "reduction in force");
}

}  // namespace

double rt_axis_top(const std::vector<double>& values)
{
    // Starting at 1 keeps R = 1 within the axis. NaN and infinite values are ignored, so an empty
    // or all non-finite vector gives round_axis_top(1) = 1.
    double largest = 1.0;
    for (const double v : values) {
        if (std::isfinite(v)) {
            largest = std::max(largest, v);
        }
    }
    return round_axis_top(largest);
}

void draw_rt_chart(DrawingSurface& surface, const RtPicture& picture, int left, int top, int right,
                   int bottom)
{
    // A positive y_max in the picture is used as given, even below 1.
    const double y_max = picture.y_max > 0 ? picture.y_max : rt_axis_top(picture.values);
    const StudyChartDraw draw(surface, left, top, right, bottom, picture.x_min, picture.x_max, 0.0,
                              y_max, picture.planner);
    const ChartLayout& layout = draw.layout();
    draw_text(surface, 0, layout.caption_height, "VALDORIC : R(t), the reproduction number in force");
    draw_text(surface, 0, layout.caption_height - layout.line_spacing, picture.caption.c_str());
    if (draw.scales_usable()) {
        shade_reductions(surface, layout, picture);
    }
    draw_frame_and_grid(surface, layout);
    draw_quantity_axis_labels(surface, layout, QUANTITY_RT);
    if (draw.scales_usable()) {
        // The dashed R = 1 line is drawn only when 1 maps inside the frame.
        const int one = map_y(1.0);
        if (inside_frame(layout, 0, one)) {
            draw_styled_line(surface, one_line(), 0, one, layout.width, one);
        }
        draw_values_line(surface, layout, rt_line(), picture.values, picture.time_step);
    }
    draw_legend(surface, layout);
}
