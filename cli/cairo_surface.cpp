#include "cli/cairo_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The chart font's cell height, in logical units.
constexpr double CHART_FONT_CELL = 30.0;
// The fixed-pitch face fontconfig resolves (DejaVu Sans Mono with the
// package's dependencies).
const char* const FONT_FACE = "monospace";

void set_source_colour(cairo_t* cr, Colour colour)
{
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         ((colour >> 16) & 0xFF) / 255.0);
}

// A whole device position as an int, held far outside any picture when it
// lies beyond the int range.
int device_pixel(double position)
{
    return static_cast<int>(std::max(-1e9, std::min(1e9, position)));
}

}  // namespace

CairoSurface::CairoSurface(cairo_t* cr, int default_font_height) : cr_(cr)
{
    default_font_ = add_object(Object{false, 0, static_cast<double>(default_font_height), false});
    default_pen_ = add_object(Object{true, make_colour(0, 0, 0), 0.0, false});
    current_font_ = default_font_;
    current_pen_ = default_pen_;
    cairo_select_font_face(cr_, FONT_FACE, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
}

CairoSurface::~CairoSurface()
{
    finish();
}

SurfaceObject CairoSurface::add_object(const Object& object)
{
    objects_.push_back(object);
    return reinterpret_cast<SurfaceObject>(static_cast<std::uintptr_t>(objects_.size()));
}

CairoSurface::Object& CairoSurface::object_at(SurfaceObject handle)
{
    return objects_.at(reinterpret_cast<std::uintptr_t>(handle) - 1);
}

SurfaceObject CairoSurface::device_default_font()
{
    return default_font_;
}

SurfaceObject CairoSurface::select_object(SurfaceObject object)
{
    if (object == nullptr) {
        return nullptr;
    }
    SurfaceObject& current = object_at(object).is_pen ? current_pen_ : current_font_;
    SurfaceObject previous = current;
    current = object;
    return previous;
}

void CairoSurface::delete_object(SurfaceObject object)
{
    if (object != nullptr && object != default_font_ && object != default_pen_) {
        object_at(object).deleted = true;
    }
}

void CairoSurface::set_isotropic_mapping()
{
    mapping_.set_isotropic();
}

void CairoSurface::set_window_extent(int width, int height)
{
    mapping_.set_window_extent(width, height);
}

void CairoSurface::set_viewport_extent(int width, int height)
{
    mapping_.set_viewport_extent(width, height);
}

void CairoSurface::set_window_origin(int x, int y)
{
    mapping_.set_window_origin(x, y);
}

SurfaceObject CairoSurface::create_chart_font()
{
    return add_object(Object{false, 0, CHART_FONT_CELL, false});
}

int CairoSurface::text_height()
{
    return static_cast<int>(object_at(current_font_).cell_height);
}

SurfaceObject CairoSurface::create_solid_pen(Colour colour)
{
    return add_object(Object{true, colour, 0.0, false});
}

void CairoSurface::move_to(int x, int y)
{
    x_ = x;
    y_ = y;
}

void CairoSurface::line_to(int x, int y)
{
    // Gathered in whole device pixels: a segment that stays on one pixel
    // draws nothing, and leaving it out lets the segments of one curve on
    // either side of it join, even where the chart's steps are far finer
    // than the pixels.
    const ChartPoint from{device_pixel(mapping_.x(x_)), device_pixel(mapping_.y(y_))};
    const ChartPoint to{device_pixel(mapping_.x(x)), device_pixel(mapping_.y(y))};
    if (from.x != to.x || from.y != to.y) {
        gatherer_.add_segment(from, to, object_at(current_pen_).colour,
                              [this](const ChartPoint* points, int count, Colour colour) {
                                  stroke_polyline(points, count, colour);
                              });
    }
    x_ = x;
    y_ = y;
}

void CairoSurface::stroke_polyline(const ChartPoint* points, int count, Colour colour)
{
    // Through pixel centres, without antialiasing: crisp one-pixel lines.
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    set_source_colour(cr_, colour);
    cairo_new_path(cr_);
    for (int n = 0; n < count; ++n) {
        const double px = points[n].x + 0.5;
        const double py = points[n].y + 0.5;
        if (n == 0) {
            cairo_move_to(cr_, px, py);
        } else {
            cairo_line_to(cr_, px, py);
        }
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void CairoSurface::finish()
{
    gatherer_.flush([this](const ChartPoint* points, int count, Colour colour) {
        stroke_polyline(points, count, colour);
    });
}

void CairoSurface::text_out(int x, int y, const char* text, int length)
{
    // Text covers lines drawn before it: those must be on the page first.
    finish();
    const Object& font = object_at(current_font_);
    const bool device_font = current_font_ == default_font_;
    const double cell = device_font ? font.cell_height : font.cell_height * mapping_.scale();
    if (!(cell > 0) || length <= 0) {
        return;
    }
    // The cell is ascent plus descent; cairo's size is the em.
    cairo_set_font_size(cr_, 100.0);
    cairo_font_extents_t unit;
    cairo_font_extents(cr_, &unit);
    const double em = cell * 100.0 / (unit.ascent + unit.descent);
    cairo_set_font_size(cr_, em);
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);

    const std::string line(text, static_cast<std::size_t>(length));
    texts_.push_back(line);
    cairo_text_extents_t size;
    cairo_text_extents(cr_, line.c_str(), &size);
    const double left = mapping_.x(x);
    const double top = mapping_.y(y);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_rectangle(cr_, left, top, size.x_advance, cell);
    cairo_fill(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, left, top + extents.ascent);
    cairo_show_text(cr_, line.c_str());
    cairo_new_path(cr_);
}
