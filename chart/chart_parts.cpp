// The parts every chart shares: the layout distances, text and lines, the
// frame with its grid and ticks, and the axis labels.
#include "chart/chart_parts.h"

#include <cmath>
#include <cstring>

#include "chart/chart_mapping.h"
#include "chart/planner_axes.h"
#include "engine/simulation_settings.h"

namespace {

// The exact product a * b truncated toward zero. The rounded product is not
// enough: 30 * 1.2 rounds to 36.0, while the exact product of 30 and the
// double nearest 1.2 (just below it) lies under 36, so the spacing is 35.
int truncated_exact_product(int a, double b)
{
    const double rounded = a * b;
    // fma gives the rounding error exactly: the exact product minus the rounded one. Only an
    // integral rounded product needs this check. When rounded is not integral, no integer can lie
    // between it and the exact product, because such an integer would be representable and nearer.
    // So trunc is already right in that case.
    const double error = std::fma(static_cast<double>(a), b, -rounded);
    double whole = std::trunc(rounded);
    if (whole == rounded) {
        // Here the exact product lies just below a positive integer, or just above a negative one,
        // so truncation must step one further toward zero.
        if (rounded > 0.0 && error < 0.0) {
            whole -= 1.0;
        } else if (rounded < 0.0 && error > 0.0) {
            whole += 1.0;
        }
    }
    return static_cast<int>(whole);
}

}  // namespace

ChartLayout chart_layout(int text_height)
{
    const int W = SimulationSettings.chart_width;
    const int H = SimulationSettings.chart_height;
    ChartLayout layout{};
    layout.width = W;
    layout.height = H;
    // Each distance is a fraction of the frame height. Only the line spacing follows the font: a
    // text height of 16 gives a spacing of 19 and a half spacing of 9.
    layout.tick_length = truncated_exact_product(H, 0.01);
    layout.label_drop = truncated_exact_product(H, 0.02);
    layout.short_offset = truncated_exact_product(H, 0.04);
    layout.value_label_indent = truncated_exact_product(H, 0.1);
    layout.title_indent = truncated_exact_product(H, 0.16);
    layout.legend_line_end = truncated_exact_product(H, 0.4);
    layout.legend_line_start = truncated_exact_product(H, 0.5);
    layout.caption_height = truncated_exact_product(H, 1.1);
    layout.line_spacing = truncated_exact_product(text_height, 1.2);
    layout.half_spacing = layout.line_spacing / 2;
    return layout;
}

ChartLayout chart_layout(int text_height, double text_scale)
{
    ChartLayout layout = chart_layout(text_height);
    if (text_scale == 1.0) {
        return layout;
    }
    // Only the text margins grow with the scale; the tick length and the legend lines keep their
    // size. The caption's offset above the frame is scaled, but H is not: with H = 500 and a scale
    // of 2 the caption sits at 600.
    const int H = layout.height;
    layout.label_drop = truncated_exact_product(H, 0.02 * text_scale);
    layout.short_offset = truncated_exact_product(H, 0.04 * text_scale);
    layout.value_label_indent = truncated_exact_product(H, 0.1 * text_scale);
    layout.title_indent = truncated_exact_product(H, 0.16 * text_scale);
    layout.caption_height = H + truncated_exact_product(H, 0.1 * text_scale);
    return layout;
}

void draw_text(DrawingSurface& surface, int x, int y, const char* text)
{
    surface.text_out(x, y, text, static_cast<int>(std::strlen(text)));
}

void draw_line(DrawingSurface& surface, int x0, int y0, int x1, int y1)
{
    // Leaves the current position at the line's end.
    surface.move_to(x0, y0);
    surface.line_to(x1, y1);
}

void draw_frame_and_grid(DrawingSurface& surface, const ChartLayout& layout)
{
    const int W = layout.width;
    const int H = layout.height;
    // The frame is drawn as one closed path around (0,0) to (W,H).
    surface.move_to(W, 0);
    surface.line_to(0, 0);
    surface.line_to(0, H);
    surface.line_to(W, H);
    surface.line_to(W, 0);

    // Zero line only when zero lies strictly inside the value range.
    if (SimulationSettings.y_min * SimulationSettings.y_max < 0.0) {
        const int z = map_y(0.0);
        draw_line(surface, W, z, 0, z);
        draw_text(surface, -layout.short_offset, z, "0");
    }

    // Draws 99 verticals at i W / 100, using integer division. Every tenth is a full grid line;
    // the rest are short ticks at the top and bottom. With W = 1000, full lines fall at 100, 200,
    // ..., 900.
    for (int i = 1; i < 100; ++i) {
        const int x = i * W / 100;
        if (i % 10 == 0) {
            draw_line(surface, x, 0, x, H);
        } else {
            draw_line(surface, x, 0, x, layout.tick_length);
            draw_line(surface, x, H, x, H - layout.tick_length);
        }
    }
    // Draws 49 rows at i H / 50 in the same way: a full line at every fifth of the height, ticks
    // on both sides otherwise.
    for (int i = 1; i < 50; ++i) {
        const int y = i * H / 50;
        if (i % 10 == 0) {
            draw_line(surface, 0, y, W, y);
        } else {
            draw_line(surface, 0, y, layout.tick_length, y);
            draw_line(surface, W, y, W - layout.tick_length, y);
        }
    }
}

void draw_axis_labels(DrawingSurface& surface, const ChartLayout& layout)
{
    // In the planner's units when the front end asks for them; the window
    // program never does.
    if (planner_units()) {
        draw_time_axis_labels(surface, layout);
        draw_value_axis_labels(surface, layout, persons_axis());
        return;
    }
    const SimulationSettingsRecord& s = SimulationSettings;
    const int W = layout.width;
    const int H = layout.height;
    // The limits are printed with no decimals, below the frame's two bottom corners and to the
    // left of its bottom and top.
    draw_formatted(surface, 0, -layout.label_drop, "%.0f", s.x_min);
    draw_formatted(surface, W, -layout.label_drop, "%.0f", s.x_max);
    draw_formatted(surface, -layout.value_label_indent, 0, "%.0f", s.y_min);
    draw_formatted(surface, -layout.value_label_indent, H, "%.0f", s.y_max);

    draw_text(surface, -layout.title_indent, H / 2, "Persons");
    draw_text(surface, -layout.title_indent, H / 2 - layout.short_offset, "per 100K");
    draw_text(surface, W / 2 - layout.value_label_indent, -layout.label_drop, "days");
}

bool inside_frame(const ChartLayout& layout, int x, int y)
{
    // Bounds are inclusive. UNMAPPABLE is negative, so an unmappable point always falls outside.
    return x >= 0 && x <= layout.width && y >= 0 && y <= layout.height;
}

