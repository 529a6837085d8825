// valdoric-cli band as a user runs it, and the band chart drawn by cairo:
// the shaded bands lie where the percentiles put them, the threads change
// no figure, and what cannot be a band is refused with nothing written.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chart/chart_mapping.h"
#include "cli/cairo_surface.h"
#include "cli/tests/cairo_pixels.h"
#include "cli/tests/cli_runner.h"
#include "scenario/scenario_file.h"
#include "studies/band.h"
#include "tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

int channel(Colour c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

// The colour over white of a fill of colour at opacity.
Colour over_white(Colour colour, double opacity)
{
    const auto mix = [&](int shift) {
        return static_cast<int>(255 + (channel(colour, shift) - 255) * opacity + 0.5);
    };
    return make_colour(mix(0), mix(8), mix(16));
}

bool close_to(Colour a, Colour b)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(channel(a, shift) - channel(b, shift)) > 6) {
            return false;
        }
    }
    return true;
}

TEST(BandPicture, TheShadedBandsLieBetweenTheirPercentiles)
{
    BandRequest request;
    request.base = read_scenario("", "base.toml");
    add_band_range(request, "r0=1.8:3.2", "--range");
    request.design = BandDesign::sobol;
    request.count = 256;
    const Band band = run_band(request);
    const BandPicture picture = band_picture(band, 2);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        CairoSurface surface(cr, 16);
        draw_band_chart(surface, picture, 0, 0, WIDTH, HEIGHT);
    }
    cairo_surface_flush(image);
    cairo_surface_write_to_png(image, (testing::TempDir() + "band-chart.png").c_str());

    // The draw's mapping, to predict where each figure lies.
    const SimulationSettingsRecord saved = SimulationSettings;
    band_axes(picture, SimulationSettings.x_min, SimulationSettings.x_max,
              SimulationSettings.y_min, SimulationSettings.y_max);
    compute_chart_scales();
    const auto device_x = [](int x) { return (x + 200) / 3; };
    const auto device_y = [](int y) { return (1200 - y) / 3; };
    const Colour red = make_colour(255, 0, 0);
    const Colour outer = over_white(red, OUTER_BAND_OPACITY);
    const Colour both =
        over_white(red, 1.0 - (1.0 - OUTER_BAND_OPACITY) * (1.0 - INNER_BAND_OPACITY));
    int checked = 0;
    for (const double day : {61.5, 73.25, 92.5, 117.75, 131.5}) {
        const std::size_t j = static_cast<std::size_t>(day / 0.25);
        const BandFigures& f = picture.lines[j];
        const int x = device_x(map_x(day));
        const auto y_of = [&](double v) { return device_y(map_y(v)); };
        // Pixels well inside each part (a steep edge crosses several pixels
        // in one column), away from the median, the central run and the
        // grid's lines.
        const auto clear = [&](int y) {
            bool on_grid = false;
            for (int k = 0; k <= 5; ++k) {
                on_grid = on_grid || std::abs(y - device_y(200 * k)) <= 1;
            }
            return !on_grid && std::abs(y - y_of(f[BAND_MEDIAN])) > 4 &&
                   std::abs(y - y_of(picture.central[j])) > 4;
        };
        const auto margin = [&](int k) {
            return 3 + std::abs(y_of(picture.lines[j + 2][k]) - y_of(picture.lines[j - 2][k]));
        };
        const struct {
            int from, to;
            Colour colour;
        } parts[] = {{BAND_P5, BAND_P25, outer}, {BAND_P25, BAND_P75, both},
                     {BAND_P75, BAND_P95, outer}};
        for (const auto& part : parts) {
            for (int y = y_of(f[part.to]) + margin(part.to);
                 y <= y_of(f[part.from]) - margin(part.from); ++y) {
                if (clear(y)) {
                    EXPECT_TRUE(close_to(pixel(image, x, y), part.colour))
                        << "day " << day << " y " << y << " colour " << std::hex
                        << pixel(image, x, y);
                    ++checked;
                }
            }
        }
        // Above the band the chart is white.
        const int above = y_of(f[BAND_P95]) - margin(BAND_P95) - 1;
        if (above > device_y(SimulationSettings.y_max) && clear(above)) {
            EXPECT_EQ(pixel(image, x, above), make_colour(255, 255, 255)) << day;
        }
    }
    EXPECT_GT(checked, 100);
    SimulationSettings = saved;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

class BandCommand : public testing::Test {
protected:
    ScratchFolder folder_;
};

TEST_F(BandCommand, ThreadsChangeNoFigureAndTheOutputsAgree)
{
    const std::string band = "band --range r0=2:3 --range latent=4:6 --samples 300 --t-max 150";
    ASSERT_EQ(cli(band + " --threads 1 --csv one.csv").status, 0);
    const Outcome two = cli(band + " --threads 2 --csv two.csv --chart band.svg --json");
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(read_file_bytes("one.csv"), read_file_bytes("two.csv"));
    const std::vector<std::string> rows = lines_of(read_file_bytes("one.csv"));
    ASSERT_EQ(rows.size(), 1u + 601u);
    EXPECT_EQ(rows[0].rfind("index,t,S_min,S_p5,S_p25,S_median,S_p75,S_p95,S_max,E_min,", 0), 0u);
    // The JSON's line 200 of I is the CSV's.
    const std::vector<std::string> row = split(rows[201], ',');
    const std::string json = two.out;
    const std::string::size_type at = json.find("{\"t\": 50,");
    ASSERT_NE(at, std::string::npos) << json.substr(0, 400);
    const auto figures = json_figures(json.substr(at, json.find('}', at) - at + 1));
    EXPECT_EQ(figures.at("min"), row[2 + 2 * 7]);
    EXPECT_EQ(figures.at("median"), row[2 + 2 * 7 + 3]);
    EXPECT_EQ(figures.at("max"), row[2 + 2 * 7 + 6]);
    EXPECT_NE(read_file_bytes("band.svg").find("central run"), std::string::npos);
}

// --compartment rt gives R(t)'s band whether or not a population or start
// date is set: at day 0 the central run's R(t) is R_0 S(0) / 100000.
TEST_F(BandCommand, TheBandOfRtIsAskedForByItsCompartment)
{
    const Outcome rt = cli("band --range r0=2:3 --points 2 --t-max 10 --compartment rt --json");
    ASSERT_EQ(rt.status, 0) << rt.err;
    EXPECT_NE(rt.out.find("\"compartment\": \"rt\""), std::string::npos);
    const std::string::size_type at = rt.out.find("{\"t\": 0,");
    ASSERT_NE(at, std::string::npos) << rt.out.substr(0, 400);
    const auto figures = json_figures(rt.out.substr(at, rt.out.find('}', at) - at + 1));
    EXPECT_EQ(figures.at("central"), "2.499975");  // 2.5 x 99999 / 100000
    EXPECT_EQ(figures.at("max"), "2.99997");
    // The first compartment by its letter too: S(0) is 100000 less E(0).
    const Outcome s = cli("band --range r0=2:3 --points 2 --t-max 10 --compartment S --json");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("\"compartment\": \"S\""), std::string::npos);
    EXPECT_EQ(json_object_at(s.out, "{\"t\": 0,").at("central"), "99999");
    // With a reduction in force, the central run's R(t) is the run's own,
    // day by day (R_0 2.5 is the middle of the range), and the three runs
    // (R_0 2, 2.5 and 3) give the least, the median and the most.
    for (const char* mode : {" --one-time 0.5,20,60", " --intermittent 0.6,300,60"}) {
        const std::string band = cli(std::string("band --range r0=2:3 --points 3 --t-max 150 --compartment rt --json") + mode).out;
        std::vector<std::vector<std::string>> tables;
        for (const char* r0 : {"2", "2.5", "3"}) {
            tables.push_back(lines_of(cli(std::string("run --t-max 150 --table - --r0 ") + r0 + mode).out));
        }
        const std::vector<std::string> names = split(tables[0].front(), ',');
        const std::size_t rt_column = static_cast<std::size_t>(std::find(names.begin(), names.end(), "rt") - names.begin());
        ASSERT_LT(rt_column, names.size());
        for (int day = 0; day <= 150; ++day) {
            const auto day_figures = json_object_at(band, "{\"t\": " + std::to_string(day) + ",");
            ASSERT_FALSE(day_figures.empty()) << day;
            std::vector<std::string> rt;
            for (const auto& table : tables) {
                rt.push_back(split(table[static_cast<std::size_t>(day) + 1], ',')[rt_column]);
            }
            ASSERT_EQ(day_figures.at("central"), rt[1]) << mode << " day " << day;
            std::vector<double> sorted;
            for (const std::string& text : rt) {
                sorted.push_back(std::stod(text));
            }
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(std::stod(day_figures.at("min")), sorted[0]) << mode << " day " << day;
            ASSERT_EQ(std::stod(day_figures.at("median")), sorted[1]) << mode << " day " << day;
            ASSERT_EQ(std::stod(day_figures.at("max")), sorted[2]) << mode << " day " << day;
        }
    }
}

TEST_F(BandCommand, WhatCannotBeABandIsRefusedWithNothingWritten)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--range r0=3:2", "--range r0=3:2: the low end is above the high end"},
        {"--range R0=2:3", "--range R0=2:3: no setting has the key \"R0\""},
        {"--range name=2:3", "--range name=2:3: no setting has the key \"name\""},
        {"--range r0=2:3 --points 1", "--points must be at least 2 (both ends of every range), not 1"},
        {"--range r0=2:3 --samples 1000001", "--samples 1000001: expects a whole number from 1 to 1000000"},
        {"--range r0=2:3 --points -1", "--points -1: expects a whole number from 2 to 1000000"},
        {"--range r0=2:3 --samples 0", "--samples must be from 1 to 1000000, not 0"},
        // The outputs and the observations are checked before any member is
        // made (a refused member would otherwise be found first).
        {"--range latent=0:4 --observed missing.csv", "--observed missing.csv: cannot be read: No such file or directory"},
        {"--range latent=0:4 --chart missing/band.png", "cannot write the chart missing/band.png: No such file or directory"},
        {"--range r0=2:3 --points 3 --samples 5", "--points excludes --samples"},
        // Ends and central run that can be run, a member between them
        // (-2, 0, 2, 4: the second) that cannot.
        {"--range latent=-2:4 --points 4",
         "--range latent=-2:4 (member 2) \"0\": a period must not be zero, nor so small that 1/period overflows"},
        {"--range r0=2:3 --compartment X", "--compartment X: expects S, E, I, R, rt, ward, icu or over"},
        {"--range r0=2:3 --compartment over", "--compartment over: the scenario has no care settings (give --care, --beds or a [care] table)"},
        {"--range r0=2:3 --compartment ward", "--compartment ward: the scenario has no care settings (give --care, --beds or a [care] table)"},
        {"--range r0=2:3 --compartment icu", "--compartment icu: the scenario has no care settings (give --care, --beds or a [care] table)"},
        {"--range latent=0:4", "--range latent=0:4 \"0\": a period must not be zero, nor so small that 1/period overflows"},
    };
    for (const auto& c : cases) {
        const Outcome refused = cli(std::string("band ") + c.arguments + " --csv out.csv");
        EXPECT_NE(refused.status, 0) << c.arguments;
        expect_refusal(refused, c.message, c.arguments);
        EXPECT_FALSE(fs::exists("out.csv")) << c.arguments;
    }
}

}  // namespace
