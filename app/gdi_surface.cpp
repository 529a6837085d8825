/*
 * Keeps one pen per colour in pens_ and never leaves these pens selected into the context.
 * select_object only changes current_colour_, and line_to feeds segments of that colour to
 * gatherer_. The gatherer calls draw_polyline when a run ends. draw_gathered flushes the rest
 * before any mapping change, text output or finish, because those would change or cover what the
 * gathered logical points mean.
 */
#include "app/gdi_surface.h"

GdiSurface::GdiSurface(HDC dc)
    : dc_(dc), context_pen_(GetCurrentObject(dc, OBJ_PEN)), current_pen_(context_pen_)
{
}

GdiSurface::~GdiSurface()
{
    finish();
}

void GdiSurface::finish()
{
    draw_gathered();
    // pens_ is emptied here, so the destructor's second call deletes no pen twice.
    for (const Pen& pen : pens_) {
        DeleteObject(pen.pen);
    }
    pens_.clear();
}

const GdiSurface::Pen* GdiSurface::find_pen(SurfaceObject object) const
{
    for (const Pen& pen : pens_) {
        if (pen.pen == object) {
            return &pen;
        }
    }
    return nullptr;
}

void GdiSurface::draw_polyline(const ChartPoint* points, int count, Colour colour)
{
    points_.resize(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        points_[static_cast<std::size_t>(n)] = POINT{points[n].x, points[n].y};
    }
    HGDIOBJ pen = context_pen_;
    // create_solid_pen keeps one pen per colour, so at most one entry matches; when none matches,
    // as for CONTEXT_PEN, the context pen draws the line.
    for (const Pen& own : pens_) {
        if (own.colour == colour) {
            pen = own.pen;
        }
    }
    if (pen != context_pen_) {
        SelectObject(dc_, pen);
    }
    Polyline(dc_, points_.data(), count);
    if (pen != context_pen_) {
        // Restoring the context pen keeps it selected between runs and lets finish delete the own
        // pens, which are then out of the context.
        SelectObject(dc_, context_pen_);
    }
}

void GdiSurface::draw_gathered()
{
    gatherer_.flush([this](const ChartPoint* points, int count, Colour colour) {
        draw_polyline(points, count, colour);
    });
}

SurfaceObject GdiSurface::device_default_font()
{
    return GetStockObject(DEVICE_DEFAULT_FONT);
}

SurfaceObject GdiSurface::select_object(SurfaceObject object)
{
    // Pens are only noted: the gathered lines are drawn with the pen of
    // their colour when they are handed to the context.
    const Pen* pen = find_pen(object);
    if (pen != nullptr || object == context_pen_) {
        SurfaceObject previous = current_pen_;
        current_pen_ = object;
        current_colour_ = pen != nullptr ? pen->colour : CONTEXT_PEN;
        return previous;
    }
    // Fonts and any other objects go to the context as asked.
    return SelectObject(dc_, static_cast<HGDIOBJ>(object));
}

void GdiSurface::delete_object(SurfaceObject object)
{
    // An own pen may be handed out again for its colour, so it lives until finish.
    if (find_pen(object) == nullptr) {
        DeleteObject(static_cast<HGDIOBJ>(object));
    }
}

void GdiSurface::set_isotropic_mapping()
{
    // Gathered points are logical coordinates under the mapping in force, so they are drawn before
    // that mapping changes.
    draw_gathered();
    SetMapMode(dc_, MM_ISOTROPIC);
}

void GdiSurface::set_window_extent(int width, int height)
{
    draw_gathered();
    SetWindowExtEx(dc_, width, height, nullptr);
}

void GdiSurface::set_viewport_extent(int width, int height)
{
    draw_gathered();
    SetViewportExtEx(dc_, width, height, nullptr);
}

void GdiSurface::set_window_origin(int x, int y)
{
    draw_gathered();
    SetWindowOrgEx(dc_, x, y, nullptr);
}

SurfaceObject GdiSurface::create_chart_font()
{
    // Height 30 is in logical units, so the font scales with the isotropic mapping.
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
    for (const Pen& pen : pens_) {
        if (pen.colour == colour) {
            return pen.pen;
        }
    }
    // Width 0 draws one device pixel wide, whatever the mapping.
    pens_.push_back(Pen{colour, CreatePen(PS_SOLID, 0, static_cast<COLORREF>(colour))});
    return pens_.back().pen;
}

void GdiSurface::move_to(int x, int y)
{
    // Only remembers the start of the next segment; nothing reaches the context.
    x_ = x;
    y_ = y;
}

void GdiSurface::line_to(int x, int y)
{
    // A line to the point it starts from draws nothing; left out, it does
    // not break the run of its curve's segments.
    if (x != x_ || y != y_) {
        gatherer_.add_segment(ChartPoint{x_, y_}, ChartPoint{x, y}, current_colour_,
                              [this](const ChartPoint* points, int count, Colour colour) {
                                  draw_polyline(points, count, colour);
                              });
    }
    x_ = x;
    y_ = y;
}

void GdiSurface::text_out(int x, int y, const char* text, int length)
{
    // Text covers the lines drawn before it: they must be on the page first.
    draw_gathered();
    TextOutA(dc_, x, y, text, length);
}
