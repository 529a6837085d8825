// On a device that asks for a smallest readable text (the page on a phone),
// every text of a chart is at least that tall and stays inside the chart's
// rectangle; on a large device, or one that asks for nothing, the chart
// keeps its own sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/band_chart.h"
#include "chart/chart_drawing.h"
#include "chart/chart_parts.h"
#include "chart/comparison_chart.h"
#include "chart/device_surface.h"
#include "chart/tests/chart_test_support.h"
#include "engine/simulation_run.h"
#include "tests/scratch_folder.h"

namespace {

struct TextCell {
    double left, top, cell;
    std::string text;
};

// Keeps the cell of every text drawn, in device units.
class TextCellSurface : public DeviceSurface {
public:
    explicit TextCellSurface(double minimum_text_height) : DeviceSurface(12, minimum_text_height) {}
    std::vector<TextCell> cells;
    int highest_line = 1 << 30;  // the least device y of any solid line: the frame's top

protected:
    void stroke_polyline(const ChartPoint* points, int count, Colour) override
    {
        for (int k = 0; k < count; ++k) {
            highest_line = std::min(highest_line, points[k].y);
        }
    }
    void draw_text(double left, double top, double cell, const std::string& text) override
    {
        cells.push_back(TextCell{left, top, cell, text});
    }
};

using Draw = void (*)(DrawingSurface&, int, int);

void draw_run_chart(DrawingSurface& surface, int width, int height)
{
    draw_chart(nullptr, surface, 0, 0, width, height);
}

void draw_compared(DrawingSurface& surface, int width, int height)
{
    ComparisonPicture picture{};
    picture.compartment = 2;
    picture.curves.push_back(ComparedCurve{"a run", {1, 5, 3}, 0.25, false});
    picture.curves.push_back(ComparedCurve{"baseline", {1, 6, 4}, 0.25, true});
    draw_comparison_chart(surface, picture, 0, 0, width, height);
}

void draw_band(DrawingSurface& surface, int width, int height)
{
    draw_band_chart(surface, nine_line_band(1.0), 0, 0, width, height);
}

std::vector<TextCell> cells_of(Draw draw, double minimum, int width, int height, int* frame_top = nullptr)
{
    TextCellSurface surface(minimum);
    draw(surface, width, height);
    surface.finish();
    if (frame_top != nullptr) {
        *frame_top = surface.highest_line;
    }
    return surface.cells;
}

class ReadableText : public testing::TestWithParam<Draw> {
protected:
    void SetUp() override
    {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        init_curve_colours();
        ScratchFolder folder;
        ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    }
};

TEST_P(ReadableText, APhonesChartHasTextOfTheSmallestReadableSizeInsideIt)
{
    const double minimum = 11.0;
    for (const auto& [width, height] : {std::pair{390, 260}, std::pair{360, 240}, std::pair{700, 420}}) {
        const std::vector<TextCell> plain = cells_of(GetParam(), 0.0, width, height);
        int frame_top = 0;
        const std::vector<TextCell> cells = cells_of(GetParam(), minimum, width, height, &frame_top);
        ASSERT_EQ(cells.size(), plain.size());
        ASSERT_GT(cells.size(), 10u);
        EXPECT_LT(plain.front().cell, minimum) << "too large already to show anything at " << width;
        // No larger than it needs to be: the smallest text is the minimum
        // (within the rounding of the mapping to whole device units).
        double smallest = cells.front().cell;
        for (const TextCell& c : cells) {
            smallest = std::min(smallest, c.cell);
        }
        EXPECT_NEAR(smallest, minimum, 0.01 * minimum) << width;
        for (const TextCell& c : cells) {
            EXPECT_GE(c.cell, minimum * (1 - 1e-12)) << c.text << " at " << width;
            EXPECT_GE(c.left, 0) << c.text << " at " << width;
            EXPECT_GE(c.top, 0) << c.text << " at " << width;
            EXPECT_LE(c.top + c.cell, height * (1 + 1e-12)) << c.text << " at " << width;
        }
        // The caption's two lines stay above the frame, which grows no
        // taller for them.
        const auto caption = std::find_if(cells.begin(), cells.end(), [](const TextCell& c) {
            return c.text.rfind("VALDORIC : ", 0) == 0;
        });
        ASSERT_LT(caption + 1, cells.end()) << width;
        for (const TextCell& c : {caption[0], caption[1]}) {
            EXPECT_LE(c.top + c.cell, frame_top) << c.text << " at " << width;
        }
    }
    // Where the chart's own text is large enough, it is drawn as it is.
    const std::vector<TextCell> large = cells_of(GetParam(), minimum, 1600, 1000);
    const std::vector<TextCell> own = cells_of(GetParam(), 0.0, 1600, 1000);
    ASSERT_EQ(large.size(), own.size());
    for (std::size_t k = 0; k < large.size(); ++k) {
        EXPECT_GE(own[k].cell, minimum);
        EXPECT_EQ(large[k].cell, own[k].cell) << own[k].text;
        EXPECT_EQ(large[k].left, own[k].left) << own[k].text;
        EXPECT_EQ(large[k].top, own[k].top) << own[k].text;
    }
}

// Where the chart lies on the device does not change its text: a phone's
// chart below other things on the page (at 30, 200) has the same cells,
// from its own corner, as one at the device's corner.
TEST_F(ReadableText, AChartsTextDoesNotDependOnWhereItLies)
{
    const auto cells_at = [](int left, int top) {
        TextCellSurface surface(11.0);
        draw_band_chart(surface, nine_line_band(1.0), left, top, left + 390, top + 260);
        surface.finish();
        return surface.cells;
    };
    const std::vector<TextCell> corner = cells_at(0, 0), lower = cells_at(30, 200);
    ASSERT_EQ(lower.size(), corner.size());
    for (std::size_t k = 0; k < corner.size(); ++k) {
        EXPECT_NEAR(lower[k].cell, corner[k].cell, 1e-9) << corner[k].text;
        EXPECT_NEAR(lower[k].left, corner[k].left, 1) << corner[k].text;
        EXPECT_NEAR(lower[k].top, corner[k].top, 1) << corner[k].text;
    }
}

// Text drawn larger keeps its distances from the frame in proportion: each
// gap between a text and the frame grows with the text (within the
// truncation to whole logical units); the frame and ticks do not.
TEST(ReadableTextLayout, GapsToTheFrameGrowWithTheText)
{
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    const ChartLayout plain = chart_layout(30);
    const int H = plain.height;
    for (const double scale : {1.5, 2.75}) {
        const ChartLayout large = chart_layout(30, scale);
        const struct {
            const char* name;
            int plain, large;
        } gaps[] = {
            {"label drop", plain.label_drop, large.label_drop},
            {"short offset", plain.short_offset, large.short_offset},
            {"value label indent", plain.value_label_indent, large.value_label_indent},
            {"title indent", plain.title_indent, large.title_indent},
            {"caption above the frame", plain.caption_height - H, large.caption_height - H},
        };
        for (const auto& gap : gaps) {
            EXPECT_NEAR(gap.large, gap.plain * scale, scale + 1) << gap.name << " at " << scale;
        }
        EXPECT_EQ(large.width, plain.width);
        EXPECT_EQ(large.height, plain.height);
        EXPECT_EQ(large.tick_length, plain.tick_length);
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, ReadableText, testing::Values(&draw_run_chart, &draw_compared, &draw_band));

}  // namespace
