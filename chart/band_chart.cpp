/*
 * Draws how a quantity spreads over many runs: a lighter 5% to 95% band under a 25% to 75% band in
 * one colour, then the median line, the central run and, when there is one, the central run's bed
 * capacity. Captions and a legend are drawn around them. band_axes picks the ranges from the
 * largest finite figure and the time span, and draw_band_chart builds a StudyChartDraw from them.
 * Curves are drawn only while its scales are usable. A QUANTITY_OVER picture takes a separate path
 * that draws one chance line for the ward and one for the ICU.
 */
#include "chart/band_chart.h"

#include <algorithm>
#include <cmath>

#include "chart/care_chart.h"
#include "chart/chart_drawing.h"
#include "chart/chart_mapping.h"
#include "chart/chart_parts.h"
#include "chart/rt_chart.h"
#include "chart/study_chart.h"
#include "engine/simulation_settings.h"

namespace {

constexpr double MEDIAN_WIDTH = 5.0;  // logical units, as the comparison's lines
// The central run is drawn in black, one logical unit thinner than the median lines.
constexpr double CENTRAL_WIDTH = 4.0;

LineStyle median_line(Colour colour)
{
    return LineStyle{colour, MEDIAN_WIDTH, 0, {}};
}

LineStyle central_line()
{
    return LineStyle{make_colour(0, 0, 0), CENTRAL_WIDTH, 2, {20, 14, 0, 0}};
}

// A value held inside the axis range, so that a band running off the chart
// is cut at the frame; NaN stays NaN.
double held(double v, double low, double high)
{
    // With an axis of 0 to 100, 130 becomes 100 and −5 becomes 0. NaN is returned unchanged, so
    // fill_band's test drops that line.
    return std::isnan(v) ? v : std::min(std::max(v, low), high);
}

// The band between two figures as one shape: along the upper figure, back
// along the lower; lines outside the time axis or with a figure that is not
// a number are left out.
void fill_band(DrawingSurface& surface, const BandPicture& picture, int lower, int upper,
               const FillStyle& fill)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    std::vector<SurfacePoint> top, bottom;
    for (std::size_t j = 0; j < picture.lines.size(); ++j) {
        const double t = static_cast<double>(j) * picture.time_step;
        const double low = held(picture.lines[j][static_cast<std::size_t>(lower)], s.y_min, s.y_max);
        const double high = held(picture.lines[j][static_cast<std::size_t>(upper)], s.y_min, s.y_max);
        if (t < s.x_min || t > s.x_max || std::isnan(low) || std::isnan(high)) {
            continue;
        }
        top.push_back(SurfacePoint{map_x(t), map_y(high)});
        bottom.push_back(SurfacePoint{map_x(t), map_y(low)});
    }
    // Upper points left to right, then lower points right to left, close the outline without
    // crossing itself.
    std::vector<SurfacePoint> shape(top);
    shape.insert(shape.end(), bottom.rbegin(), bottom.rend());
    // Fewer than two usable lines give fewer than three points and no area, so nothing is filled.
    if (shape.size() >= 3) {
        surface.fill_polygon(shape.data(), static_cast<int>(shape.size()), fill);
    }
}

void draw_captions(DrawingSurface& surface, const ChartLayout& layout, const BandPicture& picture)
{
    draw_formatted(surface, 0, layout.caption_height,
                   picture.compartment == QUANTITY_OVER ? "VALDORIC : %s over %llu runs"
                                                        : "VALDORIC : band of %s over %llu runs",
                   compartment_title(picture.compartment), picture.members);
    draw_formatted(surface, 0, layout.caption_height - layout.line_spacing, "Ranges: %s",
                   picture.ranges.c_str());
}

// At the top right as the chart's legend: a swatch or a line, then what it
// is; the observations after them.
void draw_legend(DrawingSurface& surface, const ChartLayout& layout, Colour colour,
                 const BandPicture& picture)
{
    LegendRow row = first_legend_row(surface, layout, 18);
    // The inner band lies over the outer one: its swatch is both.
    const double both = 1.0 - (1.0 - OUTER_BAND_OPACITY) * (1.0 - INNER_BAND_OPACITY);
    draw_legend_swatch(surface, layout, row, FillStyle{colour, OUTER_BAND_OPACITY}, "5% to 95% of runs");
    draw_legend_swatch(surface, layout, row, FillStyle{colour, both}, "25% to 75% of runs");
    draw_legend_line(surface, layout, row, median_line(colour), "median");
    draw_legend_line(surface, layout, row, central_line(), "central run");
    // The beds line is listed only when at least one bed value is a number.
    if (std::any_of(picture.beds.begin(), picture.beds.end(), [](double b) { return !std::isnan(b); })) {
        draw_legend_line(surface, layout, row, capacity_line(colour), "beds (central run)");
    }
    if (!picture.observed.points.empty()) {
        draw_observed_on_chart(surface, layout, picture.observed, row);
    }
}

Colour quantity_colour(int quantity)
{
    switch (quantity) {
    case QUANTITY_RT: return RT_COLOUR;
    case QUANTITY_WARD: return WARD_COLOUR;
    case QUANTITY_ICU: return ICU_COLOUR;
    // Other quantities take a curve colour by index, held between 0 and 3: −1 gives 0 and 7 gives
    // 3. curve_colours must already be set by init_curve_colours.
    default: return curve_colours[std::max(0, std::min(3, quantity))];
    }
}

// The chance over capacity: a line for the ward and one for the ICU.
void draw_over_chart(DrawingSurface& surface, const StudyChartDraw& draw, const BandPicture& picture)
{
    // There are no bands or central run here, only the two chance lines, drawn when the scales are
    // usable; the legend is drawn either way.
    const ChartLayout& layout = draw.layout();
    draw_captions(surface, layout, picture);
    draw_frame_and_grid(surface, layout);
    draw_quantity_axis_labels(surface, layout, QUANTITY_OVER);
    if (draw.scales_usable()) {
        draw_values_line(surface, layout, median_line(WARD_COLOUR), picture.over_ward, picture.time_step);
        draw_values_line(surface, layout, median_line(ICU_COLOUR), picture.over_icu, picture.time_step);
    }
    LegendRow row = first_legend_row(surface, layout, 18);
    draw_legend_line(surface, layout, row, median_line(WARD_COLOUR), "over ward beds");
    draw_legend_line(surface, layout, row, median_line(ICU_COLOUR), "over ICU beds");
}

}  // namespace

void band_axes(const BandPicture& picture, double& x_min, double& x_max, double& y_min,
               double& y_max)
{
    // Starting at 0 keeps the top at least 0 when every figure is negative, NaN or absent.
    double largest = 0.0;
    for (const BandFigures& line : picture.lines) {
        if (std::isfinite(line[BAND_P95])) {
            largest = std::max(largest, line[BAND_P95]);
        }
    }
    for (const double v : picture.central) {
        if (std::isfinite(v)) {
            largest = std::max(largest, v);
        }
    }
    // The span follows the longer of the band lines and the ward chance series: 801 lines at 0.25
    // days span 200 days, and no lines give 0.
    const std::size_t count = std::max(picture.lines.size(), picture.over_ward.size());
    const double span = count == 0 ? 0.0 : static_cast<double>(count - 1) * picture.time_step;
    for (const double v : picture.beds) {
        if (std::isfinite(v)) {
            largest = std::max(largest, v);
        }
    }
    const double given[4] = {picture.x_min, picture.x_max, picture.y_min, picture.y_max};
    study_axes(picture.axis_given, given, span, largest, x_min, x_max, y_min, y_max);
    // The given value axis is of persons per 100K: the other quantities have
    // their own, from 0.
    if (picture.compartment == QUANTITY_RT) {
        y_min = 0.0;
        // An Rt axis reaches at least round_axis_top(1), so a low, flat Rt still gets room.
        y_max = round_axis_top(std::max(largest, 1.0));
    } else if (picture.compartment == QUANTITY_OVER) {
        y_min = 0.0;
        y_max = 1.0;
    } else if (picture.compartment > QUANTITY_RT) {
        y_min = 0.0;
        y_max = round_axis_top(largest);
    }
}

void draw_band_chart(DrawingSurface& surface, const BandPicture& picture, int left, int top,
                     int right, int bottom)
{
    double x_min, x_max, y_min, y_max;
    band_axes(picture, x_min, x_max, y_min, y_max);
    const StudyChartDraw draw(surface, left, top, right, bottom, x_min, x_max, y_min, y_max,
                              picture.planner);
    // The over-capacity picture uses its own layout and returns before the colour set-up below.
    if (picture.compartment == QUANTITY_OVER) {
        draw_over_chart(surface, draw, picture);
        return;
    }
    const ChartLayout& layout = draw.layout();
    // Must come before quantity_colour, which reads curve_colours.
    init_curve_colours();
    const Colour colour = quantity_colour(picture.compartment);
    draw_captions(surface, layout, picture);
    if (draw.scales_usable()) {
        // The two bands overlap: the inner one is darker where both lie.
        fill_band(surface, picture, BAND_P5, BAND_P95, FillStyle{colour, OUTER_BAND_OPACITY});
        fill_band(surface, picture, BAND_P25, BAND_P75, FillStyle{colour, INNER_BAND_OPACITY});
    }
    // The frame and grid come after the fill, so they lie over the bands.
    draw_frame_and_grid(surface, layout);
    draw_quantity_axis_labels(surface, layout, picture.compartment);
    if (draw.scales_usable()) {
        std::vector<double> median;
        // Every line's median is taken, NaN included, and drawn as one series on the same time
        // step.
        for (const BandFigures& line : picture.lines) {
            median.push_back(line[BAND_MEDIAN]);
        }
        // Capacity is drawn before the median and the central run, so both lie over it.
        draw_capacity(surface, picture.beds, picture.time_step, colour);
        draw_values_line(surface, layout, median_line(colour), median, picture.time_step);
        draw_values_line(surface, layout, central_line(), picture.central, picture.time_step);
    }
    // The legend is drawn even when the scales are unusable.
    draw_legend(surface, layout, colour, picture);
}
