// The drawing surface on cairo, for the command-line program's PNG, SVG and
// PDF charts. It follows GDI's semantics as the chart relies on them: the
// isotropic mapping with its origin at the top-left corner, integer device
// pixels, one-pixel pens, text hanging from its point on an opaque white
// background. Consecutive segments of one colour are stroked as one path.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "chart/device_mapping.h"
#include "chart/drawing_surface.h"
#include "chart/polyline_gatherer.h"

class CairoSurface : public DrawingSurface {
public:
    // Draws on cr, whose user space is the device space (one unit a device
    // pixel). default_font_height is the device default font's cell height
    // in device units.
    CairoSurface(cairo_t* cr, int default_font_height);
    ~CairoSurface() override;

    SurfaceObject device_default_font() override;
    SurfaceObject select_object(SurfaceObject object) override;
    void delete_object(SurfaceObject object) override;
    void set_isotropic_mapping() override;
    void set_window_extent(int width, int height) override;
    void set_viewport_extent(int width, int height) override;
    void set_window_origin(int x, int y) override;
    SurfaceObject create_chart_font() override;
    int text_height() override;
    SurfaceObject create_solid_pen(Colour colour) override;
    void move_to(int x, int y) override;
    void line_to(int x, int y) override;
    void text_out(int x, int y, const char* text, int length) override;

    // Strokes what is still gathered; called before the page is finished.
    void finish();

    // Every text drawn, in order (an SVG keeps them as words, not only as
    // glyph outlines).
    const std::vector<std::string>& drawn_texts() const { return texts_; }

private:
    struct Object {
        bool is_pen;
        Colour colour;       // pens
        double cell_height;  // fonts, in logical units
        bool deleted;
    };
    SurfaceObject add_object(const Object& object);
    Object& object_at(SurfaceObject handle);
    void stroke_polyline(const ChartPoint* points, int count, Colour colour);

    cairo_t* cr_;
    std::vector<Object> objects_;  // handle n is objects_[n - 1]
    SurfaceObject default_font_;
    SurfaceObject default_pen_;
    SurfaceObject current_font_;
    SurfaceObject current_pen_;
    DeviceMapping mapping_;
    int x_ = 0, y_ = 0;
    PolylineGatherer gatherer_;
    std::vector<std::string> texts_;
};
