/*
 * Holds what the study charts share: a title and axis labels per quantity, the rounding of an axis
 * top, default axis limits, the StudyChartDraw scope, and helpers for value lines and legend rows.
 * StudyChartDraw writes its limits and planner into the global SimulationSettings and
 * PlannerSettings. map_x, map_y and the axis-label code read those globals. The scope restores
 * them when it ends, so the drawing helpers here belong inside its lifetime. Each legend helper
 * moves its LegendRow down one line spacing.
 */
#include "chart/study_chart.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_mapping.h"
#include "chart/planner_axes.h"

const char* compartment_title(int compartment)
{
    static const char* const TITLES[QUANTITY_OVER + 1] = {
        "S (susceptible)", "E (exposed)",       "I (infectious)",    "R (recovered)",
        "R(t) (reproduction number)", "ward beds occupied", "ICU beds occupied",
        "chance over capacity"};
    // The index is clamped: -3 gives "S (susceptible)" and 12 gives "chance over capacity".
    return TITLES[std::max(0, std::min(QUANTITY_OVER, compartment))];
}

void draw_quantity_axis_labels(DrawingSurface& surface, const ChartLayout& layout, int quantity)
{
    // Compartments 0 to 3 take the plain chart's axis labels; only the study quantities get a
    // titled ValueAxis.
    if (quantity < QUANTITY_RT) {
        draw_axis_labels(surface, layout);
        return;
    }
    draw_time_axis_labels(surface, layout);
    ValueAxis axis;
    if (quantity == QUANTITY_RT) {
        axis.title = "R(t)";
        // An axis top below 10 gets one decimal: a top of 2 labels 0.0 and 2.0, while a top of 20
        // labels 0 and 20.
        axis.decimals = SimulationSettings.y_max < 10 ? 1 : 0;
    } else if (quantity == QUANTITY_OVER) {
        // Shares from 0 to 1, labelled in per cent of the runs.
        axis.title = "Runs";
        axis.subtitle = "over, %";
        axis.scale = 100.0;
    } else {
        axis.title = "Beds";
        axis.subtitle = "occupied";
    }
    draw_value_axis_labels(surface, layout, axis);
}

namespace {

// 10^e, exact for 0 <= e <= 22 and correctly rounded down to e = -22, on
// every build (a C library's pow need not be: mingw's 10^-3 is not 0.001).
double power_of_ten(int e)
{
    if (e < -22 || e > 22) {
        return std::pow(10.0, e);
    }
    double power = 1.0;
    // Multiplies |e| times and inverts for negative e: e = -3 builds 1000 and returns 1.0 / 1000.
    for (int k = 0; k < (e < 0 ? -e : e); ++k) {
        power *= 10.0;
    }
    return e < 0 ? 1.0 / power : power;
}

}  // namespace

double round_axis_top(double value)
{
    // The negated test also catches NaN, since NaN > 0 is false; zero, negatives, NaN and
    // infinities all give 1.
    if (!(value > 0) || !std::isfinite(value)) {
        return 1.0;
    }
    // log10 may land a hair either side of a power of ten; the steps below
    // find the same top from either.
    const double power = power_of_ten(static_cast<int>(std::floor(std::log10(value))));
    // For 230: log10 is about 2.36, power 100, and 100 and 200 fall short, so 500 is returned. For
    // 1000, a log10 just under 3 gives power 100 and step 10; just over gives power 1000 and step
    // 1. Both return 1000.
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= value) {
            return step * power;
        }
    }
    return 10.0 * power;
}

void study_axes(bool given, const double given_limits[4], double span, double largest,
                double& x_min, double& x_max, double& y_min, double& y_max)
{
    if (given) {
        x_min = given_limits[0];
        x_max = given_limits[1];
        y_min = given_limits[2];
        y_max = given_limits[3];
        return;
    }
    x_min = 0.0;
    // A zero or negative span falls back to 0..1 days, so the time axis never has equal ends.
    x_max = span > 0 ? span : 1.0;
    y_min = 0.0;
    y_max = round_axis_top(largest);
}

StudyChartDraw::StudyChartDraw(DrawingSurface& surface, int left, int top, int right, int bottom,
                               double x_min, double x_max, double y_min, double y_max,
                               const PlannerSettingsRecord& planner)
    : surface_(surface), saved_(SimulationSettings), saved_planner_(PlannerSettings)
{
    PlannerSettings = planner;
    SimulationSettingsRecord& s = SimulationSettings;
    s.chart_width = DEFAULT_SIMULATION_SETTINGS.chart_width;
    s.chart_height = DEFAULT_SIMULATION_SETTINGS.chart_height;
    s.x_min = x_min;
    s.x_max = x_max;
    s.y_min = y_min;
    s.y_max = y_max;
    // The limits are written first because compute_chart_scales reads them from the settings; its
    // result decides whether curves and shading are drawn.
    scales_usable_ = compute_chart_scales();
    const double text_scale = chart_text_scale(surface, left, top, right, bottom);
    set_chart_window(surface, left, top, right, bottom, text_scale);
    surface.set_chart_text_scale(text_scale);
    chart_font_ = surface.create_chart_font();
    // The font that was selected before is kept, so the destructor can select it back before
    // deleting the chart font.
    previous_font_ = surface.select_object(chart_font_);
    layout_ = chart_layout(surface.text_height(), text_scale);
}

StudyChartDraw::~StudyChartDraw()
{
    // The old font is selected back first, so the chart font is no longer selected when it is
    // deleted.
    surface_.select_object(previous_font_);
    surface_.delete_object(chart_font_);
    // The settings are restored last, after all drawing through this scope has finished.
    SimulationSettings = saved_;
    PlannerSettings = saved_planner_;
}

void draw_values_line(DrawingSurface& surface, const ChartLayout& layout, const LineStyle& style,
                      const std::vector<double>& values, double time_step)
{
    SurfaceObject pen = surface.create_styled_pen(style);
    SurfaceObject previous = surface.select_object(pen);
    for (std::size_t j = 1; j < values.size(); ++j) {
        const int x0 = map_x(static_cast<double>(j - 1) * time_step);
        const int x1 = map_x(static_cast<double>(j) * time_step);
        const int y0 = map_y(values[j - 1]);
        const int y1 = map_y(values[j]);
        // A segment is drawn only when both ends are inside the frame and it is longer than a
        // point. A step whose ends map to the same pixel is skipped.
        if (inside_frame(layout, x0, y0) && inside_frame(layout, x1, y1) &&
            (x0 != x1 || y0 != y1)) {
            draw_line(surface, x0, y0, x1, y1);
        }
    }
    // The pen is swapped out before it is deleted, as with the font.
    surface.select_object(previous);
    surface.delete_object(pen);
}

void draw_styled_line(DrawingSurface& surface, const LineStyle& style, int x0, int y0, int x1,
                      int y1)
{
    SurfaceObject pen = surface.create_styled_pen(style);
    SurfaceObject previous = surface.select_object(pen);
    draw_line(surface, x0, y0, x1, y1);
    surface.select_object(previous);
    surface.delete_object(pen);
}

LegendRow first_legend_row(DrawingSurface& surface, const ChartLayout& layout, int characters)
{
    // A fixed-pitch width of 0.6 of a cell: 18 characters at a 30-unit height take 18 * 30 * 6 /
    // 10 = 324 units.
    const int text_width = characters * surface.text_height() * 6 / 10;
    // The text goes where the chart's own legend puts it, or further left when the text would
    // otherwise end closer than label_drop to the frame's right edge.
    const int text_x = std::min(layout.width - layout.legend_line_end + layout.label_drop,
                                layout.width - layout.label_drop - text_width);
    const int line_right = text_x - layout.label_drop;
    const int line_left = line_right - (layout.legend_line_start - layout.legend_line_end);
    // The first row starts half a line spacing below the frame top.
    return LegendRow{line_left, line_right, text_x, layout.height - layout.half_spacing};
}

void draw_legend_swatch(DrawingSurface& surface, const ChartLayout& layout, LegendRow& row,
                        const FillStyle& fill, const char* text)
{
    const int middle = row.y - layout.half_spacing;
    // For a half spacing of 17 the half-height is 11, so the box is 22 units tall, centred where a
    // legend line would be drawn.
    const int half = layout.half_spacing * 2 / 3;
    const SurfacePoint swatch[4] = {{row.line_left, middle + half},
                                    {row.line_right, middle + half},
                                    {row.line_right, middle - half},
                                    {row.line_left, middle - half}};
    surface.fill_polygon(swatch, 4, fill);
    draw_text(surface, row.text_x, row.y, text);
    row.y -= layout.line_spacing;
}

void draw_legend_line(DrawingSurface& surface, const ChartLayout& layout, LegendRow& row,
                      const LineStyle& style, const char* text)
{
    const int middle = row.y - layout.half_spacing;
    draw_styled_line(surface, style, row.line_left, middle, row.line_right, middle);
    draw_text(surface, row.text_x, row.y, text);
    row.y -= layout.line_spacing;
}
