// Settings and a drawn chart for the chart tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chart/band_chart.h"
#include "chart/chart_drawing.h"
#include "chart/chart_mapping.h"
#include "chart/page.h"
#include "chart/tests/recording_surface.h"
#include "engine/simulation_run.h"
#include "tests/scratch_folder.h"

// Whether a filled polygon has the point among its corners.
inline bool has_point(const RecordingSurface::Fill& fill, SurfacePoint point)
{
    return std::any_of(fill.points.begin(), fill.points.end(),
                       [&](const SurfacePoint& p) { return p.x == point.x && p.y == point.y; });
}

class ChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        init_curve_colours();
    }

    // A default-sized run in the given mode, its data file in a scratch folder.
    void calculate(InterventionMode mode)
    {
        ScratchFolder folder;
        SimulationSettings.intervention_mode = mode;
        ASSERT_EQ(run_simulation(mode), RUN_OK);
    }

    RecordingSurface& draw(int text_height = 30)
    {
        surface_ = RecordingSurface(text_height);
        draw_chart(nullptr, surface_, 0, 0, 800, 600);
        return surface_;
    }

    bool has_text(int x, int y, const std::string& text) const
    {
        return std::find(surface_.texts.begin(), surface_.texts.end(),
                         RecordedText{x, y, text}) != surface_.texts.end();
    }

    // Index in the call list of the first call equal to text.
    long call_index(const std::string& call) const
    {
        const auto found = std::find(surface_.calls.begin(), surface_.calls.end(), call);
        return found == surface_.calls.end() ? -1 : found - surface_.calls.begin();
    }

    RecordingSurface surface_;
};

// A band of I over nine lines (two days): at line j the figures are
// rise * j + 0, 1, ..., 6 and the central run the median's.
inline BandPicture nine_line_band(double rise)
{
    BandPicture picture{};
    picture.time_step = 0.25;
    picture.compartment = 2;
    picture.members = 9;
    for (int j = 0; j < 9; ++j) {
        const double v = rise * j;
        picture.lines.push_back({v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6});
        picture.central.push_back(v + 3);
    }
    return picture;
}
