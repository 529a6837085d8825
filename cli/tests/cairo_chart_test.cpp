// The chart drawn by cairo into an 800 x 600 picture: the pixels land where
// the isotropic mapping puts them, in the curves' colours, as on GDI.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "chart/chart_drawing.h"
#include "chart/chart_mapping.h"
#include "chart/page.h"
#include "chart/rt_chart.h"
#include "cli/cairo_surface.h"
#include "engine/simulation_run.h"
#include "tests/picture_probe.h"

namespace {

class SegmentBySegment : public CairoSurface {
public:
    using CairoSurface::CairoSurface;
    void line_to(int x, int y) override
    {
        CairoSurface::line_to(x, y);
        finish();
    }
};

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

class Picture {
public:
    Picture()
    {
        image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT);
        cr_ = cairo_create(image_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    ~Picture()
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(image_);
    }

    void draw()
    {
        CairoSurface surface(cr_, 16);
        draw_page(nullptr, surface, 0, 0, WIDTH, HEIGHT);
        surface.finish();
        cairo_surface_flush(image_);
    }

    template <typename Draw>
    void draw_with(Draw draw)
    {
        CairoSurface surface(cr_, 16);
        draw(surface);
        surface.finish();
        cairo_surface_flush(image_);
    }

    // The colour of most pixels in a rectangle.
    Colour most_common(int left, int top, int right, int bottom) const
    {
        std::map<Colour, int> counts;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                ++counts[at(x, y)];
            }
        }
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }

    // Every segment stroked on its own, as the chart asks for it: the
    // gathered surface is flushed after each line.
    void draw_segment_by_segment()
    {
        SegmentBySegment surface(cr_, 16);
        draw_page(nullptr, surface, 0, 0, WIDTH, HEIGHT);
        surface.finish();
        cairo_surface_flush(image_);
    }

    // Pixels that differ from other's; stray counts those that are not even
    // next to a pixel of the same colour in other.
    int pixels_differing_from(const Picture& other, int& stray) const
    {
        int differing = 0;
        stray = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (at(x, y) != other.at(x, y)) {
                    ++differing;
                    stray += !other.colour_near(x, y, at(x, y), 1);
                }
            }
        }
        return differing;
    }

    Colour at(int x, int y) const
    {
        const unsigned char* row =
            cairo_image_surface_get_data(image_) + y * cairo_image_surface_get_stride(image_);
        std::uint32_t pixel = 0;
        std::copy(row + 4 * x, row + 4 * x + 4, reinterpret_cast<unsigned char*>(&pixel));
        return make_colour((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

    bool colour_near(int x, int y, Colour colour, int reach) const
    {
        return ::colour_near(*this, WIDTH, HEIGHT, x, y, colour, reach);
    }

    // Kept in the test's temporary folder for a look when a check fails.
    void save(const char* name) const
    {
        cairo_surface_write_to_png(image_, (testing::TempDir() + name).c_str());
    }

private:
    cairo_surface_t* image_;
    cairo_t* cr_;
};

// The 2400 x 1400 logical window at the scale 1/3 that 800 x 600 gives it,
// its corner (-200, 1200) at the picture's top-left.
int device_x(int x) { return (x + 200) / 3; }
int device_y(int y) { return (1200 - y) / 3; }

class CairoChart : public testing::Test {
protected:
    void SetUp() override
    {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        init_curve_colours();
        SimulationSettings.intervention_mode = MODE_NONE;
        ASSERT_EQ(run_simulation(MODE_NONE, RunOutput{}), RUN_OK);
    }
};

TEST_F(CairoChart, FrameCornersLandWhereTheMappingPutsThem)
{
    Picture picture;
    picture.draw();
    picture.save("cairo-chart-default.png");
    const Colour black = make_colour(0, 0, 0);
    for (const int x : {0, 2000}) {
        for (const int y : {0, 1000}) {
            EXPECT_TRUE(picture.colour_near(device_x(x), device_y(y), black, 1)) << x << "," << y;
        }
    }
    // The frame's left edge is a line, and below the 12:7 picture nothing is drawn.
    for (int y = 80; y < 390; y += 10) {
        EXPECT_TRUE(picture.colour_near(67, y, black, 1)) << y;
    }
    for (int x = 0; x < WIDTH; x += 7) {
        EXPECT_EQ(picture.at(x, 520), make_colour(255, 255, 255)) << x;
    }
}

TEST_F(CairoChart, EveryCurveCarriesItsColour)
{
    SimulationSettings.y_max = 100000;  // all four curves inside the frame
    Picture picture;
    picture.draw();
    picture.save("cairo-chart-full-scale.png");
    compute_chart_scales();
    for (int k = 0; k < 4; ++k) {
        const int best_step = step_farthest_from_other_curves(k, 800);
        const int x = device_x(map_x(best_step * 0.25));
        const int y = device_y(map_y(state_value(ResultTable[best_step], k)));
        EXPECT_TRUE(picture.colour_near(x, y, curve_colours[k], 2))
            << "compartment " << k << " at step " << best_step;
    }
}

// Gathering segments into polylines draws the picture that stroking each
// segment on its own draws: each mode, zoomed in, and with mirrored axes. A
// polyline's joint may fill a corner pixel that two butt-ended segments
// leave open (a few pixels a picture), next to the curve it belongs to; a
// gathering mistake moves thousands.
TEST_F(CairoChart, GatheredPolylinesDrawTheSamePixelsAsSegmentBySegment)
{
    const struct {
        InterventionMode mode;
        double x_min, x_max, y_min, y_max;
    } cases[] = {
        {MODE_NONE, 0, 200, 0, 1000},
        {MODE_ONE_TIME, 0, 200, 0, 100000},
        {MODE_INTERMITTENT, 0, 200, 0, 1000},
        {MODE_NONE, 40, 80, 0, 200},
        {MODE_NONE, 200, 0, 1000, 0},
    };
    for (const auto& c : cases) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        SimulationSettings.intervention_mode = c.mode;
        SimulationSettings.x_min = c.x_min;
        SimulationSettings.x_max = c.x_max;
        SimulationSettings.y_min = c.y_min;
        SimulationSettings.y_max = c.y_max;
        ASSERT_EQ(run_simulation(c.mode, RunOutput{}), RUN_OK);
        Picture gathered, separate;
        gathered.draw();
        separate.draw_segment_by_segment();
        int stray = 0;
        EXPECT_LE(gathered.pixels_differing_from(separate, stray), 24)
            << "mode " << c.mode << ", axes " << c.x_min << ".." << c.x_max << " x " << c.y_min
            << ".." << c.y_max;
        EXPECT_EQ(stray, 0) << "mode " << c.mode;
    }
}

// A shaded area is its colour laid over the white page at its opacity, in
// every channel: an R(t) chart with a reduction in force throughout is
// mostly that blend.
TEST_F(CairoChart, AShadedAreaIsItsColourAtItsOpacity)
{
    RtPicture rt;
    rt.values.assign(9, 0.5);
    rt.flags.assign(9, 1);
    rt.x_max = 2.0;
    rt.y_max = 4.0;
    Picture picture;
    picture.draw_with([&](DrawingSurface& surface) { draw_rt_chart(surface, rt, 0, 0, WIDTH, HEIGHT); });
    picture.save("cairo-shaded.png");
    const auto blend = [](int channel) {
        return static_cast<int>(std::lround(255 + (channel - 255) * REDUCTION_OPACITY));
    };
    const Colour shaded = picture.most_common(WIDTH / 4, HEIGHT / 4, WIDTH * 3 / 4, HEIGHT / 2);
    const int red = REDUCTION_COLOUR & 0xFF, green = (REDUCTION_COLOUR >> 8) & 0xFF,
              blue = (REDUCTION_COLOUR >> 16) & 0xFF;
    EXPECT_NEAR(shaded & 0xFF, blend(red), 1);
    EXPECT_NEAR((shaded >> 8) & 0xFF, blend(green), 1);
    EXPECT_NEAR((shaded >> 16) & 0xFF, blend(blue), 1);
}

}  // namespace
