// A band's figures are order statistics of single runs: a range of no width
// gives the single run bit for bit, a small set gives what sorting every
// run kept whole gives, the threads change nothing, and what cannot be a
// band is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run_summary.h"
#include "engine/simulation_run.h"
#include "scenario/scenario_file.h"
#include "studies/band.h"
#include "studies/care_figures.h"

namespace {

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

BandRequest request_of(const std::string& toml, const std::vector<std::string>& ranges,
                       BandDesign design, unsigned long long count, int threads = 1)
{
    BandRequest request;
    request.base = read_scenario(toml, "base.toml");
    for (const std::string& range : ranges) {
        add_band_range(request, range, "--range " + range);
    }
    request.design = design;
    request.count = count;
    request.threads = threads;
    return request;
}

// Every member run alone, as a single run.
std::vector<ComparedRun> member_runs(const BandRequest& request, unsigned long long members)
{
    std::vector<ComparedRun> runs;
    for (unsigned long long m = 0; m < members; ++m) {
        const std::vector<double> values = band_member_values(request, m);
        Scenario scenario = request.base;
        for (std::size_t j = 0; j < values.size(); ++j) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", values[j]);
            scenario.texts[request.ranges[j].key] = ScenarioText{text, "test"};
        }
        runs.push_back(run_scenario(NamedScenario{"member", scenario}));
    }
    return runs;
}

// Written out as the textbook gives it, apart from the study's code: sorted
// with NaNs last, x[h] + (h - floor h)(x[h+1] - x[h]), NaN when either is.
double type7(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end(), [](double a, double b) {
        return std::isnan(a) ? false : std::isnan(b) ? true : a < b;
    });
    const double h = (values.size() - 1) * p;
    const std::size_t lo = static_cast<std::size_t>(std::floor(h));
    if (lo + 1 >= values.size() || h == std::floor(h)) {
        return values[lo];
    }
    const double a = values[lo], b = values[lo + 1];
    if (std::isnan(a) || std::isnan(b)) {
        return NAN;
    }
    return a == b ? a : a + (h - std::floor(h)) * (b - a);
}

// Equal, or both not a number.
bool same_figure(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

TEST(Band, ARangeOfNoWidthIsTheSingleRunBitForBit)
{
    const char* toml = "r0 = 2.7\n[[one_time]]\nreduction = 0.5\nfrom = 20\nto = 60\n";
    for (const BandDesign design : {BandDesign::grid, BandDesign::sobol}) {
        const Band band = run_band(
            request_of(toml, {"r0=2.7:2.7", "latent=4.6:4.6"}, design, 3));
        const ComparedRun single = run_scenario(NamedScenario{"single", read_scenario(toml, "s")});
        ASSERT_EQ(band.lines.size(), single.lines.size());
        for (std::size_t j = 0; j < band.lines.size(); ++j) {
            for (int c = 0; c < MAX_EQUATIONS; ++c) {
                for (const double v : band.lines[j].compartments[c]) {
                    ASSERT_TRUE(same_bits(v, state_value(single.lines[j], c)))
                        << "line " << j << " compartment " << c;
                }
            }
            EXPECT_TRUE(same_bits(band.lines[j].t, j * 0.25)) << j;
        }
        const double figures[4] = {single.summary.peak_infectious, single.summary.peak_day,
                                   attack_rate(single.summary),
                                   days_under_reduction(single.summary)};
        ASSERT_EQ(band.summary.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            for (const double v : band.summary[k].second) {
                EXPECT_TRUE(same_bits(v, figures[k])) << band.summary[k].first;
            }
        }
    }
}

// Every line's figures, in every mode, with members whose interventions
// switch at different steps and members that overflow: the quantiles of
// the members run one at a time.
TEST(Band, FiguresAreTheQuantilesOfEveryRunKeptAndSorted)
{
    struct Case {
        const char* toml;
        std::vector<std::string> ranges;
        BandDesign design;
        unsigned long long count;
        unsigned long long members;
    } cases[] = {
        {"t_max = 120\n[intermittent]\nreduction = 0.7\non = 300\noff = 60\n",
         {"r0=2:3.5", "infectious=4:7", "intermittent.on=200:400"}, BandDesign::grid, 3, 27},
        {"t_max = 120\n[intermittent]\nreduction = 0.7\non = 300\noff = 60\n",
         {"r0=2:3.5", "infectious=4:7", "intermittent.on=200:400"}, BandDesign::sobol, 11, 11},
        {"t_max = 100\n[[one_time]]\nreduction = 0.6\nfrom = 10\nto = 40\n"
         "[[one_time]]\nreduction = 0.2\nfrom = 40\nto = 60\n[[one_time]]\nreduction = 0.9\nfrom = 70\nto = 80\n",
         {"one_time.1.from=5.1:20.3", "one_time.2.to=45:65.7", "r0=1.5:3"}, BandDesign::sobol, 23, 23},
        {"t_max = 60\n", {"r0=2:1e40", "latent=2:9"}, BandDesign::sobol, 17, 17},
    };
    for (const Case& c : cases) {
        const BandRequest request = request_of(c.toml, c.ranges, c.design, c.count);
        const Band band = run_band(request);
        ASSERT_EQ(band.members, c.members);
        const std::vector<ComparedRun> runs = member_runs(request, band.members);
        for (std::size_t j = 0; j < band.lines.size(); ++j) {
            for (int comp = 0; comp < MAX_EQUATIONS; ++comp) {
                std::vector<double> values;
                for (const ComparedRun& run : runs) {
                    values.push_back(state_value(run.lines[j], comp));
                }
                for (int k = 0; k < BAND_FIGURES; ++k) {
                    ASSERT_TRUE(same_figure(band.lines[j].compartments[comp][k],
                                            type7(values, BAND_PROBABILITIES[k])))
                        << c.toml << "line " << j << " compartment " << comp << " figure " << k
                        << ": " << band.lines[j].compartments[comp][k] << " against "
                        << type7(values, BAND_PROBABILITIES[k]);
                }
            }
        }
        const auto summary_values = [&](auto figure) {
            std::vector<double> values;
            for (const ComparedRun& run : runs) {
                values.push_back(figure(run.summary));
            }
            return values;
        };
        const std::vector<double> expected[4] = {
            summary_values([](const RunSummary& r) { return r.peak_infectious; }),
            summary_values([](const RunSummary& r) { return r.peak_day; }),
            summary_values([](const RunSummary& r) { return attack_rate(r); }),
            summary_values([](const RunSummary& r) { return days_under_reduction(r); })};
        for (int f = 0; f < 4; ++f) {
            for (int k = 0; k < BAND_FIGURES; ++k) {
                EXPECT_TRUE(same_figure(band.summary[f].second[k], type7(expected[f], BAND_PROBABILITIES[k])))
                    << c.toml << band.summary[f].first << " " << k;
            }
        }
    }
}

TEST(Band, AHigherR0RangeKeepsItsFiguresInOrder)
{
    const Band band = run_band(request_of("", {"r0=1.5:3.5"}, BandDesign::sobol, 64, 2));
    const auto attack = [](double r0) {
        char toml[40];
        std::snprintf(toml, sizeof toml, "r0 = %g\n", r0);
        return attack_rate(run_scenario(NamedScenario{"end", read_scenario(toml, "e")}).summary);
    };
    const BandFigures& rates = band.summary[2].second;
    EXPECT_GT(rates[BAND_MEDIAN], attack(1.5));
    EXPECT_LT(rates[BAND_MEDIAN], attack(3.5));
    for (const BandLine& line : band.lines) {
        for (const BandFigures& f : line.compartments) {
            for (int k = 1; k < BAND_FIGURES; ++k) {
                ASSERT_LE(f[k - 1], f[k]) << "t " << line.t;
            }
        }
    }
}

TEST(Band, ThreadsAndStepsChangeNothing)
{
    BandRequest request = request_of("", {"r0=2:3", "latent=3:6"}, BandDesign::sobol, 200, 1);
    const std::string one = band_csv(run_band(request));
    request.threads = 2;
    EXPECT_EQ(band_csv(run_band(request)), one);
    BandRun stepped(request);
    int calls = 0;
    while (!stepped.advance(5)) {
        ++calls;
    }
    EXPECT_EQ(calls, 160);  // 801 lines, 5 at a time
    EXPECT_EQ(band_csv(stepped.band()), one);
}

// How many more times a stopping band may ask before it is told to stop.
int asks_before_stop = 0;
bool stop_after_some_asks()
{
    return asks_before_stop-- <= 0;
}

// A band told to stop between lines stops there for good: it is not done,
// however often it is advanced, and it says it was stopped. One told so at
// once (while its members are made) has no line done.
TEST(Band, AStopBetweenLinesIsFinal)
{
    for (const int asks : {0, 3}) {
        BandRequest request = request_of("", {"r0=2:3"}, BandDesign::grid, 2000);
        request.stop_requested = stop_after_some_asks;
        asks_before_stop = asks;
        BandRun run(request);
        EXPECT_FALSE(run.advance(8)) << asks;
        EXPECT_FALSE(run.advance(8000)) << asks;
        EXPECT_TRUE(run.stopped()) << asks;
        EXPECT_LT(run.lines_done(), run.line_count()) << asks;
        const int done = run.lines_done();
        if (asks == 0) {
            EXPECT_EQ(done, 0);
        }
        asks_before_stop = 1000000;  // asking again does not undo the stop
        EXPECT_FALSE(run.advance(8000)) << asks;
        EXPECT_EQ(run.lines_done(), done) << asks;
    }
}

TEST(Band, MembersCoverTheRangesWithTheirEnds)
{
    const BandRequest grid = request_of("", {"r0=2:3", "latent=4:6"}, BandDesign::grid, 3);
    EXPECT_EQ(band_member_values(grid, 0), (std::vector<double>{2, 4}));
    EXPECT_EQ(band_member_values(grid, 1), (std::vector<double>{2, 5}));
    EXPECT_EQ(band_member_values(grid, 8), (std::vector<double>{3, 6}));
    // The high end exactly, though 0.7 plus (3.1 - 0.7) is 3.1000000000000005.
    const BandRequest ends = request_of("", {"r0=0.7:3.1"}, BandDesign::grid, 3);
    EXPECT_EQ(band_member_values(ends, 0), std::vector<double>{0.7});
    EXPECT_EQ(band_member_values(ends, 2), std::vector<double>{3.1});
    // Sobol's sequence without the origin: its first point is the middle.
    const BandRequest sobol = request_of("", {"r0=2:3", "latent=4:6"}, BandDesign::sobol, 4);
    EXPECT_EQ(band_member_values(sobol, 0), (std::vector<double>{2.5, 5}));
    EXPECT_EQ(band_member_values(sobol, 1), (std::vector<double>{2.75, 4.5}));
    EXPECT_EQ(band_member_values(sobol, 2), (std::vector<double>{2.25, 5.5}));
}

TEST(Band, WhatCannotBeABandIsRefused)
{
    struct Case {
        std::vector<std::string> ranges;
        BandDesign design;
        unsigned long long count;
        const char* message;
    } cases[] = {
        {{"r0=3:2"}, BandDesign::grid, 3, "--range r0=3:2: the low end is above the high end"},
        {{"r1=2:3"}, BandDesign::grid, 3, "--range r1=2:3: no setting has the key \"r1\""},
        {{"name=2:3"}, BandDesign::grid, 3, "--range name=2:3: no setting has the key \"name\""},
        // The bounds' colon is looked for after the "=".
        {{"r:0=2:3"}, BandDesign::grid, 3, "--range r:0=2:3: no setting has the key \"r:0\""},
        {{"r0:2=3"}, BandDesign::grid, 3, "--range r0:2=3: expected KEY=LOW:HIGH"},
        {{"axis.y_max=2:3"}, BandDesign::grid, 3, "--range axis.y_max=2:3: \"axis.y_max\" only changes the chart, "
         "not the run; it cannot be varied"},
        {{"t_max=100:200"}, BandDesign::grid, 3, "--range t_max=100:200: the span cannot be varied (every run must "
         "have the same lines)"},
        {{"population=1000:2000"}, BandDesign::grid, 3, "--range population=1000:2000: \"population\" only changes "
         "the units of the answers, not the run; it cannot be varied"},
        {{"start_date=1:2"}, BandDesign::grid, 3, "--range start_date=1:2: \"start_date\" only changes the units "
         "of the answers, not the run; it cannot be varied"},
        {{"r0=-1e308:1e308"}, BandDesign::grid, 3, "--range r0=-1e308:1e308: the range is too wide to divide"},
        {{"r0=2:x"}, BandDesign::grid, 3, "--range r0=2:x: \"x\" is not a finite number"},
        {{"r0=2:3", "r0=1:2"}, BandDesign::grid, 3, "--range r0=1:2: \"r0\" has a range already"},
        {{"r0=2:3"}, BandDesign::grid, 1, "--points must be at least 2 (both ends of every range), not 1"},
        {{"r0=2:3"}, BandDesign::sobol, MAX_BAND_MEMBERS + 1, "--samples must be from 1 to 1000000, not 1000001"},
        {{"r0=2:3", "latent=4:6", "infectious=4:6"}, BandDesign::grid, 101, "a grid of 101 points on 3 ranges has "
         "more than 1000000 members; give fewer points or use --samples"},
        {{}, BandDesign::grid, 3, "a band needs at least one --range"},
        {{"latent=0:4"}, BandDesign::grid, 3, "--range latent=0:4 \"0\": a period must not be zero, nor so small "
         "that 1/period overflows"},
    };
    for (const Case& c : cases) {
        try {
            run_band(request_of("", c.ranges, c.design, c.count));
            ADD_FAILURE() << c.message << ": not refused";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // A band refused while its members are made leaves the settings and
    // rates of the last run as they were.
    apply_scenario(read_scenario("r0 = 2.2\n[care]\nhospital_fraction = 0.05\n", "last.toml"));
    ASSERT_EQ(run_simulation(MODE_NONE, RunOutput{}), RUN_OK);
    const SimulationSettingsRecord settings = SimulationSettings;
    const ModelRatesRecord rates = ModelRates;
    const CareRatesRecord care = CareRates;
    EXPECT_THROW(run_band(request_of("[care]\nhospital_fraction = 0.1\n", {"r0=1:3", "latent=0:4"},
                                     BandDesign::grid, 3)),
                 ScenarioError);
    EXPECT_EQ(SimulationSettings.r0, settings.r0);
    EXPECT_EQ(SimulationSettings.latent_period, settings.latent_period);
    EXPECT_EQ(std::memcmp(&ModelRates, &rates, sizeof rates), 0);
    EXPECT_EQ(std::memcmp(&CareRates, &care, sizeof care), 0);

    // An intervention's range cannot join the other intervention.
    BandRequest request;
    request.base = read_scenario("[intermittent]\nreduction = 0.5\n", "b.toml");
    EXPECT_THROW(add_band_range(request, "one_time.1.from=1:2", "--range"), ScenarioError);
}

}  // namespace

namespace {

// Members that overflow are counted, line by line and in all, and said in
// every output: their NaNs would otherwise pass for figures.
TEST(Band, MembersThatLeaveTheNumbersAreCountedAndReported)
{
    // R_0 = 1e40 overflows within a few steps; R_0 = 2 does not.
    const Band band = run_band(request_of("t_max = 20\n", {"r0=2:1e40"}, BandDesign::grid, 3));
    EXPECT_EQ(band.members_not_finite, 2u);
    EXPECT_EQ(band.lines.front().not_finite, 0u);
    EXPECT_EQ(band.lines.back().not_finite, 2u);
    const std::string csv = band_csv(band);
    EXPECT_NE(csv.find(",not_finite\n"), std::string::npos);
    EXPECT_EQ(csv.substr(csv.rfind(',', csv.size() - 2)), ",2\n");
    EXPECT_NE(band_json(band, 2).find("\"members_not_finite\": 2,"), std::string::npos);
    const std::string table = band_table(band);
    EXPECT_NE(table.find("not finite: 2 of the 3 runs"), std::string::npos) << table;
    EXPECT_EQ(table.find("nan"), std::string::npos) << table;

    // A single one is said too.
    const Band one = run_band(request_of("t_max = 20\n", {"r0=2:1e40"}, BandDesign::grid, 2));
    EXPECT_NE(band_table(one).find("not finite: 1 of the 2 runs"), std::string::npos) << band_table(one);

    const Band fine = run_band(request_of("t_max = 20\n", {"r0=2:3"}, BandDesign::grid, 3));
    EXPECT_EQ(fine.members_not_finite, 0u);
    EXPECT_EQ(band_table(fine).find("not finite"), std::string::npos);
}

}  // namespace

namespace {

// A town whose beds are outgrown for part of the year, with the ward's
// beds changed on day 60 and a one-time reduction from day 40.
const char* const CARE_TOWN =
    "population = 250000\nt_max = 250\nr0 = 1.8\n[initial]\nE = 2\n"
    "[[one_time]]\nreduction = 0.3\nfrom = 40\nto = 90\n"
    "[care]\nhospital_fraction = 0.02\nadmission_delay = 6\nhospital_stay = 8\n"
    "icu_fraction = 0.15\nicu_stay = 10\nhospital_beds = 120\nicu_beds = 12\n"
    "[[care.capacity]]\nfrom = 60\nhospital_beds = 150\n";

double occupancy(const ComparedRun& run, std::size_t line, bool icu)
{
    return in_persons(run.care_lines[line][icu ? CARE_ICU : CARE_WARD], run.planner);
}

TEST(BandCare, ARangeOfNoWidthIsTheSingleRunWithItsCare)
{
    const Band band = run_band(request_of(CARE_TOWN, {"r0=1.8:1.8"}, BandDesign::sobol, 5, 2));
    const ComparedRun single = run_scenario(NamedScenario{"single", read_scenario(CARE_TOWN, "s")});
    ASSERT_EQ(band.lines.size(), single.care_lines.size());
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        for (int k = 0; k < BAND_FIGURES; ++k) {
            ASSERT_TRUE(same_bits(band.lines[j].ward[k], occupancy(single, j, false))) << j;
            ASSERT_TRUE(same_bits(band.lines[j].icu[k], occupancy(single, j, true))) << j;
            ASSERT_TRUE(same_bits(band.lines[j].compartments[2][k], single.lines[j].I)) << j;
        }
        // Every member is over or none is.
        const double t = static_cast<double>(j) * 0.25;
        EXPECT_EQ(band.lines[j].ward_over_share,
                  occupancy(single, j, false) > (t < 60 ? 120 : 150) ? 1.0 : 0.0) << j;
    }
    for (const bool icu : {false, true}) {
        const CapacityFigures f = capacity_figures(single, icu);
        const std::string kind = icu ? "icu_" : "ward_";
        const std::pair<std::string, double> expected[] = {
            {kind + "peak", f.peak}, {kind + "days_over", f.days_over}, {kind + "excess_bed_days", f.excess_bed_days}};
        for (const auto& [name, value] : expected) {
            const auto found = std::find_if(band.summary.begin(), band.summary.end(),
                                            [&](const auto& s) { return s.first == name; });
            ASSERT_NE(found, band.summary.end()) << name;
            for (const double v : found->second) {
                EXPECT_TRUE(same_bits(v, value)) << name << " " << v << " against " << value;
            }
        }
        EXPECT_GT(f.days_over, 0.0);  // the town does run out of beds
    }
}

// What the band's chart is given: axes given in the scenario (whatever
// other keys come after them), the beds in force at each line as the day
// table has them (a change on day 60.5 holds from day 61), and the
// central run's summary figures beside the band's.
TEST(BandCare, TheChartAndTableHaveTheBandsAxesBedsAndCentralFigures)
{
    const std::string town = std::string(CARE_TOWN) + "[[care.capacity]]\nfrom = 100.5\nhospital_beds = 90\n";
    const Band band = run_band(request_of(town + "[axis]\ny_max = 400\n", {"r0=1.7:1.9"}, BandDesign::grid, 2));
    const BandPicture picture = band_picture(band, QUANTITY_WARD);
    EXPECT_TRUE(picture.axis_given);
    EXPECT_EQ(picture.y_max, 400);
    EXPECT_EQ(picture.beds[4 * 100 + 3], 150);  // day 100.75
    EXPECT_EQ(picture.beds[4 * 101], 90);
    // The ICU's chart has the ICU's beds; a compartment's and R(t)'s have none.
    EXPECT_EQ(band_picture(band, QUANTITY_ICU).beds.size(), band.lines.size());
    for (const int quantity : {0, 1, 2, 3, QUANTITY_RT, QUANTITY_OVER}) {
        EXPECT_TRUE(band_picture(band, quantity).beds.empty()) << quantity;
    }
    const ComparedRun central = run_scenario(NamedScenario{"central", read_scenario(town, "c")});
    // The run's own care chart has the same beds at the same lines.
    const CarePicture care = care_picture(central);
    ASSERT_EQ(care.ward_beds.size(), central.care_lines.size());
    EXPECT_EQ(care.ward_beds[4 * 100 + 3], 150);
    EXPECT_EQ(care.ward_beds[4 * 101], 90);
    EXPECT_EQ(care.ward[4 * 101], occupancy(central, 4 * 101, false));
    const CapacityFigures ward = capacity_figures(central, false);
    // The peak's day: the first line of the largest occupancy, in days.
    std::size_t highest = 0;
    for (std::size_t j = 1; j < central.care_lines.size(); ++j) {
        highest = occupancy(central, j, false) > occupancy(central, highest, false) ? j : highest;
    }
    EXPECT_EQ(ward.peak_day, static_cast<double>(highest) / 4.0);
    EXPECT_GT(highest, 4u);
    ASSERT_GT(ward.excess_bed_days, ward.days_over);
    const std::string table = band_table(band);
    const std::string::size_type row = table.find("\nward_excess_bed_days");
    ASSERT_NE(row, std::string::npos) << table;
    const std::string line = table.substr(row + 1, table.find('\n', row + 1) - row - 1);
    EXPECT_EQ(line.substr(line.size() - 10), table_number(ward.excess_bed_days, 10, 6, "", 'g')) << line;
}

// Ward beds only from a day that differs between the runs (30, 50, 70,
// 90): before its day a run has no beds and is not over, and the chance
// over capacity is still a share of all the runs.
TEST(BandCare, RunsWithoutBedsYetAreNotOverCapacity)
{
    const BandRequest request = request_of(
        "population = 250000\nt_max = 150\nr0 = 1.8\n[initial]\nE = 2\n"
        "[care]\nhospital_fraction = 0.02\nadmission_delay = 6\nhospital_stay = 8\n"
        "icu_fraction = 0.15\nicu_stay = 10\n[[care.capacity]]\nfrom = 60\nhospital_beds = 5\n",
        {"care.capacity.1.from=30:90"}, BandDesign::grid, 4, 2);
    const Band band = run_band(request);
    const std::vector<ComparedRun> runs = member_runs(request, band.members);
    const double from[4] = {30, 50, 70, 90};
    int lines_with_some_beds = 0;
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        const double day = std::floor(static_cast<double>(j) * 0.25);
        int over = 0, with_beds = 0;
        for (std::size_t m = 0; m < runs.size(); ++m) {
            with_beds += day >= from[m] ? 1 : 0;
            over += day >= from[m] && occupancy(runs[m], j, false) > 5 ? 1 : 0;
        }
        lines_with_some_beds += with_beds > 0 && with_beds < 4 && over > 0 ? 1 : 0;
        if (with_beds == 0) {
            ASSERT_TRUE(std::isnan(band.lines[j].ward_over_share)) << j;
        } else {
            ASSERT_EQ(band.lines[j].ward_over_share, over / 4.0) << j;
        }
    }
    EXPECT_GT(lines_with_some_beds, 0);
}

// With R_0 and the ICU's beds both ranged (a grid of 4 x 4) the band's
// figures of the beds are the quantiles of the members' own runs, and the
// chance over capacity at each line is the share of the runs whose
// occupancy is above the beds in force for them that day.
TEST(BandCare, ChanceOverCapacityIsTheShareOfRunsOverTheirBeds)
{
    const BandRequest request =
        request_of(CARE_TOWN, {"r0=1.4:2.2", "care.icu_beds=6:20"}, BandDesign::grid, 4, 2);
    const Band band = run_band(request);
    ASSERT_EQ(band.members, 16u);
    const std::vector<ComparedRun> runs = member_runs(request, band.members);
    int lines_partly_over = 0;
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        const double day = std::floor(static_cast<double>(j) * 0.25);
        for (const bool icu : {false, true}) {
            int over = 0;
            std::vector<double> values;
            for (const ComparedRun& run : runs) {
                // The beds as the scenario gives them: ward beds 120 until
                // day 60, then 150; the member's own ICU beds.
                const double beds = icu ? run.care.icu_beds : day < 60 ? 120.0 : 150.0;
                over += occupancy(run, j, icu) > beds ? 1 : 0;
                values.push_back(occupancy(run, j, icu));
            }
            const double share = icu ? band.lines[j].icu_over_share : band.lines[j].ward_over_share;
            ASSERT_EQ(share, static_cast<double>(over) / 16.0) << "line " << j << (icu ? " ICU" : " ward");
            lines_partly_over += over > 0 && over < 16 ? 1 : 0;
            if (j % 29 == 0) {
                const BandFigures& figures = icu ? band.lines[j].icu : band.lines[j].ward;
                for (int k = 0; k < BAND_FIGURES; ++k) {
                    EXPECT_EQ(figures[k], type7(values, BAND_PROBABILITIES[k])) << j << " " << k;
                }
            }
        }
    }
    EXPECT_GT(lines_partly_over, 100);
    std::vector<double> days_over;
    for (const ComparedRun& run : runs) {
        days_over.push_back(capacity_figures(run, false).days_over);
    }
    const auto found = std::find_if(band.summary.begin(), band.summary.end(),
                                    [](const auto& s) { return s.first == "ward_days_over"; });
    ASSERT_NE(found, band.summary.end());
    for (int k = 0; k < BAND_FIGURES; ++k) {
        EXPECT_EQ(found->second[k], type7(days_over, BAND_PROBABILITIES[k])) << k;
    }
    // The outputs carry them: the CSV's last two columns, the JSON of "over".
    const std::string csv = band_csv(band);
    EXPECT_NE(csv.find(",ward_min,"), std::string::npos);
    EXPECT_NE(csv.find(",ward_over_share,icu_over_share\n"), std::string::npos);
    EXPECT_NE(band_json(band, QUANTITY_OVER).find("\"compartment\": \"over\""), std::string::npos);
    // The chart of "over" has both shares at every line.
    const BandPicture over = band_picture(band, QUANTITY_OVER);
    ASSERT_EQ(over.over_ward.size(), band.lines.size());
    ASSERT_EQ(over.over_icu.size(), band.lines.size());
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        EXPECT_EQ(over.over_ward[j], band.lines[j].ward_over_share) << j;
        EXPECT_EQ(over.over_icu[j], band.lines[j].icu_over_share) << j;
    }
}

const char* const NOBODY_INFECTED = "[initial]\nE = 0\nI = 0\n";

// A run's peak is the first line of its highest I: when I stays at its
// highest (here nobody is ever infectious), the peak is on day 0 in every
// member, as in a run alone, on every design and number of threads.
TEST(Band, APeakThatLastsIsOnItsFirstDay)
{
    for (const BandDesign design : {BandDesign::grid, BandDesign::sobol}) {
        for (const int threads : {1, 2}) {
            BandRequest request = request_of(NOBODY_INFECTED, {"r0=2:3"}, design, 9);
            request.threads = threads;
            const Band band = run_band(request);
            for (const auto& [name, figures] : band.summary) {
                if (name == "peak_day" || name == "peak_infectious") {
                    for (const double figure : figures) {
                        EXPECT_EQ(figure, 0.0) << name;
                    }
                }
            }
        }
    }
}

// Figures at their edges: with nobody infected, R_0 from exactly 1 and
// no one in hospital on no beds, R(t) is never below one (at one it is
// not), and no member is ever over capacity (as many beds as patients is
// not over).
TEST(Band, FiguresAtTheirEdges)
{
    BandRequest request = request_of(std::string(NOBODY_INFECTED) +
                                         "[care]\nhospital_fraction = 0\nhospital_beds = 0\nicu_beds = 0\n",
                                     {"r0=1:2"}, BandDesign::grid, 2);
    request.with_rt = true;
    const Band band = run_band(request);
    int checked = 0;
    for (const auto& [name, figures] : band.summary) {
        for (const double figure : figures) {
            if (name == "rt_below_one_day") {
                EXPECT_TRUE(std::isnan(figure)) << figure;
                ++checked;
            } else if (name.find("days_over") != std::string::npos || name.find("excess") != std::string::npos) {
                EXPECT_EQ(figure, 0.0) << name;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 5 * 7);
    for (const BandLine& line : band.lines) {
        EXPECT_EQ(line.ward_over_share, 0.0) << line.t;
        EXPECT_EQ(line.icu_over_share, 0.0) << line.t;
    }
}

// The largest bands there may be are counted, one member more is refused:
// 1000 points on two ranges, 100 on three, and a million Sobol points.
TEST(Band, TheLargestBandsAreCounted)
{
    const struct {
        std::vector<std::string> ranges;
        BandDesign design;
        unsigned long long count;
        unsigned long long members;  // 0: refused
    } cases[] = {
        {{"r0=2:3", "latent=4:6"}, BandDesign::grid, 1000, 1000000},
        {{"r0=2:3", "latent=4:6"}, BandDesign::grid, 1001, 0},
        {{"r0=2:3", "latent=4:6", "infectious=4:6"}, BandDesign::grid, 100, 1000000},
        {{"r0=2:3"}, BandDesign::grid, 1000000, 1000000},
        {{"r0=2:3"}, BandDesign::grid, 1000001, 0},
        {{"r0=2:3"}, BandDesign::grid, 2, 2},
        {{"r0=2:3", "latent=4:6"}, BandDesign::sobol, 1000000, 1000000},
        {{"r0=2:3"}, BandDesign::sobol, 1, 1},
    };
    for (const auto& c : cases) {
        const BandRequest request = request_of("", c.ranges, c.design, c.count);
        if (c.members == 0) {
            EXPECT_THROW(band_member_count(request), ScenarioError) << c.count;
        } else {
            EXPECT_EQ(band_member_count(request), c.members) << c.count;
        }
    }
}

}  // namespace
