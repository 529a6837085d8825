#include "chart/chart_drawing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_mapping.h"

Colour curve_colours[MAX_EQUATIONS] = {};

int init_curve_colours()
{
    curve_colours[0] = make_colour(0, 0, 0);
    curve_colours[1] = make_colour(0, 0, 255);
    curve_colours[2] = make_colour(255, 0, 0);
    curve_colours[3] = make_colour(0, 255, 0);
    return 0;
}

namespace {

constexpr int TEXT_BUFFER_SIZE = 256;

// The exact product a * b truncated toward zero. The rounded product is not
// enough: 30 * 1.2 rounds to 36.0, while the exact product of 30 and the
// double nearest 1.2 (just below it) lies under 36, so the spacing is 35.
int truncated_exact_product(int a, double b)
{
    const double rounded = a * b;
    const double error = std::fma(static_cast<double>(a), b, -rounded);
    double whole = std::trunc(rounded);
    if (whole == rounded) {
        if (rounded > 0.0 && error < 0.0) {
            whole -= 1.0;
        } else if (rounded < 0.0 && error > 0.0) {
            whole += 1.0;
        }
    }
    return static_cast<int>(whole);
}

// Distances of one draw in logical units, all fractions of the frame height.
struct ChartLayout {
    int width;   // W
    int height;  // H
    int tick_length;
    int label_drop;
    int short_offset;
    int value_label_indent;
    int title_indent;
    int legend_line_end;
    int legend_line_start;
    int caption_height;
    int line_spacing;
    int half_spacing;
};

ChartLayout chart_layout(int text_height)
{
    const int W = SimulationSettings.chart_width;
    const int H = SimulationSettings.chart_height;
    ChartLayout layout{};
    layout.width = W;
    layout.height = H;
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

void draw_text(DrawingSurface& surface, int x, int y, const char* text)
{
    surface.text_out(x, y, text, static_cast<int>(std::strlen(text)));
}

// Composes a line in the fixed buffer; snprintf cuts a line that does not
// fit (only extreme values make one) instead of running past it.
template <typename... Args>
void draw_formatted(DrawingSurface& surface, int x, int y, const char* format, Args... args)
{
    char text[TEXT_BUFFER_SIZE];
    std::snprintf(text, sizeof text, format, args...);
    draw_text(surface, x, y, text);
}

void draw_line(DrawingSurface& surface, int x0, int y0, int x1, int y1)
{
    surface.move_to(x0, y0);
    surface.line_to(x1, y1);
}

void draw_captions(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const int y = layout.caption_height;
    draw_formatted(surface, 0, y,
                   "VALDORIC : R_0 =%6.2f,  Latent period =%6.2f,  Infectious period = %6.2f ",
                   s.r0, s.latent_period, s.infectious_period);

    const int y2 = y - layout.line_spacing;
    const OneTimeWindow* w = s.one_time_windows;
    switch (s.intervention_mode) {
    case MODE_ONE_TIME:
        draw_formatted(surface, 0, y2,
                       "One-time intervention: (redct, from, to) = 1 (%6.3f, %7.2f, %7.2f) : "
                       "2 (%6.3f, %7.2f, %7.2f) : 3 (%6.3f, %7.2f, %7.2f)",
                       w[0].reduction, w[0].start, w[0].stop, w[1].reduction, w[1].start,
                       w[1].stop, w[2].reduction, w[2].start, w[2].stop);
        break;
    case MODE_INTERMITTENT:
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

void draw_frame_and_grid(DrawingSurface& surface, const ChartLayout& layout)
{
    const int W = layout.width;
    const int H = layout.height;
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

    for (int i = 1; i < 100; ++i) {
        const int x = i * W / 100;
        if (i % 10 == 0) {
            draw_line(surface, x, 0, x, H);
        } else {
            draw_line(surface, x, 0, x, layout.tick_length);
            draw_line(surface, x, H, x, H - layout.tick_length);
        }
    }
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
    const SimulationSettingsRecord& s = SimulationSettings;
    const int W = layout.width;
    const int H = layout.height;
    draw_formatted(surface, 0, -layout.label_drop, "%.0f", s.x_min);
    draw_formatted(surface, W, -layout.label_drop, "%.0f", s.x_max);
    draw_formatted(surface, -layout.value_label_indent, 0, "%.0f", s.y_min);
    draw_formatted(surface, -layout.value_label_indent, H, "%.0f", s.y_max);

    draw_text(surface, -layout.title_indent, H / 2, "Persons");
    draw_text(surface, -layout.title_indent, H / 2 - layout.short_offset, "per 100K");
    draw_text(surface, W / 2 - layout.value_label_indent, -layout.label_drop, "days");
}

void draw_legend(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const int W = layout.width;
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

bool inside_frame(const ChartLayout& layout, int x, int y)
{
    return x >= 0 && x <= layout.width && y >= 0 && y <= layout.height;
}

// A segment is drawn whole or not at all: one with an end outside the
// frame is left out, never cut at the edge.
void draw_curves(DrawingSurface& surface, const ChartLayout& layout)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    for (int j = 1; j < s.step_count; ++j) {
        const int x0 = map_x((j - 1) * s.time_step);
        const int x1 = map_x(j * s.time_step);
        if (!inside_frame(layout, x0, 0) || !inside_frame(layout, x1, 0)) {
            continue;
        }
        for (int k = 0; k < s.equation_count; ++k) {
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
    const bool scales_usable = compute_chart_scales();
    const double H = SimulationSettings.chart_height;
    set_chart_mapping(surface, left, top, right, bottom, 2.4 * H, 1.4 * H, 0 - 0.2 * H,
                      H + 0.2 * H);

    SurfaceObject chart_font = surface.create_chart_font();
    SurfaceObject previous_font = surface.select_object(chart_font);
    const ChartLayout layout = chart_layout(surface.text_height());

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
