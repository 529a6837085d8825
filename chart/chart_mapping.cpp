#include "chart/chart_mapping.h"

#include <algorithm>
#include <cmath>

#include <cmath>
#include <cstdlib>

#include "engine/simulation_settings.h"

double x_scale = 0.0;
double y_scale = 0.0;

namespace {

// Truncation toward zero, guarded: converting a double outside the int
// range is undefined, so such positions are reported as unmappable.
int truncate_to_logical(double position)
{
    if (!(position > -2147483648.0 && position < 2147483648.0)) {
        return UNMAPPABLE;
    }
    return static_cast<int>(position);
}

double axis_scale(int length, double low, double high)
{
    const double range = high - low;
    if (range == 0.0 || !std::isfinite(range)) {
        return 0.0;
    }
    return length / range;
}

}  // namespace

bool compute_chart_scales()
{
    const SimulationSettingsRecord& s = SimulationSettings;
    y_scale = axis_scale(s.chart_height, s.y_min, s.y_max);
    x_scale = axis_scale(s.chart_width, s.x_min, s.x_max);
    return y_scale != 0.0 && x_scale != 0.0 && std::isfinite(y_scale) && std::isfinite(x_scale);
}

void set_chart_mapping(DrawingSurface& surface, int left, int top, int right, int bottom,
                       double width, double height, double origin_x, double origin_y)
{
    surface.select_object(surface.device_default_font());
    surface.set_isotropic_mapping();
    surface.set_window_extent(truncate_to_logical(width), truncate_to_logical(height));
    // The negative y extent makes logical y grow upward; only the size of
    // the rectangle counts, not the sign of bottom - top.
    surface.set_viewport_extent(right - left, -std::abs(bottom - top));
    surface.set_window_origin(truncate_to_logical(origin_x), truncate_to_logical(origin_y));
}

int map_x(double t)
{
    return truncate_to_logical((t - SimulationSettings.x_min) * x_scale + 0.5);
}

int map_y(double v)
{
    return truncate_to_logical((v - SimulationSettings.y_min) * y_scale + 0.5);
}

void set_chart_window(DrawingSurface& surface, int left, int top, int right, int bottom,
                      double text_scale)
{
    const double H = SimulationSettings.chart_height;
    if (text_scale == 1.0) {
        set_chart_mapping(surface, left, top, right, bottom, 2.4 * H, 1.4 * H, 0 - 0.2 * H,
                          H + 0.2 * H);
        return;
    }
    const double margin = 0.2 * H * text_scale;
    set_chart_mapping(surface, left, top, right, bottom, 2.0 * H + 2 * margin, H + 2 * margin,
                      0 - margin, H + margin);
}

double chart_text_scale(DrawingSurface& surface, int left, int top, int right, int bottom)
{
    // The cell is 30 k units in a window of 2H + 0.4H k by H + 0.4H k fitted
    // into the rectangle: on each side 30 k (size / (extent + 0.4H k)) must
    // reach the minimum, which gives k = minimum extent / (30 size - 0.4H
    // minimum).
    const double minimum = surface.minimum_text_height();
    if (!(minimum > 0)) {
        return 1.0;
    }
    const double H = SimulationSettings.chart_height;
    const double sizes[2] = {std::fabs(static_cast<double>(right - left)),
                             std::fabs(static_cast<double>(bottom - top))};
    const double extents[2] = {2.0 * H, H};
    double scale = 1.0;
    for (int k = 0; k < 2; ++k) {
        const double room = 30.0 * sizes[k] - 0.4 * H * minimum;
        // A rectangle too small for any readable chart: as large as the
        // margins can make it.
        scale = std::max(scale, room > 0 ? minimum * extents[k] / room : 8.0);
    }
    return std::min(scale, 8.0);
}
