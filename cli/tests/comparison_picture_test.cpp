// The comparison chart drawn by cairo: each curve shows its own colour where
// the mapping puts it, the first solid and the others dashed, the baseline
// grey with gaps, and the legend names every run.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chart/chart_mapping.h"
#include "cli/cairo_surface.h"
#include "cli/tests/cairo_pixels.h"
#include "scenario/scenario_file.h"
#include "studies/comparison.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// Anti-aliased: a pixel near (x, y) close to the colour.
bool colour_near(cairo_surface_t* image, int x, int y, Colour colour)
{
    // Picks out one 8-bit channel of a Colour; the shifts 0, 8 and 16 cover its three low bytes.
    const auto channel = [](Colour c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    // Searches a 5 by 5 square around (x, y), because anti-aliasing spreads a line over its
    // neighbours and the device coordinates are rounded down.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= WIDTH || py >= HEIGHT) {
                continue;
            }
            const Colour found = pixel(image, px, py);
            bool close = true;
            // Every channel must be within 48, so a found 200 matches a wanted 160, but 100 does
            // not.
            for (int shift : {0, 8, 16}) {
                close = close && std::abs(channel(found, shift) - channel(colour, shift)) <= 48;
            }
            if (close) {
                return true;
            }
        }
    }
    return false;
}

TEST(ComparisonPicture, EachCurveInItsColourAndDashesTheBaselineGrey)
{
    ComparisonRequest request;
    for (const auto& [name, text] :
         {std::pair<const char*, const char*>{"No intervention", "t_max = 300\n"},
          {"60% cut", "t_max = 300\n[[one_time]]\nreduction = 0.6\nfrom = 30\nto = 90\n"},
          {"Early and long", "t_max = 300\n[[one_time]]\nreduction = 0.4\nfrom = 10\nto = 200\n"}}) {
        request.scenarios.push_back(NamedScenario{name, read_scenario(text, "s.toml")});
    }
    request.baseline = BaselineKind::scenario;
    request.baseline_scenario = NamedScenario{"R_0 of 3", read_scenario("r0 = 3\nt_max = 300\n", "b.toml")};
    const Comparison comparison = run_comparison(request);
    const ComparisonPicture picture = comparison_picture(comparison, 2);

    // The image is painted white first, so pixels no curve covers are far from every curve colour.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    std::vector<std::string> texts;
    {
        // The inner scope ends the CairoSurface before cairo_surface_flush, so all its drawing is
        // done before pixels are read.
        CairoSurface surface(cr, 16);
        draw_comparison_chart(surface, picture, 0, 0, WIDTH, HEIGHT);
        surface.finish();
        texts = surface.drawn_texts();
    }
    cairo_surface_flush(image);
    // The PNG is written only for looking at; nothing here reads it back.
    cairo_surface_write_to_png(image, (testing::TempDir() + "comparison-chart.png").c_str());

    // The mapping of the draw, to predict where each curve lies.
    const SimulationSettingsRecord saved = SimulationSettings;
    // The draw's axes and scales are set in the global SimulationSettings, which is saved above
    // and restored at the end.
    comparison_axes(picture, SimulationSettings.x_min, SimulationSettings.x_max,
                    SimulationSettings.y_min, SimulationSettings.y_max);
    EXPECT_EQ(SimulationSettings.y_max, 20000.0) << "the largest peak, rounded up";
    compute_chart_scales();
    // Logical to device pixels: logical x 1000 gives (1000 + 200) / 3 = 400, the middle of the
    // 800-wide image; logical y 600 gives (1200 - 600) / 3 = 200.
    const auto device_x = [](int x) { return (x + 200) / 3; };
    const auto device_y = [](int y) { return (1200 - y) / 3; };

    for (std::size_t k = 0; k < picture.curves.size(); ++k) {
        const ComparedCurve& curve = picture.curves[k];
        // The non-baseline curve at index k takes comparison style k - 1, so the curve at index 1
        // gets style 0, the solid one.
        const Colour colour = curve.baseline ? baseline_line().colour
                                             : comparison_line(static_cast<int>(k) - 1).colour;
        int samples = 0, hits = 0;
        // Every other step is tried, from step 2 to two steps before the end, so the ends of the
        // curves are not sampled.
        for (std::size_t j = 2; j + 2 < curve.values.size(); j += 2) {
            const int y = map_y(curve.values[j]);
            // A step counts only if its y lies within 20 to 980 and is more than 45 logical units
            // (15 device pixels) from every other curve there, so a hit cannot be another curve's
            // colour.
            bool apart = y > 20 && y < 980;
            for (const ComparedCurve& other : picture.curves) {
                apart = apart && (&other == &curve || std::abs(map_y(other.values[j]) - y) > 45);
            }
            if (!apart) {
                continue;
            }
            ++samples;
            hits += colour_near(image, device_x(map_x(static_cast<double>(j) * curve.time_step)),
                                device_y(y), colour);
        }
        ASSERT_GT(samples, 20) << curve.name;
        const double share = static_cast<double>(hits) / samples;
        // A dashed curve misses in its gaps, so its share of hits lies between 0.2 and 0.95; the
        // curve at index 1 must hit at more than 95% of its steps.
        if (curve.baseline || k > 1) {
            EXPECT_GT(share, 0.2) << curve.name << " shows its colour";
            EXPECT_LT(share, 0.95) << curve.name << " is dashed";
        } else {
            EXPECT_GT(share, 0.95) << curve.name << " is solid in its colour";
        }
    }
    // The names are looked for among the texts CairoSurface reports it drew.
    for (const ComparedCurve& curve : picture.curves) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), curve.name), texts.end())
            << "the legend names " << curve.name;
    }
    SimulationSettings = saved;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

}  // namespace
