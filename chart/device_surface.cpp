/*
 * Implements the drawing calls once for the devices other than GDI, leaving a subclass only
 * stroke_polyline and draw_text to supply, with styled paths and fills optional. Fonts and pens
 * are records in objects_, handed out as 1-based handles; selecting one replaces current_font_ or
 * current_pen_. Coordinates pass through DeviceMapping. Plain segments are rounded to pixels and
 * given to the PolylineGatherer, while styled segments collect in styled_path_. Both are stroked
 * only when a path breaks, when a fill or text is drawn, or on finish, so lines, fills and text
 * keep their drawing order.
 */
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
    // Clamps before the cast, as a double beyond the int range makes the cast undefined: 5e12
    // becomes 1e9.
    return static_cast<int>(std::max(-1e9, std::min(1e9, position)));
}

}  // namespace

DeviceSurface::DeviceSurface(int default_font_height, double minimum_text_height)
    : minimum_text_height_(minimum_text_height)
{
    // The default font keeps its cell in device units; it and the black default pen become handles
    // 1 and 2.
    default_font_ = add_object(Object{false, 0, static_cast<double>(default_font_height), false, {}});
    default_pen_ = add_object(Object{true, make_colour(0, 0, 0), 0.0, false, {}});
    current_font_ = default_font_;
    current_pen_ = default_pen_;
}

SurfaceObject DeviceSurface::add_object(const Object& object)
{
    objects_.push_back(object);
    // The handle is the size after the push, so it is never null and object_at subtracts 1 to find
    // it.
    return reinterpret_cast<SurfaceObject>(static_cast<std::uintptr_t>(objects_.size()));
}

DeviceSurface::Object& DeviceSurface::object_at(SurfaceObject handle)
{
    // A handle not from this surface, null included, makes at() throw std::out_of_range.
    return objects_.at(reinterpret_cast<std::uintptr_t>(handle) - 1);
}

SurfaceObject DeviceSurface::device_default_font()
{
    return default_font_;
}

SurfaceObject DeviceSurface::select_object(SurfaceObject object)
{
    // Null selects nothing and returns null.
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
    // The text scale is read when the font is made; a later set_chart_text_scale leaves existing
    // fonts as they are.
    return add_object(Object{false, 0, CHART_FONT_CELL * text_scale_, false, {}});
}

int DeviceSurface::text_height()
{
    // Truncated to an int; for the default font this is in device units.
    return static_cast<int>(object_at(current_font_).cell_height);
}

SurfaceObject DeviceSurface::create_solid_pen(Colour colour)
{
    return add_object(Object{true, colour, 0.0, false, {}});
}

SurfaceObject DeviceSurface::create_styled_pen(const LineStyle& style)
{
    return add_object(Object{true, style.colour, 0.0, true, style});
}

void DeviceSurface::fill_polygon(const SurfacePoint* points, int count, const FillStyle& fill)
{
    // Lines drawn before the shape must lie under it.
    finish();
    if (count < 3) {
        return;
    }
    std::vector<DevicePoint> device;
    device.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        device.push_back(DevicePoint{mapping_.x(points[n].x), mapping_.y(points[n].y)});
    }
    fill_device_polygon(device.data(), count, fill);
}

void DeviceSurface::fill_device_polygon(const DevicePoint*, int, const FillStyle&) {}

void DeviceSurface::move_to(int x, int y)
{
    x_ = x;
    y_ = y;
}

void DeviceSurface::line_to(int x, int y)
{
    if (object_at(current_pen_).styled) {
        // Styled lines are gathered in device units, not whole pixels, and
        // a line continues while the pen and the points join.
        const DevicePoint from{mapping_.x(x_), mapping_.y(y_)};
        const DevicePoint to{mapping_.x(x), mapping_.y(y)};
        // The path continues only with the same pen and from the point where it ends; otherwise
        // the pending styled path and the gathered plain lines are stroked first, keeping the
        // drawing order.
        const bool joins = !styled_path_.empty() && styled_pen_ == current_pen_ &&
                           styled_path_.back().x == from.x && styled_path_.back().y == from.y;
        if (!joins) {
            flush_styled_path();
            gatherer_.flush([this](const ChartPoint* points, int count, Colour colour) {
                stroke_polyline(points, count, colour);
            });
            styled_path_.push_back(from);
            styled_pen_ = current_pen_;
        }
        styled_path_.push_back(to);
        x_ = x;
        y_ = y;
        return;
    }
    // A plain segment ends any styled path first.
    flush_styled_path();
    const ChartPoint from{device_pixel(mapping_.x(x_)), device_pixel(mapping_.y(y_))};
    const ChartPoint to{device_pixel(mapping_.x(x)), device_pixel(mapping_.y(y))};
    // A segment that maps onto one pixel is left out.
    if (from.x != to.x || from.y != to.y) {
        gatherer_.add_segment(from, to, object_at(current_pen_).colour,
                              [this](const ChartPoint* points, int count, Colour colour) {
                                  stroke_polyline(points, count, colour);
                              });
    }
    x_ = x;
    y_ = y;
}

void DeviceSurface::flush_styled_path()
{
    if (styled_path_.size() >= 2) {
        LineStyle style = object_at(styled_pen_).style;
        const double scale = mapping_.scale();
        // Width and dashes go from logical to device units: width 5 at a scale of 0.4 becomes 2.
        style.width *= scale;
        for (int k = 0; k < style.dash_count; ++k) {
            style.dashes[k] *= scale;
        }
        stroke_styled_path(styled_path_.data(), static_cast<int>(styled_path_.size()), style);
    }
    styled_path_.clear();
}

void DeviceSurface::stroke_styled_path(const DevicePoint* points, int count, const LineStyle& style)
{
    std::vector<ChartPoint> pixels;
    for (int n = 0; n < count; ++n) {
        // The default rounds to pixels and strokes a one-pixel solid line in the style's colour,
        // leaving out width and dashes.
        pixels.push_back(ChartPoint{device_pixel(points[n].x), device_pixel(points[n].y)});
    }
    stroke_polyline(pixels.data(), count, style.colour);
}

void DeviceSurface::finish()
{
    flush_styled_path();
    gatherer_.flush([this](const ChartPoint* points, int count, Colour colour) {
        stroke_polyline(points, count, colour);
    });
}

void DeviceSurface::text_out(int x, int y, const char* text, int length)
{
    // Text covers the lines drawn before it: they must be on the page first.
    finish();
    // Only the default font's cell is already in device units; chart fonts are scaled by the
    // mapping.
    const double cell = current_font_ == default_font_
                            ? object_at(current_font_).cell_height
                            : object_at(current_font_).cell_height * mapping_.scale();
    // A non-positive cell or empty text draws nothing and is not recorded, though the gathered
    // lines are still stroked.
    if (!(cell > 0) || length <= 0) {
        return;
    }
    const std::string line(text, static_cast<std::size_t>(length));
    texts_.push_back(line);
    draw_text(mapping_.x(x), mapping_.y(y), cell, line);
}
