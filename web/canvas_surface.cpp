#include "web/canvas_surface.h"

#include <emscripten/emscripten.h>

// A one-pixel line through the centres of whole device pixels.
EM_JS(void, canvas_stroke_polyline, (const int* points, int count, int red, int green, int blue), {
    const context = Module.valdoricCanvas;
    context.strokeStyle = `rgb(${red}, ${green}, ${blue})`;
    context.lineWidth = 1;
    context.beginPath();
    const base = points >> 2;
    for (let n = 0; n < count; n++) {
        const x = HEAP32[base + 2 * n] + 0.5;
        const y = HEAP32[base + 2 * n + 1] + 0.5;
        if (n === 0) {
            context.moveTo(x, y);
        } else {
            context.lineTo(x, y);
        }
    }
    context.stroke();
});

// A new path through points in device units (pairs of doubles).
EM_JS(void, canvas_trace_path, (const double* points, int count), {
    const context = Module.valdoricCanvas;
    context.beginPath();
    const base = points >> 3;
    for (let n = 0; n < count; n++) {
        const x = HEAPF64[base + 2 * n], y = HEAPF64[base + 2 * n + 1];
        if (n === 0) {
            context.moveTo(x, y);
        } else {
            context.lineTo(x, y);
        }
    }
});

// A study chart's line along the path: smooth (the canvas draws
// anti-aliased), with round joins, dashed when dash_count is not zero.
EM_JS(void, canvas_stroke_styled, (int red, int green, int blue, double width,
                                   const double* dashes, int dash_count), {
    const context = Module.valdoricCanvas;
    context.save();
    context.strokeStyle = `rgb(${red}, ${green}, ${blue})`;
    context.lineWidth = width > 0 ? width : 1;
    context.lineJoin = "round";
    const pattern = [];
    for (let k = 0; k < dash_count; k++) pattern.push(HEAPF64[(dashes >> 3) + k]);
    context.setLineDash(pattern);
    context.stroke();
    context.restore();
});

// A band's shape: the path closed and filled smooth in a colour that lets
// what is below show.
EM_JS(void, canvas_fill_path, (int red, int green, int blue, double opacity), {
    const context = Module.valdoricCanvas;
    context.save();
    context.fillStyle = `rgba(${red}, ${green}, ${blue}, ${opacity})`;
    context.closePath();
    context.fill();
    context.restore();
});

// Black text on white, hanging from its cell's top-left corner, in the
// fixed-pitch face with its cell (ascent plus descent) cell pixels high. A
// line that would run past the canvas's right edge is drawn narrower to end
// there, at its full height.
EM_JS(void, canvas_draw_text, (double left, double top, double cell, const char* text), {
    const context = Module.valdoricCanvas;
    const line = UTF8ToString(text);
    const size = cell * Module.valdoricEmPerCell;
    // The smallest text of the drawing, for the page's own checks.
    Module.valdoricSmallestText = Math.min(Module.valdoricSmallestText, cell);
    context.font = `${size}px "DejaVu Sans Mono", monospace`;
    context.textBaseline = "alphabetic";
    const room = Math.max(1, context.canvas.width - left - 1);
    const width = Math.min(context.measureText(line).width, room);
    context.fillStyle = "white";
    context.fillRect(left, top, width, cell);
    context.fillStyle = "black";
    context.fillText(line, left, top + size * Module.valdoricAscentPerEm, width);
});

CanvasSurface::CanvasSurface(int default_font_height, double minimum_text_height)
    : DeviceSurface(default_font_height, minimum_text_height)
{
}

CanvasSurface::~CanvasSurface()
{
    finish();
}

void CanvasSurface::stroke_polyline(const ChartPoint* points, int count, Colour colour)
{
    static_assert(sizeof(ChartPoint) == 2 * sizeof(int), "points are read as int pairs");
    canvas_stroke_polyline(&points[0].x, count, colour & 0xFF, (colour >> 8) & 0xFF,
                           (colour >> 16) & 0xFF);
}

void CanvasSurface::stroke_styled_path(const DevicePoint* points, int count,
                                       const LineStyle& style)
{
    static_assert(sizeof(DevicePoint) == 2 * sizeof(double), "points are read as double pairs");
    canvas_trace_path(&points[0].x, count);
    canvas_stroke_styled(style.colour & 0xFF, (style.colour >> 8) & 0xFF,
                         (style.colour >> 16) & 0xFF, style.width, style.dashes, style.dash_count);
}

void CanvasSurface::fill_device_polygon(const DevicePoint* points, int count,
                                        const FillStyle& fill)
{
    static_assert(sizeof(DevicePoint) == 2 * sizeof(double), "points are read as double pairs");
    canvas_trace_path(&points[0].x, count);
    canvas_fill_path(fill.colour & 0xFF, (fill.colour >> 8) & 0xFF, (fill.colour >> 16) & 0xFF,
                     fill.opacity);
}

void CanvasSurface::draw_text(double left, double top, double cell, const std::string& text)
{
    canvas_draw_text(left, top, cell, text.c_str());
}
