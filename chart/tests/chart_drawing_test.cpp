/*
 * Checks the main chart's drawing against a RecordingSurface that logs mapping calls, segments
 * with their pen colour, and texts. The tests cover the default layout and line spacing, the
 * captions and their length bound, the zero line, how curve segments are kept or left out, and the
 * case where nothing can be mapped. Coordinates are logical units with the frame 2000 across and
 * 1000 up, its origin at the bottom left. Some tests change the global settings and draw again.
 */
#include "chart/tests/chart_test_support.h"

#include <cmath>
#include <cstring>

namespace {

constexpr Colour BLACK_PEN = RecordingSurface::DEFAULT_PEN;

// Every text drawn at the left edge at height y, joined by " | ": one
// caption line is one text.
std::string caption_of(const RecordingSurface& surface, int y)
{
    std::string found;
    for (const RecordedText& text : surface.texts) {
        if (text.x == 0 && text.y == y) {
            found += (found.empty() ? "" : " | ") + text.text;
        }
    }
    return found.empty() ? "<none>" : found;
}

int count_segments(const RecordingSurface& surface, const RecordedSegment& wanted)
{
    // Counts exact matches of wanted under RecordedSegment's operator==.
    return static_cast<int>(std::count(surface.segments.begin(), surface.segments.end(), wanted));
}

// With a start date the time axis has a tick under the frame at each
// month's first day that it labels (from 2027-01-01: days 0, 31, 59, ...).
TEST_F(ChartTest, DateLabelsHaveTheirTicks)
{
    calculate(MODE_NONE);
    PlannerSettings.dated = true;
    PlannerSettings.start_day = 20819;  // 2027-01-01
    const RecordingSurface& s = draw();
    // The settings are reset straight after drawing, since the recording already holds all that
    // the checks need.
    PlannerSettings = DEFAULT_PLANNER_SETTINGS;
    const double month_starts[] = {0, 31, 59, 90, 120, 151, 181};
    int labels = 0;
    for (const RecordedText& text : s.texts) {
        // rfind with position 0 matches only at the start, so this counts the labels that begin
        // with the prefix.
        labels += text.text.rfind("2027-", 0) == 0 ? 1 : 0;
    }
    std::vector<int> ticks;
    for (const RecordedSegment& segment : s.segments) {
        // A tick runs from the axis down (y0 = 0, y1 < 0); the grid's verticals run upward and are
        // not counted.
        if (segment.x0 == segment.x1 && segment.y0 == 0 && segment.y1 < 0) {
            ticks.push_back(segment.x0);
        }
    }
    EXPECT_GE(labels, 3);
    // Equal counts show that every label has its own tick, not merely that some ticks exist.
    EXPECT_EQ(static_cast<int>(ticks.size()), labels);
    for (const int x : ticks) {
        EXPECT_NE(std::find_if(std::begin(month_starts), std::end(month_starts),
                               [&](double day) { return map_x(day) == x; }),
                  std::end(month_starts))
            << x;
    }
}

TEST_F(ChartTest, LayoutAtTheDefaults)
{
    calculate(MODE_NONE);
    const RecordingSurface& s = draw();

    // Mapping into an 800 x 600 client area.
    EXPECT_EQ(std::vector<std::string>(s.calls.begin(), s.calls.begin() + 5),
              (std::vector<std::string>{"select font", "isotropic", "window_extent 2400 1400",
                                        "viewport_extent 800 -600", "window_origin -200 1200"}));

    // Frame as one closed polyline.
    const std::vector<RecordedSegment> frame(s.segments.begin(), s.segments.begin() + 4);
    // The four sides form one closed run, starting and ending at the bottom right.
    EXPECT_EQ(frame, (std::vector<RecordedSegment>{{2000, 0, 0, 0, BLACK_PEN},
                                                   {0, 0, 0, 1000, BLACK_PEN},
                                                   {0, 1000, 2000, 1000, BLACK_PEN},
                                                   {2000, 1000, 2000, 0, BLACK_PEN}}));

    // Grid lines and ticks.
    for (int x = 200; x <= 1800; x += 200) {
        EXPECT_EQ(count_segments(s, {x, 0, x, 1000, BLACK_PEN}), 1) << x;
    }
    for (int y = 200; y <= 800; y += 200) {
        EXPECT_EQ(count_segments(s, {0, y, 2000, y, BLACK_PEN}), 1) << y;
    }
    // Ticks are 10 units long, pointing inward from every edge at 20-unit steps.
    EXPECT_EQ(count_segments(s, {20, 0, 20, 10, BLACK_PEN}), 1);
    EXPECT_EQ(count_segments(s, {20, 1000, 20, 990, BLACK_PEN}), 1);
    EXPECT_EQ(count_segments(s, {0, 20, 10, 20, BLACK_PEN}), 1);
    EXPECT_EQ(count_segments(s, {2000, 20, 1990, 20, BLACK_PEN}), 1);
    // The horizontal edges have ticks at 20..1980 (99 positions) minus the 9 grid positions, which
    // leaves 90 each. The vertical edges have ticks at 20..980 (49) minus 4, which leaves 45 each.
    // The total is 4 + 9 + 4 + 180 + 90 = 287 black segments.
    EXPECT_EQ(s.segments_in(BLACK_PEN).size(), 4u + 9 + 4 + 2 * 90 + 2 * 45);

    // Axis values and titles.
    EXPECT_TRUE(has_text(0, -20, "0"));
    EXPECT_TRUE(has_text(2000, -20, "200"));
    EXPECT_TRUE(has_text(-100, 0, "0"));
    EXPECT_TRUE(has_text(-100, 1000, "1000"));
    EXPECT_TRUE(has_text(-160, 500, "Persons"));
    EXPECT_TRUE(has_text(-160, 460, "per 100K"));
    // 900 = 2000 / 2 - 100, the value labels' indent, as in draw_time_axis_labels.
    EXPECT_TRUE(has_text(900, -20, "days"));

    // Legend: spacing 35 for a 30-unit font, half spacing 17.
    const char* names[] = {"Susceptible", "Exposed", "Infectious", "Recovered"};
    for (int k = 0; k < 4; ++k) {
        // Names sit at 1000 - 17 - k * 35: 983, 948, 913, 878. Each sample line runs 1500..1600,
        // half a spacing below its name's y.
        EXPECT_TRUE(has_text(1620, 1000 - 17 - k * 35, names[k])) << names[k];
        const int y = 1000 - 34 - k * 35;
        EXPECT_EQ(s.segments_in(curve_colours[k]).front(),
                  (RecordedSegment{1500, y, 1600, y, curve_colours[k]}))
            << names[k];
    }

    // Drawing order: captions, frame and grid, labels, legend, curves.
    const long caption = call_index("text 0 1100 " + caption_of(s, 1100));
    const long frame_start = call_index("line 2000 0 0 0");
    const long labels = call_index("text 0 -20 0");
    const long legend = call_index("text 1620 983 Susceptible");
    const long last_legend = call_index("text 1620 878 Recovered");
    EXPECT_LT(caption, frame_start);
    EXPECT_LT(frame_start, labels);
    EXPECT_LT(labels, legend);
    EXPECT_GT(static_cast<long>(s.calls.size()), last_legend + 4);  // curves follow

    // Every pen and font is released, never while selected, and the device
    // default font is back at the end.
    EXPECT_EQ(s.objects_created(), s.objects_deleted);
    EXPECT_FALSE(s.deleted_while_selected);
    EXPECT_EQ(s.calls[s.calls.size() - 2], "select font");
}

TEST_F(ChartTest, LineSpacingTruncatesTheFontHeightTimesOnePointTwo)
{
    // Each first name sits half a line spacing below the frame top at 1000: half spacings of 17,
    // 14 and 9 for heights 30, 25 and 16.
    const struct { int text_height, first_name_y; } cases[] = {{30, 983}, {25, 986}, {16, 991}};
    for (const auto& c : cases) {
        draw(c.text_height);
        EXPECT_TRUE(has_text(1620, c.first_name_y, "Susceptible")) << c.text_height;
    }
    // The second caption line is one spacing, 19 units, below the first at a 16-unit font.
    EXPECT_TRUE(has_text(0, 1100 - 19, "No intervention."));  // 16 * 1.2 = 19.2
}

TEST_F(ChartTest, CaptionsOfTheThreeModes)
{
    const std::string parameters =
        "VALDORIC : R_0 =  2.50,  Latent period =  4.60,  Infectious period =   5.00 ";
    const struct { InterventionMode mode; std::string second; } cases[] = {
        {MODE_NONE, "No intervention."},
        {MODE_ONE_TIME,
         "One-time intervention: (redct, from, to) = 1 ( 0.800,   10.00,   70.00) : 2 ( 0.000,"
         "   70.00,   70.00) : 3 ( 0.000,   70.00,   70.00)"},
        {MODE_INTERMITTENT,
         "Intermittent intervention: Reduction =80.000%,  On-threshold =350.00,  Off-threshold "
         "= 50.00 "},
    };
    for (const auto& c : cases) {
        SimulationSettings.intervention_mode = c.mode;
        const RecordingSurface& s = draw();
        EXPECT_EQ(caption_of(s, 1100), parameters);
        EXPECT_EQ(caption_of(s, 1065), c.second);
    }
    // The longest normal caption, 133 characters, stays well under the 255 to which the next test
    // cuts extreme ones.
    EXPECT_EQ(cases[1].second.size(), 133u);
}

TEST_F(ChartTest, CaptionOfExtremeValuesIsBounded)
{
    SimulationSettings.intervention_mode = MODE_ONE_TIME;
    // In fixed notation 1e300 runs to over 300 digits, so both caption lines would overflow
    // without the bound.
    SimulationSettings.r0 = 1e300;
    SimulationSettings.one_time_windows[2].stop = -1e300;
    const RecordingSurface& s = draw();
    EXPECT_EQ(caption_of(s, 1100).size(), 255u);
    // The oversized value fills its field with no padding after the "=".
    EXPECT_EQ(caption_of(s, 1100).substr(0, 17), "VALDORIC : R_0 =1");
    EXPECT_EQ(caption_of(s, 1065).size(), 255u);
}

TEST_F(ChartTest, ZeroLineOnlyWhenZeroIsInsideTheValueRange)
{
    SimulationSettings.y_min = -500;
    draw();
    // With the axis at -500..1000, zero maps to 1000 * 500 / 1500 = 333, where the zero line runs
    // across the frame.
    EXPECT_EQ(count_segments(surface_, {2000, 333, 0, 333, BLACK_PEN}), 1);
    // The zero label sits at -40, nearer the frame than the end labels at -100.
    EXPECT_TRUE(has_text(-40, 333, "0"));
    EXPECT_TRUE(has_text(-100, 0, "-500"));

    // With zero as the axis bottom, no zero line or -40 label is drawn; the bottom end label at
    // -100 covers it.
    SimulationSettings.y_min = 0;
    draw();
    for (const RecordedText& text : surface_.texts) {
        EXPECT_NE(text.x, -40) << text.text;
    }
}

// Curve I from a hand-made table: rows at x 0, 3, 5, 8, 10.
class CurveSegments : public ChartTest {
protected:
    // One row per 0.25 days at 10 units a day is 2.5 units a row, which maps to 0, 3, 5, 8, 10,
    // 13.
    void draw_infectious(std::initializer_list<double> values)
    {
        int j = 0;
        for (double v : values) {
            // S, E and R at 5000 lie above the frame, so none of their segments is drawn and only
            // I's are checked.
            ResultTable[j++] = {5000.0, 5000.0, v, 5000.0};  // S, E and R far above
        }
        SimulationSettings.step_count = j;
        SimulationSettings.intervention_mode = MODE_NONE;
        draw();
    }

    std::vector<RecordedSegment> infectious() const
    {
        std::vector<RecordedSegment> drawn = surface_.segments_in(curve_colours[2]);
        // The first segment in I's colour is the legend's sample, drawn before the curves.
        drawn.erase(drawn.begin());  // the legend's sample line
        return drawn;
    }
};

TEST_F(CurveSegments, ASegmentLeavingTheFrameIsLeftOutWholeAndEdgesCount)
{
    // Rows map to (0,500), (3,1000), (5,1001), (8,0), (10,0) and (13,20). The two segments
    // touching 1001 are dropped; the other three are kept.
    draw_infectious({500.0, 1000.0, 1000.5, 0.0, -0.5, 20.0});
    const Colour red = curve_colours[2];
    // 1000 lies on the top edge, 1000.5 maps to 1001 (outside), -0.5 maps to 0.
    EXPECT_EQ(infectious(), (std::vector<RecordedSegment>{{0, 500, 3, 1000, red},
                                                          {8, 0, 10, 0, red},
                                                          {10, 0, 13, 20, red}}));
}

TEST_F(CurveSegments, NonFiniteAndHugeValuesAreLeftOut)
{
    // Only rows 6 and 7 (400 and 500) form a pair of finite, in-frame ends, at x 15 and 18.
    draw_infectious({100.0, NAN, 200.0, INFINITY, 300.0, 1e300, 400.0, 500.0});
    const Colour red = curve_colours[2];
    EXPECT_EQ(infectious(), (std::vector<RecordedSegment>{{15, 400, 18, 500, red}}));
}

TEST_F(CurveSegments, OneRowOrNoneDrawsNoCurveButEverythingElse)
{
    // A count of 1, 0 or -4 leaves no pair of rows, so no curve segment is drawn.
    for (int count : {1, 0, -4}) {
        SimulationSettings.step_count = count;
        SimulationSettings.intervention_mode = MODE_NONE;
        const RecordingSurface& s = draw();
        EXPECT_EQ(s.objects_created(), 1 + 4) << count;  // the font and the legend pens
        EXPECT_TRUE(has_text(1620, 983, "Susceptible"));
        EXPECT_EQ(caption_of(s, 1065), "No intervention.");
    }
}

// Drawn segments of compartment k, without the legend's sample line.
std::vector<RecordedSegment> curve_segments(const RecordingSurface& surface, int k)
{
    std::vector<RecordedSegment> drawn = surface.segments_in(curve_colours[k]);
    drawn.erase(drawn.begin());
    return drawn;
}

// Steps j whose segment of compartment k has both ends inside 0..1000.5.
int steps_inside(int k)
{
    int inside = 0;
    for (int j = 1; j < SimulationSettings.step_count; ++j) {
        const double a = state_value(ResultTable[j - 1], k);
        const double b = state_value(ResultTable[j], k);
        inside += a < 1000.5 && b < 1000.5;
    }
    return inside;
}

TEST_F(ChartTest, SusceptibleCurveEntersOnlyOnceBothEndsAreBelowTheTop)
{
    SimulationSettings.r0 = 6.0;  // deep enough for S to fall into the frame
    calculate(MODE_NONE);
    const RecordingSurface& s = draw();
    const std::vector<RecordedSegment> susceptible = curve_segments(s, 0);
    ASSERT_FALSE(susceptible.empty());

    int first = 1;
    // The first step with both ends under the top; the drawn curve must start at that step's left
    // end, 0.25 days per row.
    while (!(ResultTable[first - 1].S < 1000.5 && ResultTable[first].S < 1000.5)) {
        ++first;
    }
    EXPECT_EQ(susceptible.front().x0, map_x((first - 1) * 0.25));
    for (int k = 0; k < 4; ++k) {
        // Each compartment's drawn segments equal its steps inside the frame, so no segment is
        // drawn in part.
        EXPECT_EQ(static_cast<int>(curve_segments(s, k).size()), steps_inside(k)) << k;
    }
}

TEST_F(ChartTest, EqualAxisEndsDrawEverythingButTheCurves)
{
    calculate(MODE_NONE);
    // Pass 0 gives the x axis equal ends and pass 1 the y axis; in both, nothing can be mapped.
    for (int axis = 0; axis < 2; ++axis) {
        SimulationSettings.x_min = 0;
        SimulationSettings.x_max = axis == 0 ? 0 : 200;
        SimulationSettings.y_max = axis == 1 ? 0 : 1000;
        const RecordingSurface& s = draw();
        // One font and four legend pens, as when there are no rows: no curve pen is created.
        EXPECT_EQ(s.objects_created(), 5) << "axis " << axis;
        // The same 287 black segments as at the defaults: frame, grid and ticks do not depend on
        // the scale.
        EXPECT_EQ(s.segments_in(BLACK_PEN).size(), 4u + 9 + 4 + 180 + 90);
        EXPECT_TRUE(has_text(1620, 878, "Recovered"));
        EXPECT_EQ(caption_of(s, 1065), "No intervention.");
    }
}

}  // namespace
