/*
 * Draws the hospital-bed chart: ward and ICU occupancy lines, each kind's bed capacity as dashed
 * steps, and the occupancy above capacity shaded. draw_care_chart sets up the frame through
 * StudyChartDraw, with a value axis from 0 to care_axis_top, and then paints in layers. The excess
 * shading comes first so that the frame and grid lie over it. The axis labels follow, then the
 * capacities and occupancy lines on top, and the legend last. The step and shading helpers read
 * the axis limits from SimulationSettings, the same limits that map_x and map_y place points by.
 * They run only when draw.scales_usable() is true.
 */
#include "chart/care_chart.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_mapping.h"
#include "chart/chart_parts.h"
#include "chart/planner_axes.h"
#include "chart/study_chart.h"

namespace {

LineStyle occupancy_line(Colour colour)
{
    return LineStyle{colour, 5.0, 0, {}};
}

}  // namespace

LineStyle capacity_line(Colour colour)
{
    return LineStyle{colour, 3.0, 2, {24, 14, 0, 0}};
}

void draw_capacity(DrawingSurface& surface, const std::vector<double>& beds, double time_step,
                   Colour colour)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const LineStyle style = capacity_line(colour);
    // Clamps a bed count into [y_min, y_max] before mapping, so a capacity above the axis is drawn
    // along the frame's top instead of off it.
    const auto level = [&](double b) { return map_y(std::max(s.y_min, std::min(b, s.y_max))); };
    std::size_t j = 0;
    while (j + 1 < beds.size()) {
        std::size_t end = j;
        // NaN never equals NaN, so runs with no beds are joined only through the explicit isnan
        // test.
        while (end + 1 < beds.size() && (beds[end + 1] == beds[j] || (std::isnan(beds[end + 1]) && std::isnan(beds[j])))) {
            ++end;
        }
        const double from = std::max(s.x_min, static_cast<double>(j) * time_step);
        // A stretch reaches to the first line of the next stretch but never past the last line,
        // and it is cut at both ends of the time axis. If from >= to, the stretch lies wholly
        // outside the axis and is skipped.
        const double to = std::min(s.x_max, static_cast<double>(std::min(end + 1, beds.size() - 1)) * time_step);
        if (!std::isnan(beds[j]) && from < to) {
            draw_styled_line(surface, style, map_x(from), level(beds[j]), map_x(to), level(beds[j]));
            // The upright joins this level to the next one only when the next stretch has beds and
            // the change lies inside the time axis.
            if (end + 1 < beds.size() && !std::isnan(beds[end + 1]) && to < s.x_max) {
                draw_styled_line(surface, style, map_x(to), level(beds[j]), map_x(to), level(beds[end + 1]));
            }
        }
        j = end + 1;
    }
}

namespace {

// Where occupancy is above capacity, the area between them, stretch by
// stretch.
void shade_excess(DrawingSurface& surface, const std::vector<double>& values,
                  const std::vector<double>& beds, double time_step, Colour colour)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const auto held = [&](double v) { return std::max(s.y_min, std::min(v, s.y_max)); };
    std::vector<SurfacePoint> top, bottom;
    const auto flush = [&] {
        std::vector<SurfacePoint> shape(top);
        shape.insert(shape.end(), bottom.rbegin(), bottom.rend());
        // A stretch of one line gives only two points and so no area. The shape runs forward along
        // occupancy and back along the beds.
        if (shape.size() >= 3) {
            surface.fill_polygon(shape.data(), static_cast<int>(shape.size()), FillStyle{colour, EXCESS_OPACITY});
        }
        top.clear();
        bottom.clear();
    };
    for (std::size_t j = 0; j < values.size() && j < beds.size(); ++j) {
        const double t = static_cast<double>(j) * time_step;
        // The negated test also ends a stretch wherever beds or occupancy is NaN, since every
        // comparison with NaN is false. Lines outside the time axis end a stretch too.
        if (!(values[j] > beds[j]) || t < s.x_min || t > s.x_max) {
            flush();
            continue;
        }
        top.push_back(SurfacePoint{map_x(t), map_y(held(values[j]))});
        bottom.push_back(SurfacePoint{map_x(t), map_y(held(beds[j]))});
    }
    flush();
}

void draw_legend(DrawingSurface& surface, const ChartLayout& layout, const CarePicture& picture)
{
    LegendRow row = first_legend_row(surface, layout, 20);
    draw_legend_line(surface, layout, row, occupancy_line(WARD_COLOUR), "ward beds occupied");
    draw_legend_line(surface, layout, row, occupancy_line(ICU_COLOUR), "ICU beds occupied");
    // A capacity entry appears only for a kind that has beds at some line. The over-capacity
    // swatch is shown in the ward's colour for both kinds.
    const bool ward_beds = std::any_of(picture.ward_beds.begin(), picture.ward_beds.end(),
                                       [](double b) { return !std::isnan(b); });
    const bool icu_beds = std::any_of(picture.icu_beds.begin(), picture.icu_beds.end(),
                                      [](double b) { return !std::isnan(b); });
    if (ward_beds) {
        draw_legend_line(surface, layout, row, capacity_line(WARD_COLOUR), "ward beds");
    }
    if (icu_beds) {
        draw_legend_line(surface, layout, row, capacity_line(ICU_COLOUR), "ICU beds");
    }
    if (ward_beds || icu_beds) {
        draw_legend_swatch(surface, layout, row, FillStyle{WARD_COLOUR, EXCESS_OPACITY},
                           "over capacity");
    }
    if (!picture.observed.points.empty()) {
        draw_observed_on_chart(surface, layout, picture.observed, row);
    }
}

}  // namespace

double care_axis_top(const CarePicture& picture)
{
    // Starts at 0 and skips NaN and infinite values, so an empty or all-NaN picture gives
    // round_axis_top(0). The beds are included so that the dashed capacity fits under the top.
    double largest = 0.0;
    for (const std::vector<double>* values :
         {&picture.ward, &picture.icu, &picture.ward_beds, &picture.icu_beds}) {
        for (const double v : *values) {
            if (std::isfinite(v)) {
                largest = std::max(largest, v);
            }
        }
    }
    return round_axis_top(largest);
}

void draw_care_chart(DrawingSurface& surface, const CarePicture& picture, int left, int top,
                     int right, int bottom)
{
    const StudyChartDraw draw(surface, left, top, right, bottom, picture.x_min, picture.x_max, 0.0,
                              care_axis_top(picture), picture.planner);
    const ChartLayout& layout = draw.layout();
    draw_text(surface, 0, layout.caption_height, "VALDORIC : hospital beds occupied, against the beds there are");
    draw_text(surface, 0, layout.caption_height - layout.line_spacing, picture.caption.c_str());
    // The shading goes down before the frame and grid, so that they are drawn over it.
    if (draw.scales_usable()) {
        shade_excess(surface, picture.ward, picture.ward_beds, picture.time_step, WARD_COLOUR);
        shade_excess(surface, picture.icu, picture.icu_beds, picture.time_step, ICU_COLOUR);
    }
    draw_frame_and_grid(surface, layout);
    draw_time_axis_labels(surface, layout);
    ValueAxis axis;
    axis.title = "Beds";
    axis.subtitle = "occupied";
    draw_value_axis_labels(surface, layout, axis);
    // Capacities are drawn before occupancy, so the occupancy lines lie on top where the two meet.
    if (draw.scales_usable()) {
        draw_capacity(surface, picture.ward_beds, picture.time_step, WARD_COLOUR);
        draw_capacity(surface, picture.icu_beds, picture.time_step, ICU_COLOUR);
        draw_values_line(surface, layout, occupancy_line(WARD_COLOUR), picture.ward, picture.time_step);
        draw_values_line(surface, layout, occupancy_line(ICU_COLOUR), picture.icu, picture.time_step);
    }
    draw_legend(surface, layout, picture);
}
