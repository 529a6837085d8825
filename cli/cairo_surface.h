// The drawing surface on cairo, for the command-line program's PNG, SVG and
// PDF charts: one-pixel lines through pixel centres without antialiasing,
// text in the fixed-pitch face fontconfig gives for "monospace".
#pragma once

#include <cairo.h>

#include "chart/device_surface.h"

class CairoSurface : public DeviceSurface {
public:
    // Draws on cr, whose user space is the device space (one unit a device
    // pixel).
    CairoSurface(cairo_t* cr, int default_font_height);
    ~CairoSurface() override;

protected:
    void stroke_polyline(const ChartPoint* points, int count, Colour colour) override;
    void stroke_styled_path(const DevicePoint* points, int count, const LineStyle& style) override;
    void fill_device_polygon(const DevicePoint* points, int count, const FillStyle& fill) override;
    void draw_text(double left, double top, double cell, const std::string& text) override;

private:
    // A new path through the points in device units.
    void trace_path(const DevicePoint* points, int count);

    cairo_t* cr_;
    double em_per_cell_ = 0.0;  // cairo's font size per unit of cell height
};
