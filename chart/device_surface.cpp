#include "chart/device_surface.h"

#include <algorithm>
#include <cstdint>

namespace {

// The chart font's cell height, in logical units.
constexpr double CHART_FONT_CELL = 30.0;

// A whole device position as an int, held far outside any picture when it
// lies beyond the int range.
int device_pixel(double position)
{
    return static_cast<int>(std::max(-1e9, std::min(1e9, position)));
}

}  // namespace

DeviceSurface::DeviceSurface(int default_font_height)
{
    default_font_ = add_object(Object{false, 0, static_cast<double>(default_font_height)});
    default_pen_ = add_object(Object{true, make_colour(0, 0, 0), 0.0});
    current_font_ = default_font_;
    current_pen_ = default_pen_;
}

SurfaceObject DeviceSurface::add_object(const Object& object)
{
    objects_.push_back(object);
    return reinterpret_cast<SurfaceObject>(static_cast<std::uintptr_t>(objects_.size()));
}

DeviceSurface::Object& DeviceSurface::object_at(SurfaceObject handle)
{
    return objects_.at(reinterpret_cast<std::uintptr_t>(handle) - 1);
}

SurfaceObject DeviceSurface::device_default_font()
{
    return default_font_;
}

SurfaceObject DeviceSurface::select_object(SurfaceObject object)
{
    if (object == nullptr) {
        return nullptr;
    }
    SurfaceObject& current = object_at(object).is_pen ? current_pen_ : current_font_;
    SurfaceObject previous = current;
    current = object;
    return previous;
}

void DeviceSurface::delete_object(SurfaceObject /*object*/)
{
    // Objects are records of this surface; they live as long as it does.
}

void DeviceSurface::set_isotropic_mapping()
{
    mapping_.set_isotropic();
}

void DeviceSurface::set_window_extent(int width, int height)
{
    mapping_.set_window_extent(width, height);
}

void DeviceSurface::set_viewport_extent(int width, int height)
{
    mapping_.set_viewport_extent(width, height);
}

void DeviceSurface::set_window_origin(int x, int y)
{
    mapping_.set_window_origin(x, y);
}

SurfaceObject DeviceSurface::create_chart_font()
{
    return add_object(Object{false, 0, CHART_FONT_CELL});
}

int DeviceSurface::text_height()
{
    return static_cast<int>(object_at(current_font_).cell_height);
}

SurfaceObject DeviceSurface::create_solid_pen(Colour colour)
{
    return add_object(Object{true, colour, 0.0});
}

void DeviceSurface::move_to(int x, int y)
{
    x_ = x;
    y_ = y;
}

void DeviceSurface::line_to(int x, int y)
{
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

void DeviceSurface::finish()
{
    gatherer_.flush([this](const ChartPoint* points, int count, Colour colour) {
        stroke_polyline(points, count, colour);
    });
}

void DeviceSurface::text_out(int x, int y, const char* text, int length)
{
    // Text covers the lines drawn before it: they must be on the page first.
    finish();
    const double cell = current_font_ == default_font_
                            ? object_at(current_font_).cell_height
                            : object_at(current_font_).cell_height * mapping_.scale();
    if (!(cell > 0) || length <= 0) {
        return;
    }
    const std::string line(text, static_cast<std::size_t>(length));
    texts_.push_back(line);
    draw_text(mapping_.x(x), mapping_.y(y), cell, line);
}
