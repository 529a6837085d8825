#include "chart/chart_mapping.h"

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
