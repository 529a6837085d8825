// The drawing surface on a GDI device context: the window's paint context
// and the printer's context draw through the same code.
#pragma once

#include <windows.h>

#include "chart/drawing_surface.h"

class GdiSurface : public DrawingSurface {
public:
    explicit GdiSurface(HDC dc) : dc_(dc) {}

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

private:
    HDC dc_;
};
