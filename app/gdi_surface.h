// The drawing surface on a GDI device context: the window's paint context
// and the printer's context draw through the same code. The chart asks for
// a pen, a move and a line per curve segment; this surface serves every pen
// of one colour from one pen made once per draw, leaves out segments that
// start and end on the same point (they draw nothing), and hands runs of
// consecutive segments of one colour to a single Polyline call.
#pragma once

#include <windows.h>

#include <vector>

#include "chart/drawing_surface.h"
#include "chart/polyline_gatherer.h"

class GdiSurface : public DrawingSurface {
public:
    explicit GdiSurface(HDC dc);
    ~GdiSurface() override;
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;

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

    // Draws what is still gathered and deletes the pens of this draw. Call
    // it before the context is released (EndPaint, EndPage); the destructor
    // calls it too.
    void finish();

private:
    // The colour key of lines drawn with the context's own pen.
    static constexpr Colour CONTEXT_PEN = 0xFF000000u;

    struct Pen {
        Colour colour;
        HPEN pen;
    };
    const Pen* find_pen(SurfaceObject object) const;
    void draw_polyline(const ChartPoint* points, int count, Colour colour);
    void draw_gathered();

    HDC dc_;
    HGDIOBJ context_pen_;           // the pen the context had: frame, ticks, grid
    std::vector<Pen> pens_;         // one per colour asked for in this draw
    SurfaceObject current_pen_;     // as the chart sees it
    Colour current_colour_ = CONTEXT_PEN;
    int x_ = 0;
    int y_ = 0;
    PolylineGatherer gatherer_;
    std::vector<POINT> points_;
};
