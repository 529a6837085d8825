// The chart drawn by GDI into a memory bitmap, under Wine: the pixels must
// land where the isotropic mapping puts them, in the curves' colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/gdi_surface.h"
#include "app/tests/direct_gdi_surface.h"
#include "chart/chart_drawing.h"
#include "chart/chart_mapping.h"
#include "chart/page.h"
#include "engine/simulation_run.h"
#include "tests/picture_probe.h"
#include "tests/png_file.h"
#include "tests/scratch_folder.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// An 800 x 600 top-down 32-bit bitmap selected into a memory context.
class Bitmap {
public:
    Bitmap()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = WIDTH;
        // A negative height makes the rows top-down, so bits_[y * WIDTH + x] is row y counted from
        // the top.
        info.bmiHeader.biHeight = -HEIGHT;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                                   nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, WIDTH, HEIGHT};
        // Starting white lets the tests treat any non-white pixel as ink.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Bitmap()
    {
        // The DIB is taken back out of the context first, because GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    HDC dc() const { return dc_; }

    // The pixel as a COLORREF.
    Colour at(int x, int y) const
    {
        // GDI may batch drawing calls; flushing makes them reach the DIB memory before it is read.
        GdiFlush();
        const std::uint32_t bgr = bits_[y * WIDTH + x];
        // Each 32-bit pixel is 0x00RRGGBB; for example, 0x00FF8000 gives make_colour(255, 128, 0).
        return make_colour((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }

    bool colour_near(int x, int y, Colour colour, int reach) const
    {
        return ::colour_near(*this, WIDTH, HEIGHT, x, y, colour, reach);
    }

    void save_png(const std::string& name) const
    {
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const Colour c = at(x, y);
                // A COLORREF keeps red in its low byte, so the bytes go out as red, green, blue.
                rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c & 0xFF),
                                       static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                       static_cast<std::uint8_t>((c >> 16) & 0xFF)});
            }
        }
        write_png(name, WIDTH, HEIGHT, rgb);
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    std::uint32_t* bits_ = nullptr;
};

// Device pixel of a logical point at the scale 1/3 that an 800 x 600 area
// gives the 2400 x 1400 logical window with its corner at (-200, 1200).
POINT device_point(int x, int y)
{
    // For example, the frame corner (2000, 0) lands at ((2000 + 200) / 3, 1200 / 3) = (733, 400),
    // and (0, 1000) lands at (66, 66); integer division truncates.
    return POINT{(x + 200) / 3, (1200 - y) / 3};
}

class GdiChart : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the default settings and colours, because earlier tests change
        // these globals.
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        init_curve_colours();
        ScratchFolder folder;
        SimulationSettings.intervention_mode = MODE_NONE;
        ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    }

    void draw(Bitmap& bitmap)
    {
        GdiSurface surface(bitmap.dc());
        // A null window is passed, and the page fills the whole 800 x 600 area.
        draw_page(nullptr, surface, 0, 0, WIDTH, HEIGHT);
        surface.finish();
    }
};

TEST_F(GdiChart, FrameCornersLandWhereTheMappingPutsThem)
{
    Bitmap bitmap;
    draw(bitmap);
    bitmap.save_png("gdi-chart-default.png");
    const Colour black = make_colour(0, 0, 0);
    // A reach of 1 allows for the mapping's rounding; for example, the left edge at x = 200 / 3 =
    // 66.67 is probed at 67.
    for (POINT corner : {device_point(0, 0), device_point(2000, 0), device_point(0, 1000),
                         device_point(2000, 1000)}) {
        EXPECT_TRUE(bitmap.colour_near(corner.x, corner.y, black, 1))
            << corner.x << "," << corner.y;
    }
    // Outside the 12:7 picture (800 x 467) nothing is drawn.
    for (int x = 0; x < WIDTH; x += 7) {
        // Rows from 467 down stay white; row 520 is sampled every 7 pixels.
        EXPECT_EQ(bitmap.at(x, 520), make_colour(255, 255, 255)) << x;
    }
    // The frame's left edge is a line, not just a corner.
    for (int y = 80; y < 390; y += 10) {
        EXPECT_TRUE(bitmap.colour_near(67, y, black, 1)) << y;
    }
}

TEST_F(GdiChart, EveryCurveCarriesItsColour)
{
    SimulationSettings.y_max = 100000;  // all four curves inside the frame
    Bitmap bitmap;
    draw(bitmap);
    bitmap.save_png("gdi-chart-full-scale.png");
    // The scales are computed here so that map_x and map_y match the ones the drawing used.
    compute_chart_scales();
    for (int k = 0; k < 4; ++k) {
        // This is the step where curve k lies farthest from the others, so the pixel probed there
        // is not covered by another curve's colour.
        const int best_step = step_farthest_from_other_curves(k, 800);
        // best_step * 0.25 is the step's time on the x axis, at 0.25 per step.
        const POINT p = device_point(map_x(best_step * 0.25),
                                     map_y(state_value(ResultTable[best_step], k)));
        // A reach of 2 allows for the curve passing a pixel or two from the mapped point.
        EXPECT_TRUE(bitmap.colour_near(p.x, p.y, curve_colours[k], 2))
            << "compartment " << k << " at step " << best_step;
    }
}

TEST_F(GdiChart, TitleBlockInTheContextsOwnFont)
{
    // In this mode the test expects three text rows in the upper left, below a blank band six text
    // heights tall.
    SimulationSettings.intervention_mode = MODE_NOT_RUN;
    Bitmap bitmap;
    draw(bitmap);
    bitmap.save_png("gdi-title-block.png");
    TEXTMETRICA metrics{};
    GetTextMetricsA(bitmap.dc(), &metrics);
    // h is the height of the context's own font, the unit in which the text rows are measured.
    const int h = metrics.tmHeight;
    // Some ink in each of the three text rows, none above the first.
    for (int line = 0; line < 3; ++line) {
        bool ink = false;
        // Line n is sought from (6 + 3n)h to (7 + 3n)h, with x from 3h across 300 pixels; for
        // example, h = 16 gives rows 96 to 111, 144 to 159 and 192 to 207.
        for (int y = (6 + 3 * line) * h; y < (7 + 3 * line) * h && !ink; ++y) {
            for (int x = 3 * h; x < 3 * h + 300 && !ink; ++x) {
                ink = bitmap.at(x, y) != make_colour(255, 255, 255);
            }
        }
        EXPECT_TRUE(ink) << "line " << line;
    }
    // ASSERT stops at the first inked pixel instead of reporting once per column.
    for (int y = 0; y < 6 * h; ++y) {
        for (int x = 0; x < WIDTH; x += 3) {
            ASSERT_EQ(bitmap.at(x, y), make_colour(255, 255, 255)) << x << "," << y;
        }
    }
}

// The surface gathers segments into Polyline calls, serves pens from one
// per colour and leaves out segments that stay on a point: the picture must
// be the one that drawing every segment on its own gives, pixel for pixel.
struct SamePictureCase {
    const char* name;
    InterventionMode mode;
    int steps;
    double x_min, x_max, y_min, y_max;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const SamePictureCase& c, std::ostream* out)
{
    *out << c.name;
}

class GatheredDrawing : public testing::TestWithParam<SamePictureCase> {};

TEST_P(GatheredDrawing, GivesThePixelsOfSegmentBySegment)
{
    const SamePictureCase& c = GetParam();
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    init_curve_colours();
    SimulationSettings.step_count = c.steps;
    SimulationSettings.intervention_mode = c.mode;
    {
        ScratchFolder folder;
        ASSERT_EQ(run_simulation(c.mode), RUN_OK);
    }
    SimulationSettings.x_min = c.x_min;
    SimulationSettings.x_max = c.x_max;
    SimulationSettings.y_min = c.y_min;
    SimulationSettings.y_max = c.y_max;

    Bitmap gathered;
    {
        GdiSurface surface(gathered.dc());
        draw_page(nullptr, surface, 0, 0, WIDTH, HEIGHT);
        surface.finish();
    }
    Bitmap direct;
    {
        // The direct surface draws as it goes, so it needs no finish.
        DirectGdiSurface surface(direct.dc());
        draw_page(nullptr, surface, 0, 0, WIDTH, HEIGHT);
    }
    int differing = 0;
    int curve_pixels = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            differing += gathered.at(x, y) != direct.at(x, y);
            const Colour c0 = direct.at(x, y);
            // Pixels that are neither white nor black are curve ink; without enough of them, a
            // case could match by drawing nothing.
            curve_pixels += c0 != make_colour(255, 255, 255) && c0 != make_colour(0, 0, 0);
        }
    }
    // PNGs are written only for a failing case, so the two pictures can be compared.
    if (differing != 0) {
        gathered.save_png(std::string("gathered-") + c.name + ".png");
        direct.save_png(std::string("direct-") + c.name + ".png");
    }
    EXPECT_EQ(differing, 0) << c.name;
    EXPECT_GT(curve_pixels, 50) << c.name << ": the case draws hardly any curve";
}

// The cases cover every intervention mode, the 40000-step maximum, a zoom into part of the range,
// and axes whose minimum exceeds their maximum, which mirrors the picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatheredDrawing,
    testing::Values(
        SamePictureCase{"defaults_no_intervention", MODE_NONE, 800, 0, 200, 0, 1000},
        SamePictureCase{"defaults_one_time", MODE_ONE_TIME, 800, 0, 200, 0, 1000},
        SamePictureCase{"defaults_intermittent", MODE_INTERMITTENT, 800, 0, 200, 0, 1000},
        SamePictureCase{"steps_40000_over_10000_days", MODE_NONE, 40000, 0, 10000, 0, 100000},
        SamePictureCase{"zoomed_in", MODE_INTERMITTENT, 800, 60, 140, 100, 400},
        SamePictureCase{"mirrored_axes", MODE_ONE_TIME, 800, 200, 0, 20000, -500}),
    [](const testing::TestParamInfo<SamePictureCase>& info) { return std::string(info.param.name); });

}  // namespace
