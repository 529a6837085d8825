// GDI's isotropic mapping as the chart sets it up, for drawing surfaces
// that are not GDI (cairo, a browser canvas): one logical unit has the same
// length on both axes, the extent that would overflow is shrunk, the window
// origin lies at the device's top-left corner, and points land on whole
// device pixels. Before the isotropic mode is set, logical units are device
// units.
#pragma once

#include <algorithm>
#include <cmath>

class DeviceMapping {
public:
    void set_isotropic() { isotropic_ = true; }
    void set_window_extent(int width, int height)
    {
        window_width_ = width;
        window_height_ = height;
    }
    void set_viewport_extent(int width, int height)
    {
        viewport_width_ = width;
        viewport_height_ = height;
    }
    void set_window_origin(int x, int y)
    {
        origin_x_ = x;
        origin_y_ = y;
    }

    // Device units per logical unit: the smaller of the two ratios, so that
    // the whole logical window fits.
    double scale() const
    {
        if (!isotropic_ || window_width_ == 0 || window_height_ == 0) {
            return 1.0;
        }
        return std::min(std::fabs(static_cast<double>(viewport_width_) / window_width_),
                        std::fabs(static_cast<double>(viewport_height_) / window_height_));
    }

    // The whole device pixel of a logical position.
    double x(int logical) const
    {
        return map(logical, origin_x_, (viewport_width_ < 0) != (window_width_ < 0));
    }
    double y(int logical) const
    {
        return map(logical, origin_y_, (viewport_height_ < 0) != (window_height_ < 0));
    }

private:
    double map(int logical, int origin, bool mirrored) const
    {
        if (!isotropic_) {
            return logical;
        }
        const double device = (static_cast<double>(logical) - origin) * scale();
        return std::floor((mirrored ? -device : device) + 0.5);
    }

    bool isotropic_ = false;
    int window_width_ = 1, window_height_ = 1;
    int viewport_width_ = 1, viewport_height_ = 1;
    int origin_x_ = 0, origin_y_ = 0;
};
