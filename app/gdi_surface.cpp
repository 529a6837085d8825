#include "app/gdi_surface.h"

SurfaceObject GdiSurface::device_default_font()
{
    return GetStockObject(DEVICE_DEFAULT_FONT);
}

SurfaceObject GdiSurface::select_object(SurfaceObject object)
{
    return SelectObject(dc_, static_cast<HGDIOBJ>(object));
}

void GdiSurface::delete_object(SurfaceObject object)
{
    DeleteObject(static_cast<HGDIOBJ>(object));
}

void GdiSurface::set_isotropic_mapping()
{
    SetMapMode(dc_, MM_ISOTROPIC);
}

void GdiSurface::set_window_extent(int width, int height)
{
    SetWindowExtEx(dc_, width, height, nullptr);
}

void GdiSurface::set_viewport_extent(int width, int height)
{
    SetViewportExtEx(dc_, width, height, nullptr);
}

void GdiSurface::set_window_origin(int x, int y)
{
    SetWindowOrgEx(dc_, x, y, nullptr);
}

SurfaceObject GdiSurface::create_chart_font()
{
    return CreateFontA(30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                       FF_MODERN | FIXED_PITCH, nullptr);
}

int GdiSurface::text_height()
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    return metrics.tmHeight;
}

SurfaceObject GdiSurface::create_solid_pen(Colour colour)
{
    return CreatePen(PS_SOLID, 0, static_cast<COLORREF>(colour));
}

void GdiSurface::move_to(int x, int y)
{
    MoveToEx(dc_, x, y, nullptr);
}

void GdiSurface::line_to(int x, int y)
{
    LineTo(dc_, x, y);
}

void GdiSurface::text_out(int x, int y, const char* text, int length)
{
    TextOutA(dc_, x, y, text, length);
}
