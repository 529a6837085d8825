#include "chart/tests/chart_test_support.h"

namespace {

using PageTest = ChartTest;

TEST_F(PageTest, TitleBlockBeforeAnyCalculation)
{
    RecordingSurface surface(16);
    draw_page(nullptr, surface, 0, 0, 800, 600);
    EXPECT_EQ(surface.texts,
              (std::vector<RecordedText>{
                  {48, 96, "--- Simulation for Transmission Dynamics of Valdoric (v.3) ---"},
                  {48, 144, "       Simple SEIR model"},
                  {48, 192, "       2020.06.06   by Corvane"}}));
    // No mapping, no font, no line: the context is used as it comes.
    EXPECT_EQ(surface.calls.size(), 3u);
}

TEST_F(PageTest, ChartFromTheFirstCalculationOn)
{
    for (InterventionMode mode : {MODE_NONE, MODE_ONE_TIME, MODE_INTERMITTENT}) {
        SimulationSettings.intervention_mode = mode;
        RecordingSurface surface(16);
        draw_page(nullptr, surface, 0, 0, 4920, -6960);
        EXPECT_EQ(surface.calls[3], "viewport_extent 4920 -6960");
        for (const RecordedText& text : surface.texts) {
            EXPECT_EQ(text.text.find("Simple SEIR"), std::string::npos);
        }
    }
}

}  // namespace
