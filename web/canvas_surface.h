// The drawing surface on the page's canvas: the device surface's polylines
// and texts handed to the browser's 2D context (set up by the page script as
// Module.valdoricCanvas), one call per polyline or text.
#pragma once

#include "chart/device_surface.h"

class CanvasSurface : public DeviceSurface {
public:
    // minimum_text_height: the smallest text the page shows, in canvas
    // pixels (charts make room for it).
    explicit CanvasSurface(int default_font_height, double minimum_text_height = 0.0);
    ~CanvasSurface() override;

protected:
    void stroke_polyline(const ChartPoint* points, int count, Colour colour) override;
    void stroke_styled_path(const DevicePoint* points, int count, const LineStyle& style) override;
    void fill_device_polygon(const DevicePoint* points, int count, const FillStyle& fill) override;
    void draw_text(double left, double top, double cell, const std::string& text) override;
};
