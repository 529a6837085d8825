/*
 * Draws one compartment of several runs on one chart. draw_comparison_chart fixes the axis limits
 * with comparison_axes, builds a StudyChartDraw over the target rectangle and takes its layout,
 * then draws the captions, the frame and grid, the axis labels, the curves and the legend last.
 * The curves are drawn only when the draw's scales are usable. Each curve's line comes from
 * style_of, which numbers only the curves that are not the baseline, so colours and dashes never
 * skip a slot for it. The legend and the curves use the same numbering, so a legend line always
 * matches its curve.
 */
#include "chart/comparison_chart.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_mapping.h"
#include "chart/chart_parts.h"
#include "chart/study_chart.h"
#include "engine/simulation_settings.h"

namespace {

// Okabe and Ito's palette, the colours that stay apart for every common
// kind of colour blindness, the hardest to see on white last.
const Colour PALETTE[MAX_COMPARED_CURVES] = {
    make_colour(0x00, 0x72, 0xB2), make_colour(0xD5, 0x5E, 0x00), make_colour(0x00, 0x9E, 0x73),
    make_colour(0xCC, 0x79, 0xA7), make_colour(0xE6, 0x9F, 0x00), make_colour(0x56, 0xB4, 0xE9),
    make_colour(0x00, 0x00, 0x00), make_colour(0xF0, 0xE4, 0x42),
};

// Dash patterns in logical units (the frame is 2000 wide), one per curve,
// so that the lines differ in grey too.
const struct {
    // How many entries of dashes are used: 0 for a solid line, else 2 or 4 lengths, on and off in
    // turn.
    int count;
    double dashes[4];
} DASHES[MAX_COMPARED_CURVES] = {
    {0, {}},
    {2, {36, 14}},
    {2, {6, 10}},
    {4, {36, 10, 6, 10}},
    {2, {70, 16}},
    {4, {18, 10, 6, 10}},
    {2, {16, 16}},
    {4, {50, 10, 16, 10}},
};

constexpr double LINE_WIDTH = 5.0;  // logical units: 1.7 pixels at 800 wide

// Counts the non-baseline curves before index, so the n-th non-baseline curve gets
// comparison_line(n) wherever the baseline stands; curves {A, baseline, B} give A style 0, B style
// 1 and the baseline its grey.
LineStyle style_of(const ComparisonPicture& picture, std::size_t index)
{
    int n = 0;
    for (std::size_t k = 0; k < index; ++k) {
        n += picture.curves[k].baseline ? 0 : 1;
    }
    return picture.curves[index].baseline ? baseline_line() : comparison_line(n);
}

void draw_captions(DrawingSurface& surface, const ChartLayout& layout,
                   const ComparisonPicture& picture)
{
    // The first caption line sits at caption_height and the run list one line_spacing below it.
    draw_formatted(surface, 0, layout.caption_height, "VALDORIC : comparison of %s",
                   compartment_title(picture.compartment));
    // Non-baseline names are joined with commas; when several curves are marked baseline, only the
    // last one's name stays in the caption.
    std::string names, baseline;
    for (const ComparedCurve& curve : picture.curves) {
        if (curve.baseline) {
            baseline = "; baseline (dashed grey): " + curve.name;
        } else {
            names += (names.empty() ? "" : ", ") + curve.name;
        }
    }
    draw_formatted(surface, 0, layout.caption_height - layout.line_spacing, "Runs: %s%s",
                   names.c_str(), baseline.c_str());
}

// At the top right as the chart's legend, moved left as far as the longest
// name needs to stay inside the frame (the font is fixed-pitch: a character
// is at most 0.6 of its cell wide).
void draw_legend(DrawingSurface& surface, const ChartLayout& layout,
                 const ComparisonPicture& picture)
{
    // Names are capped at 60 characters both here and when drawn (%.60s), so the width estimate
    // matches the drawn text.
    std::size_t longest = 0;
    for (const ComparedCurve& curve : picture.curves) {
        longest = std::max(longest, std::min<std::size_t>(curve.name.size(), 60));
    }
    // A 20-character name with a text height of 30 gives 20 * 30 * 6 / 10 = 360 logical units.
    const int text_width = static_cast<int>(longest) * surface.text_height() * 6 / 10;
    // The usual legend column, unless the longest name would pass the frame's right edge less
    // label_drop; then the whole legend moves left by the excess.
    const int text_x = std::min(layout.width - layout.legend_line_end + layout.label_drop,
                                layout.width - layout.label_drop - text_width);
    const int line_length = layout.legend_line_start - layout.legend_line_end;
    // Rows step down by line_spacing, each row's sample line offset by half_spacing from its text.
    int y = layout.height - layout.half_spacing;
    for (std::size_t k = 0; k < picture.curves.size(); ++k) {
        draw_styled_line(surface, style_of(picture, k), text_x - layout.label_drop - line_length,
                         y - layout.half_spacing, text_x - layout.label_drop,
                         y - layout.half_spacing);
        char name[TEXT_BUFFER_SIZE];
        std::snprintf(name, sizeof name, "%.60s", picture.curves[k].name.c_str());
        draw_text(surface, text_x, y, name);
        y -= layout.line_spacing;
    }
    // The observed marks take the row after the last curve, at the y left by the loop.
    if (!picture.observed.points.empty()) {
        draw_observed_on_chart(
            surface, layout, picture.observed,
            LegendRow{text_x - layout.label_drop - line_length, text_x - layout.label_drop, text_x, y});
    }
}

// Each curve as one line.
void draw_curves(DrawingSurface& surface, const ChartLayout& layout,
                 const ComparisonPicture& picture)
{
    for (std::size_t k = 0; k < picture.curves.size(); ++k) {
        // Each curve is drawn with its own time_step, so curves sampled at different steps still
        // share one time axis.
        draw_values_line(surface, layout, style_of(picture, k), picture.curves[k].values,
                         picture.curves[k].time_step);
    }
}

}  // namespace

LineStyle comparison_line(int n)
{
    // Wraps n into 0 to 7 even when negative: n = -1 gives ((-1 % 8) + 8) % 8 = 7, and n = 9 gives
    // 1.
    const int k = ((n % MAX_COMPARED_CURVES) + MAX_COMPARED_CURVES) % MAX_COMPARED_CURVES;
    LineStyle style{PALETTE[k], LINE_WIDTH, DASHES[k].count, {}};
    // All four lengths are copied; entries with fewer lengths hold zeros past dash_count.
    std::copy(DASHES[k].dashes, DASHES[k].dashes + 4, style.dashes);
    return style;
}

LineStyle baseline_line()
{
    // Same width as the curves, with its own two-length dash so it reads apart from them.
    return LineStyle{make_colour(0x80, 0x80, 0x80), LINE_WIDTH, 2, {24, 18, 0, 0}};
}

void comparison_axes(const ComparisonPicture& picture, double& x_min, double& x_max,
                     double& y_min, double& y_max)
{
    // span is the longest time a curve covers, (size - 1) * time_step: 101 values at step 0.5 give
    // 50. largest skips NaN and infinities and never falls below 0.
    double span = 0.0, largest = 0.0;
    for (const ComparedCurve& curve : picture.curves) {
        if (!curve.values.empty()) {
            span = std::max(span, static_cast<double>(curve.values.size() - 1) * curve.time_step);
        }
        for (const double v : curve.values) {
            if (std::isfinite(v)) {
                largest = std::max(largest, v);
            }
        }
    }
    const double given[4] = {picture.x_min, picture.x_max, picture.y_min, picture.y_max};
    // given is passed in the order x_min, x_max, y_min, y_max.
    study_axes(picture.axis_given, given, span, largest, x_min, x_max, y_min, y_max);
    if (picture.compartment == QUANTITY_RT) {
        // The given value axis is of persons: R(t) has its own, from 0.
        y_min = 0.0;
        // Rounded from at least 1, so R(t) values all below 1 still get an axis topping at 1 or
        // above.
        y_max = round_axis_top(std::max(largest, 1.0));
    }
}

void draw_comparison_chart(DrawingSurface& surface, const ComparisonPicture& picture, int left,
                           int top, int right, int bottom)
{
    double x_min, x_max, y_min, y_max;
    comparison_axes(picture, x_min, x_max, y_min, y_max);
    const StudyChartDraw draw(surface, left, top, right, bottom, x_min, x_max, y_min, y_max,
                              picture.planner);
    const ChartLayout& layout = draw.layout();
    draw_captions(surface, layout, picture);
    draw_frame_and_grid(surface, layout);
    draw_quantity_axis_labels(surface, layout, picture.compartment);
    // The frame, labels and legend are drawn even when the scales are unusable; only the curves
    // need them.
    if (draw.scales_usable()) {
        draw_curves(surface, layout, picture);
    }
    // Drawn last, so its opaque text and sample lines lie over the curves.
    draw_legend(surface, layout, picture);
}
