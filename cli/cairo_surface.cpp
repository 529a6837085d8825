/*
 * Turns the base DeviceSurface's drawing calls into cairo operations on a context whose user units
 * are device pixels. The constructor fixes the font face, a one-unit butt-capped line and
 * em_per_cell_, which draw_text later uses to size text by cell height. Each stroke and fill saves
 * and restores cairo's state around its own antialias, dash, join and width settings, so none of
 * them carries into the next call. draw_text does not save and restore, so its font size and black
 * source stay set afterwards.
 */
#include "cli/cairo_surface.h"

namespace {

// The fixed-pitch face fontconfig resolves (DejaVu Sans Mono with the
// package's dependencies).
const char* const FONT_FACE = "monospace";

void set_source_colour(cairo_t* cr, Colour colour, double opacity = 1.0)
{
    // Red is the low byte, green the next and blue the third, so 0x0000FF gives (1, 0, 0), pure
    // red.
    cairo_set_source_rgba(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          ((colour >> 16) & 0xFF) / 255.0, opacity);
}

}  // namespace

void CairoSurface::trace_path(const DevicePoint* points, int count)
{
    cairo_new_path(cr_);
    for (int n = 0; n < count; ++n) {
        // The first point starts the path and the rest join it; a count of zero leaves an empty
        // path.
        if (n == 0) {
            cairo_move_to(cr_, points[n].x, points[n].y);
        } else {
            cairo_line_to(cr_, points[n].x, points[n].y);
        }
    }
}

CairoSurface::CairoSurface(cairo_t* cr, int default_font_height)
    : DeviceSurface(default_font_height), cr_(cr)
{
    cairo_select_font_face(cr_, FONT_FACE, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    // The cell is ascent plus descent; cairo's size is the em.
    cairo_set_font_size(cr_, 100.0);
    cairo_font_extents_t unit;
    cairo_font_extents(cr_, &unit);
    // This is measured once at size 100: if ascent plus descent came to 125, em_per_cell_ is 0.8,
    // and a 16-pixel cell then draws at size 12.8.
    em_per_cell_ = 100.0 / (unit.ascent + unit.descent);
}

CairoSurface::~CairoSurface()
{
    finish();
}

void CairoSurface::stroke_polyline(const ChartPoint* points, int count, Colour colour)
{
    // Through pixel centres, without antialiasing: crisp one-pixel lines.
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    set_source_colour(cr_, colour);
    cairo_new_path(cr_);
    for (int n = 0; n < count; ++n) {
        // A one-unit line centred on x + 0.5 covers exactly pixel column x instead of half of two
        // columns; at x = 10 it spans 10 to 11.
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

// The study charts' lines: smooth, with round joins, dashed where asked.
void CairoSurface::stroke_styled_path(const DevicePoint* points, int count, const LineStyle& style)
{
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    set_source_colour(cr_, style.colour);
    // A width of zero or less falls back to one unit.
    cairo_set_line_width(cr_, style.width > 0 ? style.width : 1.0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // A dash count of zero draws a solid line.
    cairo_set_dash(cr_, style.dashes, style.dash_count, 0.0);
    trace_path(points, count);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void CairoSurface::fill_device_polygon(const DevicePoint* points, int count, const FillStyle& fill)
{
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    set_source_colour(cr_, fill.colour, fill.opacity);
    trace_path(points, count);
    cairo_close_path(cr_);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CairoSurface::draw_text(double left, double top, double cell, const std::string& text)
{
    cairo_set_font_size(cr_, cell * em_per_cell_);
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    cairo_text_extents_t size;
    cairo_text_extents(cr_, text.c_str(), &size);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    // A white box one advance wide and one cell high hides what lies beneath the text, and the
    // baseline then goes one ascent below the top.
    cairo_rectangle(cr_, left, top, size.x_advance, cell);
    cairo_fill(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, left, top + extents.ascent);
    cairo_show_text(cr_, text.c_str());
    // This drops the current point that show_text leaves, so the next drawing starts a fresh path.
    cairo_new_path(cr_);
}
