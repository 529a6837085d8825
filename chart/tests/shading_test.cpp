// What the study charts shade covers the lines it should and no others: a
// band every line of its span, the excess over capacity only lines strictly
// above the beds, a reduction the steps that follow the lines it is in
// force at.
#include "chart/tests/chart_test_support.h"

#include <cmath>

#include "chart/band_chart.h"
#include "chart/care_chart.h"
#include "chart/rt_chart.h"

namespace {

std::vector<RecordingSurface::Fill> fills_in(const RecordingSurface& surface, Colour colour)
{
    std::vector<RecordingSurface::Fill> found;
    for (const RecordingSurface::Fill& fill : surface.fills) {
        if (fill.style.colour == colour) {
            found.push_back(fill);
        }
    }
    return found;
}

int width_of(const RecordingSurface::Fill& fill)
{
    int low = fill.points.front().x, high = low;
    for (const SurfacePoint& p : fill.points) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    return high - low;
}

class Shading : public ChartTest {};

// Nine lines over two days: the outer band's shape goes along the upper
// figure and back along the lower one through all of them, the last line
// (at the end of the time axis) included.
TEST_F(Shading, ABandCoversEveryLineOfItsSpan)
{
    RecordingSurface surface;
    draw_band_chart(surface, nine_line_band(10.0), 0, 0, 800, 600);
    std::size_t most = 0;
    for (const RecordingSurface::Fill& fill : surface.fills) {
        most = std::max(most, fill.points.size());
    }
    EXPECT_EQ(most, 18u);
}

// A band longer than its time axis on both sides (axis from day 0.5 to
// 1.5 of a two-day band) is shaded over the axis's five lines only, from
// the frame's left edge to its right.
TEST_F(Shading, ABandIsShadedOnlyOverItsTimeAxis)
{
    BandPicture picture = nine_line_band(10.0);
    picture.axis_given = true;
    picture.x_min = 0.5;
    picture.x_max = 1.5;
    picture.y_min = 0.0;
    picture.y_max = 100.0;
    RecordingSurface surface;
    draw_band_chart(surface, picture, 0, 0, 800, 600);
    ASSERT_FALSE(surface.fills.empty());
    for (const RecordingSurface::Fill& fill : surface.fills) {
        if (fill.points.size() < 10) {
            continue;  // a legend swatch
        }
        EXPECT_EQ(fill.points.size(), 10u);
        for (const SurfacePoint& p : fill.points) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, SimulationSettings.chart_width);
        }
        EXPECT_EQ(width_of(fill), SimulationSettings.chart_width);
    }
}

// Beds 0: the lines where nobody is in an ICU bed (as many occupied as
// there are beds) are not over capacity; only lines 2 to 4 and, apart
// from them, lines 6 to the last are shaded.
TEST_F(Shading, TheExcessIsWhereOccupancyIsAboveTheBeds)
{
    CarePicture picture;
    picture.time_step = 0.25;
    picture.x_max = 2.0;
    picture.ward.assign(9, 0.0);
    picture.ward_beds.assign(9, NAN);
    picture.icu = {0, 0, 5, 10, 5, 0, 3, 4, 2};
    picture.icu_beds.assign(9, 0.0);
    RecordingSurface surface;
    draw_care_chart(surface, picture, 0, 0, 800, 600);
    const auto shaded = fills_in(surface, ICU_COLOUR);
    ASSERT_EQ(shaded.size(), 2u);
    EXPECT_EQ(shaded[0].points.size(), 6u);  // lines 2, 3 and 4, above and below
    EXPECT_EQ(shaded[1].points.size(), 6u);  // lines 6, 7 and 8
    const int W = SimulationSettings.chart_width;
    EXPECT_TRUE(has_point(shaded[0], SurfacePoint{W * 2 / 8, 0}));
    EXPECT_TRUE(has_point(shaded[1], SurfacePoint{W, 0}));
}

// A reduction in force at lines 0 to 3 shades days 0 to 1; one at lines 6
// and 7 (not at the last line) days 1.5 to 2: half the width.
TEST_F(Shading, AReductionIsShadedOverTheStepsAfterItsLines)
{
    RtPicture picture;
    picture.time_step = 0.25;
    picture.x_max = 2.0;
    picture.values = {2.0, 1.9, 1.8, 1.7, 1.6, 1.5, 1.4, 1.3, 1.2};
    picture.flags = {1, 1, 1, 1, 0, 0, 2, 2, 0};
    RecordingSurface surface;
    draw_rt_chart(surface, picture, 0, 0, 800, 600);
    std::vector<RecordingSurface::Fill> shaded = fills_in(surface, REDUCTION_COLOUR);
    // The legend's swatch is the smallest.
    std::sort(shaded.begin(), shaded.end(),
              [](const auto& a, const auto& b) { return width_of(a) > width_of(b); });
    ASSERT_EQ(shaded.size(), 3u);
    const int whole = width_of(shaded[0]), half = width_of(shaded[1]);
    EXPECT_GT(half, 100);
    EXPECT_LE(std::abs(whole - 2 * half), 2) << whole << " " << half;
    EXPECT_LT(shaded[0].points[0].x, shaded[1].points[0].x);  // the whole day first
    // Each area is the frame's full height between its two days: four
    // corners, at the frame's bottom (0) and top.
    for (int k = 0; k < 2; ++k) {
        const RecordingSurface::Fill& area = shaded[static_cast<std::size_t>(k)];
        ASSERT_EQ(area.points.size(), 4u);
        int left = area.points[0].x, right = left;
        for (const SurfacePoint& p : area.points) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        for (const SurfacePoint corner : {SurfacePoint{left, 0}, SurfacePoint{right, 0},
                                          SurfacePoint{right, SimulationSettings.chart_height},
                                          SurfacePoint{left, SimulationSettings.chart_height}}) {
            EXPECT_TRUE(has_point(area, corner)) << k << " lacks " << corner.x << "," << corner.y;
        }
    }
}

}  // namespace
