// The drawing surface on GDI as the chart asks for it, call for call: a pen
// created, selected and deleted per segment, each segment its own MoveToEx
// and LineTo. The reference the gathering GdiSurface must match pixel for
// pixel, and the baseline of its benchmark.
#pragma once

#include <windows.h>

#include "chart/drawing_surface.h"

class DirectGdiSurface : public DrawingSurface {
public:
    explicit DirectGdiSurface(HDC dc) : dc_(dc) {}

    SurfaceObject device_default_font() override { return GetStockObject(DEVICE_DEFAULT_FONT); }
    SurfaceObject select_object(SurfaceObject object) override
    {
        return SelectObject(dc_, static_cast<HGDIOBJ>(object));
    }
    void delete_object(SurfaceObject object) override { DeleteObject(static_cast<HGDIOBJ>(object)); }
    void set_isotropic_mapping() override { SetMapMode(dc_, MM_ISOTROPIC); }
    void set_window_extent(int width, int height) override
    {
        SetWindowExtEx(dc_, width, height, nullptr);
    }
    void set_viewport_extent(int width, int height) override
    {
        SetViewportExtEx(dc_, width, height, nullptr);
    }
    void set_window_origin(int x, int y) override { SetWindowOrgEx(dc_, x, y, nullptr); }
    SurfaceObject create_chart_font() override
    {
        return CreateFontA(30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           FF_MODERN | FIXED_PITCH, nullptr);
    }
    int text_height() override
    {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc_, &metrics);
        return metrics.tmHeight;
    }
    SurfaceObject create_solid_pen(Colour colour) override
    {
        return CreatePen(PS_SOLID, 0, static_cast<COLORREF>(colour));
    }
    void move_to(int x, int y) override { MoveToEx(dc_, x, y, nullptr); }
    void line_to(int x, int y) override { LineTo(dc_, x, y); }
    void text_out(int x, int y, const char* text, int length) override
    {
        TextOutA(dc_, x, y, text, length);
    }

private:
    HDC dc_;
};
