/*
 * Pins down how chart values become logical positions: the scales compute_chart_scales derives
 * from SimulationSettings, the rounding of map_x and map_y, UNMAPPABLE for values no int can hold,
 * refusal of equal axis ends, and the calls set_chart_mapping makes on a surface.
 */
#include "chart/tests/chart_test_support.h"

#include <cmath>

namespace {

using MappingTest = ChartTest;

struct MappedValue {
    double x_min, x_max;
    double t;
    int expected;
};

TEST_F(MappingTest, MapXTruncatesHalfUpTowardZero)
{
    // The axis span is spread over 2000 logical units: 100 on 0..200 lands at 1000, and on 0..100
    // the end 100 lands at 2000; a reversed axis counts from x_min, so 200 maps to 0 there.
    const MappedValue cases[] = {
        {0, 200, 0.0, 0},     {0, 200, 100.0, 1000}, {0, 200, 200.0, 2000},
        {0, 200, 0.25, 3},    {0, 200, -0.1, 0},     {0, 200, -0.2, -1},
        {0, 100, 100.0, 2000},  // after the scale dialog sets x_max to 100
        {200, 0, 200.0, 0},   {200, 0, 0.0, 2000},   // a reversed axis is mirrored
    };
    for (const MappedValue& c : cases) {
        SimulationSettings.x_min = c.x_min;
        SimulationSettings.x_max = c.x_max;
        ASSERT_TRUE(compute_chart_scales());
        EXPECT_EQ(map_x(c.t), c.expected) << c.x_min << ".." << c.x_max << " at " << c.t;
    }
    SimulationSettings.x_min = 0;
    SimulationSettings.x_max = 100;
    compute_chart_scales();
    EXPECT_EQ(x_scale, 20.0);
}

TEST_F(MappingTest, MapYAtTheDefaultsAndWithANegativeMinimum)
{
    compute_chart_scales();
    EXPECT_EQ(y_scale, 1.0);
    EXPECT_EQ(map_y(0.0), 0);
    EXPECT_EQ(map_y(1000.0), 1000);
    EXPECT_EQ(map_y(1000.4999), 1000);
    EXPECT_EQ(map_y(1000.5), 1001);

    SimulationSettings.y_min = -500;
    compute_chart_scales();
    EXPECT_DOUBLE_EQ(y_scale, 2.0 / 3.0);
    // With y starting at -500, the value 0 sits 500 above the bottom: 500 × 2/3 = 333.3, rounded
    // to 333.
    EXPECT_EQ(map_y(0.0), 333);
}

TEST_F(MappingTest, UnmappableValuesGiveAPositionOutsideEveryFrame)
{
    compute_chart_scales();
    // 3e9 and beyond lie outside a 32-bit int, while 2.1e9 still fits and maps exactly.
    for (double v : {double(NAN), double(INFINITY), -double(INFINITY), 1e300, -1e300, 3e9}) {
        EXPECT_EQ(map_y(v), UNMAPPABLE) << v;
    }
    EXPECT_EQ(map_y(2.1e9), 2100000000);
}

TEST_F(MappingTest, EqualAxisEndsGiveNoUsableScale)
{
    SimulationSettings.x_max = SimulationSettings.x_min;
    EXPECT_FALSE(compute_chart_scales());
    // Reset so that in the second check only the y ends are equal.
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.y_min = SimulationSettings.y_max = 7.0;
    EXPECT_FALSE(compute_chart_scales());
}

TEST_F(MappingTest, NegativeRectangleHeightMapsLikeThePositiveOne)
{
    RecordingSurface down;
    RecordingSurface up;
    // The sign of the height passed in does not reach the surface: both record the same negative
    // viewport height.
    set_chart_mapping(down, 0, 0, 4920, -6960, 2400, 1400, -200, 1200);
    set_chart_mapping(up, 0, 0, 4920, 6960, 2400, 1400, -200, 1200);
    EXPECT_EQ(down.calls, up.calls);
    EXPECT_EQ(up.calls, (std::vector<std::string>{"select font", "isotropic",
                                                  "window_extent 2400 1400",
                                                  "viewport_extent 4920 -6960",
                                                  "window_origin -200 1200"}));
}

}  // namespace
