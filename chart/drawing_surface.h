// The drawing operations the page relies on, with GDI's coordinate and text
// semantics. The Windows program implements them on a device context (screen
// or printer); the tests implement them by recording every call.
#pragma once

#include <cstdint>

// A colour as a Windows COLORREF: red in the low byte, then green, then blue.
using Colour = std::uint32_t;

constexpr Colour make_colour(int red, int green, int blue)
{
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) |
           (static_cast<Colour>(blue) << 16);
}

// A line of the study charts: its colour, width and dashes in logical
// units (dash_count lengths, on and off in turn; none for a solid line).
struct LineStyle {
    Colour colour;
    double width;
    int dash_count;
    double dashes[4];
};

// A filled shape of the study charts: its colour and how much of it covers
// what lies below (0 none, 1 all).
struct FillStyle {
    Colour colour;
    double opacity;
};

// A point in logical units.
struct SurfacePoint {
    int x;
    int y;
};

// A font or pen of the surface.
using SurfaceObject = void*;

// Opaque window handle: the drawing entries take the window but never use it.
using WindowHandle = void*;

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // The stock device default font.
    virtual SurfaceObject device_default_font() = 0;
    // Selects a font or pen; returns the one of that kind it replaces.
    virtual SurfaceObject select_object(SurfaceObject object) = 0;
    virtual void delete_object(SurfaceObject object) = 0;

    // MM_ISOTROPIC: one logical unit has the same length on both axes.
    virtual void set_isotropic_mapping() = 0;
    virtual void set_window_extent(int width, int height) = 0;
    // The isotropic mode shrinks one extent so the whole window fits.
    virtual void set_viewport_extent(int width, int height) = 0;
    // This logical point lies at the viewport origin (the top-left corner).
    virtual void set_window_origin(int x, int y) = 0;

    // Fixed-pitch modern font with a cell 30 logical units high (times the
    // chart's text scale).
    virtual SurfaceObject create_chart_font() = 0;

    // The smallest text the device shows readably, in device units (0: no
    // such limit). A chart on it makes its text at least that tall, and
    // room for it around the frame.
    virtual double minimum_text_height() { return 0.0; }
    // How many times 30 units the chart's fonts are from now on, and that
    // scale (1 unless a minimum text height asks for more).
    virtual void set_chart_text_scale(double scale) { (void)scale; }
    virtual double chart_text_scale() { return 1.0; }
    // tmHeight of the current font, in current logical units.
    virtual int text_height() = 0;
    // A solid pen one device pixel wide.
    virtual SurfaceObject create_solid_pen(Colour colour) = 0;
    // A pen of the study charts, drawn smooth (anti-aliased) where the
    // device can; a surface without styles draws it as a solid pen.
    virtual SurfaceObject create_styled_pen(const LineStyle& style)
    {
        return create_solid_pen(style.colour);
    }

    // Fills the polygon through the points, without an outline, over what
    // is drawn before it. A surface without fills draws nothing.
    virtual void fill_polygon(const SurfacePoint* points, int count, const FillStyle& fill)
    {
        (void)points;
        (void)count;
        (void)fill;
    }

    virtual void move_to(int x, int y) = 0;
    // Draws with the current pen and moves the current position.
    virtual void line_to(int x, int y) = 0;
    // Black text on an opaque white background; (x, y) is the top-left
    // corner of the text cell. The current position does not move.
    virtual void text_out(int x, int y, const char* text, int length) = 0;
};
