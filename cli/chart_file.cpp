#include "cli/chart_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "chart/page.h"
#include "cli/cairo_surface.h"
#include "cli/output_file.h"

namespace {

// The device default font's cell: 16 pixels on a screen, 12 points on paper.
constexpr int SCREEN_DEFAULT_FONT = 16;
constexpr int PRINTER_DPI = 300;
constexpr int PRINTER_DEFAULT_FONT = PRINTER_DPI / 6;
constexpr double A4_WIDTH_POINTS = 595.28;
constexpr double A4_HEIGHT_POINTS = 841.89;

void draw_white_page(cairo_t* cr, double width, double height)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
}

std::vector<std::string> draw_into(cairo_t* cr, const PictureDrawer& draw, int default_font,
                                   int left, int top, int right, int bottom)
{
    CairoSurface surface(cr, default_font);
    draw(surface, left, top, right, bottom);
    surface.finish();
    return surface.drawn_texts();
}

std::string xml_escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// cairo writes text into an SVG as glyph outlines only; a title and a
// description with the page's texts let viewers, search and screen readers
// find the words.
bool add_svg_text(const std::string& path, const std::vector<std::string>& texts)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::string svg;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        svg.append(buffer, n);
    }
    std::fclose(file);
    const std::string::size_type open = svg.find("<svg");
    const std::string::size_type end = open == std::string::npos ? open : svg.find('>', open);
    if (end == std::string::npos) {
        return false;
    }
    std::string metadata = "\n<title>" + xml_escaped(texts.empty() ? "Valdoric" : texts[0]) +
                           "</title>\n<desc>";
    for (std::size_t n = 0; n < texts.size(); ++n) {
        metadata += (n > 0 ? "\n" : "") + xml_escaped(texts[n]);
    }
    metadata += "</desc>";
    svg.insert(end + 1, metadata);
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    return std::fclose(file) == 0 && written;
}

// A write error is told by the system's reason when there is one.
void check(cairo_status_t status, int write_errno, const OutputFile& output)
{
    if (status == CAIRO_STATUS_WRITE_ERROR && write_errno != 0) {
        output_failed(output.what(), output.target(), std::strerror(write_errno));
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        output_failed(output.what(), output.target(), cairo_status_to_string(status));
    }
}

// cairo's own PNG writer filters every row and compresses hard, which took
// half of a whole run with a chart. A chart is mostly white: no filter and
// the fastest compression keep the file small and the writing quick.
// libpng's own messages are not for the user: a failure is told once, with
// the file's name and the system's reason.
void png_failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

// The system's reason of a failed write is left in errno.
cairo_status_t write_png(cairo_surface_t* image, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return CAIRO_STATUS_WRITE_ERROR;
    }
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // cairo's RGB24 pixel is a native 32-bit word 0x00RRGGBB: in memory on
    // a little-endian machine B, G, R and an unused byte.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    cairo_surface_flush(image);
    unsigned char* row = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y, row += stride) {
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

void write_chart_file(OutputFile& output, ChartFormat format, int width, int height)
{
    write_picture_file(output, format, width, height,
                       [](DrawingSurface& surface, int left, int top, int right, int bottom) {
                           draw_page(nullptr, surface, left, top, right, bottom);
                       });
}

void write_picture_file(OutputFile& output, ChartFormat format, int width, int height,
                        const PictureDrawer& draw)
{
    cairo_surface_t* target = nullptr;
    switch (format) {
    case ChartFormat::png:
        target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        break;
    case ChartFormat::svg:
        target = cairo_svg_surface_create(output.path().c_str(), width, height);
        cairo_svg_surface_set_document_unit(target, CAIRO_SVG_UNIT_PX);
        break;
    case ChartFormat::pdf:
        target = cairo_pdf_surface_create(output.path().c_str(), A4_WIDTH_POINTS,
                                          A4_HEIGHT_POINTS);
        break;
    }
    cairo_t* cr = cairo_create(target);
    std::vector<std::string> texts;
    if (format == ChartFormat::pdf) {
        draw_white_page(cr, A4_WIDTH_POINTS, A4_HEIGHT_POINTS);
        // Printer dots: the page rectangle the print job uses.
        cairo_scale(cr, 72.0 / PRINTER_DPI, 72.0 / PRINTER_DPI);
        const PageRectangle page = printed_page_rectangle(PRINTER_DPI, PRINTER_DPI);
        texts = draw_into(cr, draw, PRINTER_DEFAULT_FONT, page.left, page.top, page.right, page.bottom);
    } else {
        draw_white_page(cr, width, height);
        texts = draw_into(cr, draw, SCREEN_DEFAULT_FONT, 0, 0, width, height);
    }
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_status_t written = CAIRO_STATUS_SUCCESS;
    errno = 0;
    if (format == ChartFormat::png) {
        written = write_png(target, output.path());
    } else {
        cairo_surface_finish(target);
        written = cairo_surface_status(target);
    }
    const int write_errno = errno;
    cairo_surface_destroy(target);
    check(drawn, 0, output);
    check(written, write_errno, output);
    if (format == ChartFormat::svg && !add_svg_text(output.path(), texts)) {
        output_failed(output.what(), output.target(), "the texts could not be added");
    }
    output.commit();
}
