/*
 * Checks what draw_page puts on a surface: the title block alone until an intervention mode is
 * set, the chart's mapping after that, and the printed page rectangle worked out from a device's
 * dots per inch.
 */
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
        // The fourth recorded call, after the font, isotropic and window-extent calls that
        // set_chart_mapping makes first.
        EXPECT_EQ(surface.calls[3], "viewport_extent 4920 -6960");
        for (const RecordedText& text : surface.texts) {
            EXPECT_EQ(text.text.find("Simple SEIR"), std::string::npos);
        }
    }
}

TEST(PrintedPage, RectangleIsTruncatedTowardZero)
{
    // Per inch the page is 8.2 by 11.6 units, cut toward zero: at 96 dpi 787.2 gives 787 and
    // -1113.6 gives -1113.
    const struct { int dpi, right, bottom; } cases[] = {
        {600, 4920, -6960}, {300, 2460, -3480}, {96, 787, -1113}};
    for (const auto& c : cases) {
        const PageRectangle page = printed_page_rectangle(c.dpi, c.dpi);
        EXPECT_EQ((std::vector<int>{page.left, page.top, page.right, page.bottom}),
                  (std::vector<int>{0, 0, c.right, c.bottom}))
            << c.dpi << " dpi";
    }
    // Width follows the first resolution, height the second.
    const PageRectangle uneven = printed_page_rectangle(300, 600);
    EXPECT_EQ(uneven.right, 2460);
    EXPECT_EQ(uneven.bottom, -6960);
}

}  // namespace
