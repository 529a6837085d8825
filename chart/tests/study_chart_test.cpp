// The study charts' legends, axes and lines: the band's swatches say what
// they are, the observations' legend row lies below the curves' and overlaps
// none, and a value axis that is already round keeps its value as its top.
#include "chart/tests/chart_test_support.h"

#include <cmath>
#include <functional>
#include <utility>

#include "chart/band_chart.h"
#include "chart/care_chart.h"
#include "chart/comparison_chart.h"
#include "chart/observed_marks.h"
#include "chart/rt_chart.h"
#include "chart/study_chart.h"

namespace {

const RecordedText* text_of(const RecordingSurface& surface, const std::string& wanted)
{
    for (const RecordedText& text : surface.texts) {
        if (text.text == wanted) {
            return &text;
        }
    }
    return nullptr;
}

// The extent of a filled polygon along an axis: vertical unless told.
void extent(const RecordingSurface::Fill& fill, int& low, int& high, int SurfacePoint::*axis = &SurfacePoint::y)
{
    low = fill.points.front().*axis;
    high = low;
    for (const SurfacePoint& p : fill.points) {
        low = std::min(low, p.*axis);
        high = std::max(high, p.*axis);
    }
}

// An R(t) chart of three lines over half a day, with no reduction.
void draw_rt(RecordingSurface& surface, const std::vector<double>& values, double y_max)
{
    RtPicture picture;
    picture.values = values;
    picture.flags.assign(values.size(), 0);
    picture.x_max = 0.5;
    picture.y_max = y_max;
    draw_rt_chart(surface, picture, 0, 0, 800, 600);
}

TEST(StudyChart, TheBandSwatchesSayWhatTheyShade)
{
    RecordingSurface surface;
    draw_band_chart(surface, nine_line_band(0.0), 0, 0, 800, 600);
    const RecordedText* outer = text_of(surface, "5% to 95% of runs");
    const RecordedText* inner = text_of(surface, "25% to 75% of runs");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_GT(outer->y, inner->y);  // the outer band's row first, at the top
    // Each row's swatch lies beside its text, in the row's height, and the
    // lighter one is the outer band's.
    int found = 0;
    for (const RecordingSurface::Fill& fill : surface.fills) {
        int low = 0, high = 0;
        extent(fill, low, high);
        for (const RecordedText* row : {outer, inner}) {
            if (low > row->y - surface.text_height() && high <= row->y && fill.points.front().x < row->x) {
                // A rectangle of most of the row's height: its four corners.
                EXPECT_GE(high - low, surface.text_height() / 2) << row->text;
                ASSERT_EQ(fill.points.size(), 4u);
                const int left = fill.points.front().x, right = fill.points[1].x;
                for (const SurfacePoint corner : {SurfacePoint{left, low}, SurfacePoint{left, high},
                                                  SurfacePoint{right, low}, SurfacePoint{right, high}}) {
                    EXPECT_TRUE(has_point(fill, corner))
                        << row->text << " lacks its corner " << corner.x << "," << corner.y;
                }
                const double both = 1.0 - (1.0 - OUTER_BAND_OPACITY) * (1.0 - INNER_BAND_OPACITY);
                EXPECT_EQ(fill.style.opacity, row == outer ? OUTER_BAND_OPACITY : both) << row->text;
                ++found;
            }
        }
    }
    EXPECT_EQ(found, 2);
}

class ObservedLegend : public ChartTest {};

TEST_F(ObservedLegend, TheObservationsRowLiesBelowTheCurvesRowsAndOverlapsNone)
{
    calculate(MODE_NONE);
    ObservedMarks marks;
    marks.points = {{20, 100}, {40, 300}};
    marks.label = "observed new I/day";
    marks.model = {{1, 1}, {2, 2}};
    marks.model_label = "model new I/day";
    for (const int height : {30, 16, 60}) {
        RecordingSurface& surface = draw(height);
        draw_observed_marks(surface, marks);
        int lowest_curve_row = 1 << 30;
        for (const char* name : SimulationSettings.compartment_names) {
            const RecordedText* row = text_of(surface, name);
            ASSERT_NE(row, nullptr) << name;
            lowest_curve_row = std::min(lowest_curve_row, row->y);
        }
        const RecordedText* observed = text_of(surface, marks.label);
        const RecordedText* model = text_of(surface, marks.model_label);
        ASSERT_NE(observed, nullptr);
        ASSERT_NE(model, nullptr);
        // A row of text runs from its y down one row's spacing: the
        // observations' rows come next below the curves' last row.
        const int spacing = text_of(surface, "Susceptible")->y - text_of(surface, "Exposed")->y;
        ASSERT_GT(spacing, 0);
        EXPECT_EQ(observed->y, lowest_curve_row - spacing) << height;
        EXPECT_EQ(model->y, observed->y - spacing) << height;
        EXPECT_EQ(observed->x, text_of(surface, "Recovered")->x) << height;
        // The legend's diamond (the last fill) lies in its own row, solid
        // like the marks.
        EXPECT_EQ(surface.fills.back().style.opacity, 1.0);
        int low = 0, high = 0;
        extent(surface.fills.back(), low, high);
        EXPECT_LE(high, observed->y) << height;
        EXPECT_GT(low, observed->y - spacing) << height;
    }
}

// The model's incidence line is drawn inside the frame only: a stretch
// towards a value far above the value axis is left out, not drawn across
// the titles.
TEST_F(ObservedLegend, TheModelLineStaysInsideTheFrame)
{
    calculate(MODE_NONE);
    ObservedMarks inside;
    inside.points = {{20, 100}};
    inside.label = "observed new I/day";
    inside.model = {{1, 1}, {2, 2}};
    inside.model_label = "model new I/day";
    ObservedMarks leaving = inside;
    leaving.model.push_back({3, 1e9});
    draw_observed_marks(draw(), inside);
    const std::size_t drawn = surface_.segments_in(INCIDENCE_COLOUR).size();
    draw_observed_marks(draw(), leaving);
    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(surface_.segments_in(INCIDENCE_COLOUR).size(), drawn);
}

// The horizontal extent of the legend's line in a colour, in the row of a
// legend text (drawn within the row's spacing below its top).
std::pair<int, int> legend_line_extent(const RecordingSurface& surface, Colour colour, const RecordedText& text,
                                       int spacing)
{
    std::pair<int, int> extent{1 << 30, -(1 << 30)};
    for (const RecordedSegment& s : surface.segments_in(colour)) {
        if (s.y0 == s.y1 && s.y0 < text.y && s.y0 > text.y - spacing) {
            extent.first = std::min({extent.first, s.x0, s.x1});
            extent.second = std::max({extent.second, s.x0, s.x1});
        }
    }
    return extent;
}

// On a band's and a comparison's chart, the observations' legend rows
// stand in the column of the chart's own: the model's line and the marker
// span the same width as the curves' lines, the texts start where theirs do.
TEST(StudyChart, TheObservationsLegendStandsInTheColumnOfTheCharts)
{
    ObservedMarks marks;
    marks.points = {{0.25, 2}};
    marks.label = "observed new I";
    marks.model = {{0.25, 1}, {0.5, 2}};
    marks.model_label = "model: new I per day";
    BandPicture band = nine_line_band(1.0);
    band.observed = marks;
    ComparisonPicture compared{};
    compared.compartment = 2;
    compared.curves.push_back(ComparedCurve{"a", {1, 2, 3}, 0.25, false});
    compared.observed = marks;
    init_curve_colours();
    const struct {
        const char* name;
        std::function<void(RecordingSurface&)> draw;
        const char* row;  // the chart's own legend row drawn as a line
        Colour colour;
    } charts[] = {
        {"band", [&](RecordingSurface& s) { draw_band_chart(s, band, 0, 0, 800, 600); }, "median", curve_colours[2]},
        {"comparison", [&](RecordingSurface& s) { draw_comparison_chart(s, compared, 0, 0, 800, 600); }, "a",
         comparison_line(0).colour},
    };
    for (const auto& chart : charts) {
        RecordingSurface surface;
        chart.draw(surface);
        const RecordedText* own = text_of(surface, chart.row);
        const RecordedText* observed = text_of(surface, marks.label);
        const RecordedText* model = text_of(surface, marks.model_label);
        ASSERT_TRUE(own != nullptr && observed != nullptr && model != nullptr) << chart.name;
        const int spacing = observed->y - model->y;
        ASSERT_GT(spacing, 0) << chart.name;
        EXPECT_EQ(observed->x, own->x) << chart.name;
        EXPECT_EQ(model->x, own->x) << chart.name;
        const std::pair<int, int> line = legend_line_extent(surface, chart.colour, *own, spacing);
        EXPECT_LT(line.first, line.second) << chart.name;
        EXPECT_EQ(legend_line_extent(surface, INCIDENCE_COLOUR, *model, spacing), line) << chart.name;
        // The marker (the last fill) is centred on the lines' middle.
        int left = 0, right = 0;
        extent(surface.fills.back(), left, right, &SurfacePoint::x);
        EXPECT_EQ(left + right, line.first + line.second) << chart.name;
    }
}

TEST(StudyChart, AValueAxisTopIsTheValueRoundedUpToOneTwoOrFive)
{
    const struct {
        double value, top;
    } cases[] = {
        {1000, 1000}, {100000, 100000}, {1e-3, 1e-3}, {2, 2},     {5, 5},
        {1000.5, 2000}, {0.3, 0.5},     {7, 10},      {1.5e7, 2e7}, {99999, 100000},
        {0, 1},       {-3, 1},          {NAN, 1},     {INFINITY, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_axis_top(c.value), c.top) << c.value;
    }
}

// The R(t) chart's value axis: the top given, or else the largest R(t)
// rounded up.
TEST(StudyChart, TheRtAxisTopIsGivenOrRounded)
{
    for (const double given : {0.0, 10.0}) {
        RecordingSurface surface;
        draw_rt(surface, {2.2, 2.0, 1.5}, given);
        const char* top = given > 0 ? "10" : "5.0";  // whole numbers from 10 up
        EXPECT_NE(text_of(surface, top), nullptr) << top;
    }
}

// One of each study chart, with beds in the care chart.
std::vector<std::pair<const char*, std::function<void(RecordingSurface&)>>> study_charts()
{
    const auto band = [](RecordingSurface& s) {
        BandPicture picture = nine_line_band(1.0);
        picture.ranges = "r0 2 to 3";
        draw_band_chart(s, picture, 0, 0, 800, 600);
    };
    const auto over = [](RecordingSurface& s) {
        BandPicture picture = nine_line_band(1.0);
        picture.compartment = QUANTITY_OVER;
        picture.lines.clear();
        picture.ranges = "r0 2 to 3";
        picture.over_ward = {0.0, 0.5, 1.0};
        picture.over_icu = {0.0, 0.25, 0.5};
        draw_band_chart(s, picture, 0, 0, 800, 600);
    };
    const auto compared = [](RecordingSurface& s) {
        ComparisonPicture picture{};
        picture.compartment = 2;
        picture.curves.push_back(ComparedCurve{"a", {1, 2, 3}, 0.25, false});
        picture.curves.push_back(ComparedCurve{"b", {3, 2, 1}, 0.25, true});
        draw_comparison_chart(s, picture, 0, 0, 800, 600);
    };
    const auto rt = [](RecordingSurface& s) { draw_rt(s, {2.0, 1.0, 0.5}, 0.0); };
    const auto care = [](RecordingSurface& s) {
        CarePicture picture;
        picture.x_max = 0.5;
        picture.ward = {1, 5, 2};
        picture.icu = {0, 2, 1};
        picture.ward_beds.assign(3, 3.0);
        picture.icu_beds.assign(3, 1.0);
        draw_care_chart(s, picture, 0, 0, 800, 600);
    };
    return {{"band", band}, {"over", over}, {"comparison", compared}, {"R(t)", rt}, {"care", care}};
}

// Every text of each study chart, where it stands: the caption's two lines,
// the ends of the axes (the value axis's top rounded up to 1, 2 or 5 times a
// power of ten over the largest value drawn), the units, "days" and the
// legend's rows, one under the other.
TEST(StudyChart, EveryStudyChartsTextsAreItsCaptionAxesAndLegend)
{
    const std::vector<std::vector<RecordedText>> texts = {
        {{0, 1100, "VALDORIC : band of I (infectious) over 9 runs"}, {0, 1065, "Ranges: r0 2 to 3"},
         {0, -20, "0"}, {2000, -20, "2"}, {-100, 0, "0"}, {-100, 1000, "20"}, {-160, 500, "Persons"},
         {-160, 460, "per 100K"}, {900, -20, "days"}, {1620, 983, "5% to 95% of runs"},
         {1620, 948, "25% to 75% of runs"}, {1620, 913, "median"}, {1620, 878, "central run"}},
        {{0, 1100, "VALDORIC : chance over capacity over 9 runs"}, {0, 1065, "Ranges: r0 2 to 3"},
         {0, -20, "0"}, {2000, -20, "0"}, {900, -20, "days"}, {-100, 0, "0"}, {-100, 1000, "100"},
         {-160, 500, "Runs"}, {-160, 460, "over, %"}, {1620, 983, "over ward beds"},
         {1620, 948, "over ICU beds"}},
        {{0, 1100, "VALDORIC : comparison of I (infectious)"}, {0, 1065, "Runs: a; baseline (dashed grey): b"},
         {0, -20, "0"}, {2000, -20, "0"}, {-100, 0, "0"}, {-100, 1000, "5"}, {-160, 500, "Persons"},
         {-160, 460, "per 100K"}, {900, -20, "days"}, {1620, 983, "a"}, {1620, 948, "b"}},
        {{0, 1100, "VALDORIC : R(t), the reproduction number in force"}, {0, 1065, ""}, {0, -20, "0"},
         {2000, -20, "0"}, {900, -20, "days"}, {-100, 0, "0.0"}, {-100, 1000, "2.0"}, {-160, 500, "R(t)"},
         {-160, 460, ""}, {1620, 983, "R(t)"}, {1620, 948, "R = 1"}, {1620, 913, "reduction in force"}},
        {{0, 1100, "VALDORIC : hospital beds occupied, against the beds there are"}, {0, 1065, ""},
         {0, -20, "0"}, {2000, -20, "0"}, {900, -20, "days"}, {-100, 0, "0"}, {-100, 1000, "5"},
         {-160, 500, "Beds"}, {-160, 460, "occupied"}, {1620, 983, "ward beds occupied"},
         {1620, 948, "ICU beds occupied"}, {1620, 913, "ward beds"}, {1620, 878, "ICU beds"},
         {1620, 843, "over capacity"}},
    };
    const auto charts = study_charts();
    ASSERT_EQ(charts.size(), texts.size());
    for (std::size_t k = 0; k < charts.size(); ++k) {
        RecordingSurface surface;
        charts[k].second(surface);
        ASSERT_EQ(surface.texts.size(), texts[k].size()) << charts[k].first;
        for (std::size_t j = 0; j < texts[k].size(); ++j) {
            const RecordedText& seen = surface.texts[j];
            EXPECT_TRUE(seen == texts[k][j]) << charts[k].first << " text " << j << ": " << seen.x << ","
                                             << seen.y << " \"" << seen.text << "\"";
        }
    }
}

// Whatever the size of the text, every legend text of every study chart ends
// inside the frame, a label's drop from its right edge (a monospace
// character is 0.6 of the text's height wide).
TEST(StudyChart, EveryStudyChartsLegendEndsInsideTheFrame)
{
    // And, where 60 characters fit across the frame, a comparison of names
    // of 60 characters and more (shown cut to 60).
    const auto long_names = [](RecordingSurface& s) {
        ComparisonPicture picture{};
        picture.compartment = 2;
        picture.curves.push_back(ComparedCurve{std::string(60, 'n'), {1, 2, 3}, 0.25, false});
        picture.curves.push_back(ComparedCurve{std::string(70, 'm'), {3, 2, 1}, 0.25, true});
        draw_comparison_chart(s, picture, 0, 0, 800, 600);
    };
    for (const int height : {30, 60, 90}) {
        const ChartLayout layout = chart_layout(height);
        auto charts = study_charts();
        if (height == 30) {
            charts.emplace_back("long names", long_names);
        }
        for (const auto& [name, draw] : charts) {
            RecordingSurface surface(height);
            draw(surface);
            int legend_texts = 0;
            for (const RecordedText& t : surface.texts) {
                if (t.x > 0 && t.y > 0) {
                    ++legend_texts;
                    EXPECT_LE(t.x + static_cast<int>(t.text.size()) * height * 6 / 10, layout.width - layout.label_drop)
                        << name << " at " << height << ": " << t.text;
                }
            }
            EXPECT_GE(legend_texts, 2) << name;
        }
    }
}

// Every study chart deletes each pen and font it makes, none while it is
// still selected: a page or a sweep draws many charts on one context.
TEST(StudyChart, EveryStudyChartDeletesWhatItMakes)
{
    for (const auto& [name, draw] : study_charts()) {
        RecordingSurface surface;
        draw(surface);
        EXPECT_GT(surface.objects_created(), 1) << name;
        EXPECT_EQ(surface.objects_deleted, surface.objects_created()) << name;
        EXPECT_FALSE(surface.deleted_while_selected) << name;
    }
}

// As the run chart's, every study chart's caption is two lines at the
// frame's left edge, the first a tenth of the frame's height above it and
// the second one line below that.
TEST(StudyChart, EveryStudyChartsCaptionIsTwoLinesAboveTheFramesLeftEdge)
{
    for (const auto& [name, draw] : study_charts()) {
        RecordingSurface surface;
        draw(surface);
        const auto first = std::find_if(surface.texts.begin(), surface.texts.end(), [](const RecordedText& t) {
            return t.text.rfind("VALDORIC : ", 0) == 0;
        });
        ASSERT_LT(first + 1, surface.texts.end()) << name;
        const RecordedText& second = first[1];
        EXPECT_EQ(first->x, 0) << name;
        EXPECT_EQ(first->y, SimulationSettings.chart_height * 11 / 10) << name;
        EXPECT_EQ(second.x, 0) << name << ": " << second.text;
        EXPECT_NEAR(first->y - second.y, surface.text_height() * 1.2, 1) << name << ": " << second.text;
    }
}

// As on the run chart, "days" lies under the middle of the time axis, on
// the line of the axis's end values and as far left of the middle as the
// value axis's labels are left of the frame.
TEST(StudyChart, EveryStudyChartsDaysLabelIsUnderTheMiddleOfTheTimeAxis)
{
    for (const auto& [name, draw] : study_charts()) {
        RecordingSurface surface;
        draw(surface);
        const RecordedText* first_day = nullptr;
        const RecordedText* lowest_value = nullptr;
        for (const RecordedText& t : surface.texts) {
            if (t.x == 0 && t.y < 0 && first_day == nullptr) {
                first_day = &t;
            }
            if (t.x < 0 && t.y == 0 && lowest_value == nullptr) {
                lowest_value = &t;
            }
        }
        const RecordedText* days = text_of(surface, "days");
        ASSERT_NE(first_day, nullptr) << name;
        ASSERT_NE(lowest_value, nullptr) << name;
        ASSERT_NE(days, nullptr) << name;
        EXPECT_EQ(first_day->text, "0") << name;
        EXPECT_EQ(days->y, first_day->y) << name;
        EXPECT_EQ(days->x, SimulationSettings.chart_width / 2 + lowest_value->x) << name;
    }
}

// A chart in dates keeps the persons per 100K unless another population
// is given; then its persons are of that population. The titles lie where
// the run chart's do: "Persons" half-way up, its unit below it.
TEST(StudyChart, TheUnitOfTheirPersonsIsTheirPopulations)
{
    for (const auto& [population, unit] : {std::pair{100000.0, "per 100K"}, std::pair{250000.0, "of 250000"}}) {
        BandPicture picture = nine_line_band(1.0);
        picture.planner.dated = true;
        picture.planner.start_day = 20000;
        picture.planner.population = population;
        RecordingSurface surface;
        draw_band_chart(surface, picture, 0, 0, 800, 600);
        const RecordedText* title = text_of(surface, "Persons");
        const RecordedText* below = text_of(surface, unit);
        ASSERT_NE(title, nullptr) << unit;
        ASSERT_NE(below, nullptr) << unit;
        EXPECT_EQ(title->y * 2, SimulationSettings.chart_height) << unit;
        EXPECT_EQ(below->x, title->x) << unit;
        EXPECT_LT(below->y, title->y) << unit;
    }
}

struct LegendRowSeen {
    const char* text;
    Colour colour;  // of its line or swatch
};

// A legend's rows top down at the top right: each text at the same x one
// line below the one before, with its line or swatch in its colour just
// left of it and inside its row.
void expect_legend(RecordingSurface& surface, const std::vector<LegendRowSeen>& rows, const char* chart)
{
    const int spacing = static_cast<int>(surface.text_height() * 1.2);
    const RecordedText* previous = nullptr;
    for (const LegendRowSeen& row : rows) {
        const RecordedText* text = nullptr;
        for (const RecordedText& t : surface.texts) {
            if (t.text == row.text && (text == nullptr || t.x > text->x)) {
                text = &t;
            }
        }
        ASSERT_NE(text, nullptr) << chart << ": " << row.text;
        EXPECT_GT(text->x, SimulationSettings.chart_width / 2) << chart << ": " << row.text;
        if (previous != nullptr) {
            EXPECT_EQ(text->x, previous->x) << chart << ": " << row.text;
            EXPECT_NEAR(previous->y - text->y, spacing, 1) << chart << ": " << row.text;
        }
        const auto beside = [&](int x_right, int y_low, int y_high) {
            return x_right < text->x && x_right > text->x - spacing && y_low >= text->y - spacing &&
                   y_high <= text->y;
        };
        bool marked = false;
        for (const RecordedSegment& s : surface.segments) {
            marked = marked || (s.colour == row.colour && s.y0 == s.y1 &&
                                beside(std::max(s.x0, s.x1), s.y0, s.y0));
        }
        for (const RecordingSurface::Fill& fill : surface.fills) {
            int low = 0, high = 0, right = fill.points.front().x;
            extent(fill, low, high);
            for (const SurfacePoint& p : fill.points) {
                right = std::max(right, p.x);
            }
            marked = marked || (fill.style.colour == row.colour && beside(right, low, high));
        }
        EXPECT_TRUE(marked) << chart << ": " << row.text << " has no line or swatch";
        previous = text;
    }
}

TEST(StudyChart, TheLegendsRowsShowWhatIsDrawn)
{
    const std::vector<std::pair<const char*, std::function<void(RecordingSurface&)>>> charts = study_charts();
    init_curve_colours();
    const Colour band = curve_colours[2], black = make_colour(0, 0, 0);
    const std::vector<LegendRowSeen> legends[] = {
        {{"5% to 95% of runs", band}, {"25% to 75% of runs", band}, {"median", band}, {"central run", black}},
        {{"over ward beds", WARD_COLOUR}, {"over ICU beds", ICU_COLOUR}},
        {{"a", comparison_line(0).colour}, {"b", baseline_line().colour}},
        {{"R(t)", RT_COLOUR}, {"R = 1", black}, {"reduction in force", REDUCTION_COLOUR}},
        {{"ward beds occupied", WARD_COLOUR}, {"ICU beds occupied", ICU_COLOUR}, {"ward beds", WARD_COLOUR},
         {"ICU beds", ICU_COLOUR}, {"over capacity", WARD_COLOUR}},
    };
    for (std::size_t k = 0; k < charts.size(); ++k) {
        RecordingSurface surface;
        charts[k].second(surface);
        expect_legend(surface, legends[k], charts[k].first);
    }
}

// The beds are a level line from the frame's left edge to the day they
// change (line 5, day 1.25), a step there, and a level line on to the
// right edge: 3 beds, then 6 (twice as high above the time axis).
TEST(StudyChart, TheBedsLineRunsFromEdgeToEdgeWithItsChanges)
{
    CarePicture picture;
    picture.x_max = 2.0;
    picture.ward.assign(9, 0.0);
    picture.icu.assign(9, 0.0);
    picture.ward_beds = {3, 3, 3, 3, 3, 6, 6, 6, 6};
    picture.icu_beds.assign(9, NAN);
    RecordingSurface surface;
    draw_care_chart(surface, picture, 0, 0, 800, 600);
    std::vector<RecordedSegment> beds;
    for (const RecordedSegment& segment : surface.segments_in(WARD_COLOUR)) {
        if (segment.y0 > 0 || segment.y1 > 0) {  // not the occupancy along the time axis
            beds.push_back(segment);
        }
    }
    const int W = SimulationSettings.chart_width;
    // The beds first; the legend's two swatches come after them.
    ASSERT_EQ(beds.size(), 5u);
    const int change = W * 5 / 8, three = beds[0].y0, six = beds[2].y0;
    EXPECT_EQ(beds[0], (RecordedSegment{0, three, change, three, WARD_COLOUR}));
    EXPECT_EQ(beds[1], (RecordedSegment{change, three, change, six, WARD_COLOUR}));
    EXPECT_EQ(beds[2], (RecordedSegment{change, six, W, six, WARD_COLOUR}));
    EXPECT_NEAR(six, 2 * three, 1);

    // Six beds over one step only (line 3), then two: each step goes from
    // the level before it to the one after it.
    picture.ward_beds = {3, 3, 3, 6, 2, 2, 2, 2, 2};
    RecordingSurface stepped;
    draw_care_chart(stepped, picture, 0, 0, 800, 600);
    beds.clear();
    for (const RecordedSegment& segment : stepped.segments_in(WARD_COLOUR)) {
        if (segment.y0 > 0 || segment.y1 > 0) {
            beds.push_back(segment);
        }
    }
    ASSERT_EQ(beds.size(), 7u);
    const int up = W * 3 / 8, down = W / 2, low = beds[0].y0, high = beds[2].y0, two = beds[4].y0;
    EXPECT_EQ(beds[0], (RecordedSegment{0, low, up, low, WARD_COLOUR}));
    EXPECT_EQ(beds[1], (RecordedSegment{up, low, up, high, WARD_COLOUR}));
    EXPECT_EQ(beds[2], (RecordedSegment{up, high, down, high, WARD_COLOUR}));
    EXPECT_EQ(beds[3], (RecordedSegment{down, high, down, two, WARD_COLOUR}));
    EXPECT_EQ(beds[4], (RecordedSegment{down, two, W, two, WARD_COLOUR}));
    EXPECT_NEAR(high, 3 * two, 1);
}

// The line R = 1 crosses the whole frame at a quarter of its height when
// the axis runs from 0 to 4; with an axis below 1 it is not drawn.
TEST(StudyChart, TheRtChartsLineOfOneIsAtOne)
{
    for (const double top : {4.0, 0.5}) {
        RecordingSurface surface;
        draw_rt(surface, {2.2, 2.0, 0.3}, top);
        std::vector<RecordedSegment> across;
        for (const RecordedSegment& segment : surface.segments_in(make_colour(0, 0, 0))) {
            if (segment.y0 == segment.y1 && std::min(segment.x0, segment.x1) == 0 &&
                std::max(segment.x0, segment.x1) == SimulationSettings.chart_width) {
                across.push_back(segment);
            }
        }
        if (top < 1) {
            EXPECT_TRUE(across.empty());
        } else {
            ASSERT_EQ(across.size(), 1u);
            EXPECT_EQ(across[0].y0 * 4, SimulationSettings.chart_height);
        }
    }
}

// A band's value axis fits the 95th percentile and the central run, not
// the few runs above them: figures up to 5 (P95) and 6 (max) give a top of 5.
TEST(StudyChart, TheBandsAxisFitsItsP95)
{
    double x_min = -1, x_max = -1, y_min = -1, y_max = -1;
    BandPicture picture = nine_line_band(0.0);
    band_axes(picture, x_min, x_max, y_min, y_max);
    EXPECT_EQ(x_max, 2.0);
    EXPECT_EQ(y_max, 5.0);
    // A line whose highest run overflowed still has its P95 fitted.
    picture.lines[4][BAND_P95] = 40;
    picture.lines[4][BAND_MAX] = INFINITY;
    band_axes(picture, x_min, x_max, y_min, y_max);
    EXPECT_EQ(y_max, 50.0);
}

// R(t) has its own value axis from 0, whatever axis of persons is given:
// its largest value rounded up, and at least 1.
TEST(StudyChart, RtHasItsOwnValueAxisInEveryStudy)
{
    for (const auto& [largest, top] : {std::pair{2.6, 5.0}, std::pair{0.4, 1.0}}) {
        for (const bool given : {false, true}) {
            double x_min = -1, x_max = -1, y_min = -1, y_max = -1;
            BandPicture band = nine_line_band(0.0);
            band.compartment = QUANTITY_RT;
            for (BandFigures& line : band.lines) {
                line.fill(largest / 2);
            }
            band.lines[3][BAND_P95] = largest;
            band.central.assign(band.lines.size(), largest / 4);
            band.axis_given = given;
            band.x_min = 0, band.x_max = 2, band.y_min = 100, band.y_max = 1000;
            band_axes(band, x_min, x_max, y_min, y_max);
            EXPECT_EQ(y_min, 0.0) << largest << given;
            EXPECT_EQ(y_max, top) << largest << given;

            ComparisonPicture compared{};
            compared.compartment = QUANTITY_RT;
            compared.curves.push_back(ComparedCurve{"a", {largest / 2, largest, 0.1}, 0.25, false});
            compared.axis_given = given;
            compared.x_min = 0, compared.x_max = 2, compared.y_min = 100, compared.y_max = 1000;
            y_min = y_max = -1;
            comparison_axes(compared, x_min, x_max, y_min, y_max);
            EXPECT_EQ(y_min, 0.0) << largest << given;
            EXPECT_EQ(y_max, top) << largest << given;
        }
    }
}

// Each compared line differs from every other in colour and in its dashes
// (so that they differ in grey too): a pattern of dash and gap pairs, none
// of them empty. The first line is solid; the baseline (the last here) grey.
TEST(StudyChart, EveryComparedLineHasItsOwnColourAndDashes)
{
    std::vector<LineStyle> styles;
    for (int n = 0; n < MAX_COMPARED_CURVES; ++n) {
        styles.push_back(comparison_line(n));
    }
    styles.push_back(baseline_line());
    EXPECT_EQ(styles.front().dash_count, 0);
    EXPECT_EQ(styles.back().colour, make_colour(0x80, 0x80, 0x80));
    for (std::size_t a = 0; a < styles.size(); ++a) {
        const LineStyle& style = styles[a];
        EXPECT_EQ(style.dash_count % 2, 0) << a;
        ASSERT_LE(style.dash_count, 4) << a;
        for (int k = 0; k < style.dash_count; ++k) {
            EXPECT_GT(style.dashes[k], 0.0) << a << " dash " << k;
        }
        for (std::size_t b = 0; b < a; ++b) {
            EXPECT_NE(style.colour, styles[b].colour) << a << " " << b;
            const bool same_dashes =
                style.dash_count == styles[b].dash_count &&
                std::equal(style.dashes, style.dashes + style.dash_count, styles[b].dashes);
            EXPECT_FALSE(same_dashes) << a << " " << b;
        }
    }
}

// A comparison's legend moves left for long names, but no further than a
// name of 60 characters needs: a longer one is cut, and the legend stays
// inside the frame. Its rows run down from the top of the picture, one
// row's spacing apart, as the run chart's do.
TEST(StudyChart, TheComparisonLegendStaysOnThePicture)
{
    ComparisonPicture picture{};
    picture.compartment = 2;
    picture.curves.push_back(ComparedCurve{std::string(200, 'n'), {1, 2, 3}, 0.25, false});
    picture.curves.push_back(ComparedCurve{"second", {1, 2, 3}, 0.25, false});
    RecordingSurface surface;
    draw_comparison_chart(surface, picture, 0, 0, 800, 600);
    const RecordedText* first = nullptr;
    for (const RecordedText& text : surface.texts) {
        if (text.text.rfind("nnnn", 0) == 0) {
            EXPECT_EQ(first, nullptr) << "drawn twice";
            first = &text;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->x, 0);  // the frame's left edge
    EXPECT_EQ(first->text.size(), 60u);
    // A row runs from its y down: the first one's top is the frame's top
    // less half a row's spacing.
    const RecordedText* second = text_of(surface, "second");
    ASSERT_NE(second, nullptr);
    const int spacing = first->y - second->y;
    EXPECT_GE(spacing, surface.text_height());
    EXPECT_EQ(first->y, SimulationSettings.chart_height - spacing / 2);
    EXPECT_EQ(second->x, first->x);
}

// Axes fitted to a study's runs: from day 0 to the span (a span of 0, a
// run of one line, still gets a day), from 0 to the largest value rounded
// up; given axes as they are.
TEST(StudyChart, FittedAxesCoverTheSpanAndTheValues)
{
    const double given[4] = {5, 50, 1, 2};
    const struct {
        bool given;
        double span, largest;
        double x_max, y_max;
    } cases[] = {{false, 200, 2.5e4, 200, 5e4}, {false, 0, 3, 1, 5}, {true, 200, 2.5e4, 50, 2}};
    for (const auto& c : cases) {
        double x_min = -1, x_max = -1, y_min = -1, y_max = -1;
        study_axes(c.given, given, c.span, c.largest, x_min, x_max, y_min, y_max);
        EXPECT_EQ(x_min, c.given ? 5 : 0) << c.span;
        EXPECT_EQ(x_max, c.x_max) << c.span;
        EXPECT_EQ(y_min, c.given ? 1 : 0) << c.span;
        EXPECT_EQ(y_max, c.y_max) << c.span;
    }
}

}  // namespace

// The band's median and its central run are each one line through their
// values, line after line: a median of j + 3 at line j in the band's own
// colour, and a central run of j + 1 in black (the frame, grid and legend
// swatches are all level or upright, these lines rise).
TEST(StudyChart, TheBandsMedianAndCentralRunAreDrawnThroughTheirValues)
{
    BandPicture picture = nine_line_band(1.0);
    for (int j = 0; j < 9; ++j) {
        picture.central[static_cast<std::size_t>(j)] = j + 1;
    }
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    band_axes(picture, x_min, x_max, y_min, y_max);
    ASSERT_EQ(x_max, 2.0);
    RecordingSurface surface;
    draw_band_chart(surface, picture, 0, 0, 800, 600);

    const int W = SimulationSettings.chart_width, H = SimulationSettings.chart_height;
    std::vector<RecordedSegment> median, central;
    for (const RecordedSegment& s : surface.segments) {
        if (s.x0 != s.x1 && s.y0 != s.y1) {
            (s.colour == make_colour(0, 0, 0) ? central : median).push_back(s);
        }
    }
    for (const auto& [segments, offset] : {std::pair{&median, 3}, std::pair{&central, 1}}) {
        ASSERT_EQ(segments->size(), 8u) << offset;
        for (int j = 1; j <= 8; ++j) {
            const RecordedSegment& s = (*segments)[static_cast<std::size_t>(j - 1)];
            EXPECT_EQ(s.x0, W * (j - 1) / 8) << offset << " line " << j;
            EXPECT_EQ(s.x1, W * j / 8) << offset << " line " << j;
            EXPECT_NEAR(s.y0, H * (j - 1 + offset) / y_max, 1) << offset << " line " << j;
            EXPECT_NEAR(s.y1, H * (j + offset) / y_max, 1) << offset << " line " << j;
        }
    }
    EXPECT_NE(median.front().colour, make_colour(0, 0, 0));
}

// The comparison's caption names the compartment, then the runs in their
// order and the baseline apart, as the legend's lines show them.
TEST(StudyChart, TheComparisonsCaptionNamesTheRunsAndTheBaseline)
{
    ComparisonPicture picture{};
    picture.compartment = 2;
    picture.curves = {ComparedCurve{"masks", {1, 2, 3}, 0.25, false},
                      ComparedCurve{"none", {3, 2, 1}, 0.25, true},
                      ComparedCurve{"closure", {2, 2, 2}, 0.25, false}};
    RecordingSurface surface;
    draw_comparison_chart(surface, picture, 0, 0, 800, 600);
    EXPECT_NE(text_of(surface, "Runs: masks, closure; baseline (dashed grey): none"), nullptr);
    picture.curves.erase(picture.curves.begin() + 1);
    RecordingSurface without;
    draw_comparison_chart(without, picture, 0, 0, 800, 600);
    EXPECT_NE(text_of(without, "Runs: masks, closure"), nullptr);
}
