/*
 * Turns each drawing call into a string in calls, and keeps lines, texts, fills and styled pens in
 * their own lists for tests to compare. Created pens and fonts get handles 1, 2, 3 counting
 * objects_, while the context's own pen and font and the stock font use fixed large handles. From
 * the handle alone, select_object and line_to can then tell these apart and find a pen's colour.
 */
#include "chart/tests/recording_surface.h"

#include <cstdint>

namespace {

std::uintptr_t index_of(SurfaceObject object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

// Handles of the objects a fresh context has selected, and of the stock font.
SurfaceObject handle(std::uintptr_t n)
{
    return reinterpret_cast<SurfaceObject>(n);
}
// A created object's handle can equal one of these only after a million creations.
const SurfaceObject STOCK_DEVICE_FONT = handle(1000000);
const SurfaceObject CONTEXT_PEN = handle(2000000);
const SurfaceObject CONTEXT_FONT = handle(3000000);

}  // namespace

RecordingSurface::RecordingSurface(int text_height)
    : current_pen_(CONTEXT_PEN), current_font_(CONTEXT_FONT), text_height_(text_height)
{
}

SurfaceObject RecordingSurface::add_object(bool is_pen, Colour colour)
{
    objects_.push_back(Object{is_pen, colour});
    return reinterpret_cast<SurfaceObject>(static_cast<std::uintptr_t>(objects_.size()));
}

SurfaceObject RecordingSurface::device_default_font()
{
    return STOCK_DEVICE_FONT;
}

SurfaceObject RecordingSurface::select_object(SurfaceObject object)
{
    const std::uintptr_t n = index_of(object);
    // Only the context's pen and created pens count as pens; every other handle, the stock and
    // context fonts included, is recorded and swapped as a font.
    const bool is_pen =
        object == CONTEXT_PEN || (n >= 1 && n <= objects_.size() && objects_[n - 1].is_pen);
    calls.push_back(is_pen ? "select pen" : "select font");
    SurfaceObject& slot = is_pen ? current_pen_ : current_font_;
    SurfaceObject previous = slot;
    slot = object;
    // Returns what the slot held before, so the caller can select it back.
    return previous;
}

void RecordingSurface::delete_object(SurfaceObject object)
{
    calls.push_back("delete");
    // The entry stays in objects_, so later handles keep their indices; only the flag and the
    // count record the deletion.
    if (object == current_pen_ || object == current_font_) {
        deleted_while_selected = true;
    }
    ++objects_deleted;
}

void RecordingSurface::set_isotropic_mapping()
{
    calls.push_back("isotropic");
}

void RecordingSurface::set_window_extent(int width, int height)
{
    calls.push_back("window_extent " + std::to_string(width) + " " + std::to_string(height));
}

void RecordingSurface::set_viewport_extent(int width, int height)
{
    calls.push_back("viewport_extent " + std::to_string(width) + " " + std::to_string(height));
}

void RecordingSurface::set_window_origin(int x, int y)
{
    calls.push_back("window_origin " + std::to_string(x) + " " + std::to_string(y));
}

SurfaceObject RecordingSurface::create_chart_font()
{
    calls.push_back("create font");
    return add_object(false, 0);
}

SurfaceObject RecordingSurface::create_solid_pen(Colour colour)
{
    calls.push_back("create pen " + std::to_string(colour));
    return add_object(true, colour);
}

SurfaceObject RecordingSurface::create_styled_pen(const LineStyle& style)
{
    calls.push_back("create styled pen " + std::to_string(style.colour) + " dashes " +
                    std::to_string(style.dash_count));
    styles.push_back(style);
    return add_object(true, style.colour);
}

void RecordingSurface::fill_polygon(const SurfacePoint* points, int count, const FillStyle& fill)
{
    calls.push_back("fill " + std::to_string(count));
    fills.push_back(Fill{std::vector<SurfacePoint>(points, points + count), fill});
}

void RecordingSurface::move_to(int x, int y)
{
    // Only moves the position; no call is recorded, so a move shows up as the start of the next
    // line.
    x_ = x;
    y_ = y;
}

void RecordingSurface::line_to(int x, int y)
{
    const std::uintptr_t n = index_of(current_pen_);
    // Lines under the context's own pen take DEFAULT_PEN, kept apart from every real colour.
    const Colour colour = n >= 1 && n <= objects_.size() ? objects_[n - 1].colour : DEFAULT_PEN;
    segments.push_back(RecordedSegment{x_, y_, x, y, colour});
    calls.push_back("line " + std::to_string(x_) + " " + std::to_string(y_) + " " +
                    std::to_string(x) + " " + std::to_string(y));
    // The end becomes the next start, so successive line_to calls chain into a polyline.
    x_ = x;
    y_ = y;
}

void RecordingSurface::text_out(int x, int y, const char* text, int length)
{
    // The length bounds the copy, so the text needs no terminating null.
    texts.push_back(RecordedText{x, y, std::string(text, static_cast<std::size_t>(length))});
    calls.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " +
                    texts.back().text);
}

std::vector<RecordedSegment> RecordingSurface::segments_in(Colour colour) const
{
    std::vector<RecordedSegment> found;
    for (const RecordedSegment& segment : segments) {
        if (segment.colour == colour) {
            found.push_back(segment);
        }
    }
    return found;
}
