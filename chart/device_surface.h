// The part of a drawing surface that every device other than GDI needs in
// the same way: fonts and pens as handles of this surface, GDI's isotropic
// mapping onto whole device pixels, curve segments gathered in device pixels
// into polylines of one colour (a segment that stays on one pixel draws
// nothing and is left out, so that a curve's segments join), and text that
// hangs from its point with the cell height of its font. A device surface
// (cairo, a browser canvas) only strokes polylines and draws text.
#pragma once

#include <string>
#include <vector>

#include "chart/device_mapping.h"
#include "chart/drawing_surface.h"
#include "chart/polyline_gatherer.h"

class DeviceSurface : public DrawingSurface {
public:
    // default_font_height: the cell height of the device's default font, in
    // device units.
    explicit DeviceSurface(int default_font_height, double minimum_text_height = 0.0);

    SurfaceObject device_default_font() override;
    SurfaceObject select_object(SurfaceObject object) override;
    void delete_object(SurfaceObject object) override;
    void set_isotropic_mapping() override;
    void set_window_extent(int width, int height) override;
    void set_viewport_extent(int width, int height) override;
    void set_window_origin(int x, int y) override;
    SurfaceObject create_chart_font() override;
    double minimum_text_height() override { return minimum_text_height_; }
    void set_chart_text_scale(double scale) override { text_scale_ = scale; }
    double chart_text_scale() override { return text_scale_; }
    int text_height() override;
    SurfaceObject create_solid_pen(Colour colour) override;
    SurfaceObject create_styled_pen(const LineStyle& style) override;
    void fill_polygon(const SurfacePoint* points, int count, const FillStyle& fill) override;
    void move_to(int x, int y) override;
    void line_to(int x, int y) override;
    void text_out(int x, int y, const char* text, int length) override;

    // Strokes what is still gathered; call it when the page is drawn.
    void finish();

    // Every text drawn, in order.
    const std::vector<std::string>& drawn_texts() const { return texts_; }

protected:
    struct DevicePoint {
        double x;
        double y;
    };
    // Points in whole device pixels; a one-pixel line through their centres.
    virtual void stroke_polyline(const ChartPoint* points, int count, Colour colour) = 0;
    // A line of a styled pen through points in device units, its width and
    // dashes in device units too. By default: in whole pixels, solid.
    virtual void stroke_styled_path(const DevicePoint* points, int count, const LineStyle& style);
    // A filled polygon through points in device units. By default: nothing.
    virtual void fill_device_polygon(const DevicePoint* points, int count, const FillStyle& fill);
    // Black text on an opaque white background, its cell's top-left corner at
    // (left, top), cell device units high.
    virtual void draw_text(double left, double top, double cell, const std::string& text) = 0;

private:
    struct Object {
        bool is_pen;
        Colour colour;       // pens
        double cell_height;  // fonts: logical units, or device units for the default font
        bool styled;         // a pen of create_styled_pen
        LineStyle style;     // its style, in logical units
    };
    void flush_styled_path();
    SurfaceObject add_object(const Object& object);
    Object& object_at(SurfaceObject handle);

    std::vector<Object> objects_;  // handle n is objects_[n - 1]
    double minimum_text_height_;
    double text_scale_ = 1.0;
    SurfaceObject default_font_;
    SurfaceObject default_pen_;
    SurfaceObject current_font_;
    SurfaceObject current_pen_;
    DeviceMapping mapping_;
    int x_ = 0, y_ = 0;
    PolylineGatherer gatherer_;
    // The styled line being gathered, and its pen.
    std::vector<DevicePoint> styled_path_;
    SurfaceObject styled_pen_ = nullptr;
    std::vector<std::string> texts_;
};
