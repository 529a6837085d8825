// A comparison runs each scenario exactly as a single run: the same lines
// and figures, bit for bit; its differences are the differences of the
// single runs' figures; and it refuses what it cannot compare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_summary_text.h"
#include "engine/simulation_run.h"
#include "scenario/scenario_file.h"
#include "studies/comparison.h"

namespace {

struct SingleRun {
    std::vector<SeirState> lines;
    RunSummary summary;
};

void keep(void* context, int index, double t, int on_flag, const double state[MAX_EQUATIONS])
{
    auto* run = static_cast<SingleRun*>(context);
    add_to_run_summary(&run->summary, index, t, on_flag, state);
    run->lines.push_back(values_to_state(state));
}

SingleRun run_alone(const Scenario& scenario)
{
    apply_scenario(scenario);
    SingleRun run;
    run.summary = start_run_summary(SimulationSettings.time_step);
    run_simulation(scenario.mode, RunOutput{nullptr, nullptr, keep, &run});
    return run;
}

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

NamedScenario named(const std::string& name, const std::string& toml)
{
    return NamedScenario{name, read_scenario(toml, name + ".toml")};
}

TEST(Comparison, EachRunIsTheSingleRunAndDifferencesAreOfItsFigures)
{
    ComparisonRequest request;
    request.scenarios = {
        named("none", "t_max = 300\n"),
        named("cut", "t_max = 300\n[[one_time]]\nreduction = 0.6\nfrom = 30\nto = 90\n"),
        named("switching", "r0 = 3\n[intermittent]\nreduction = 0.8\non = 350\noff = 50\n"),
    };
    request.baseline = BaselineKind::scenario;
    request.baseline_scenario = named("base", "r0 = 2.2\nt_max = 250.75\n");
    const Comparison comparison = run_comparison(request);
    ASSERT_EQ(comparison.runs.size(), 3u);
    ASSERT_TRUE(comparison.has_baseline);

    const SingleRun base = run_alone(request.baseline_scenario.scenario);
    for (std::size_t k = 0; k < 3; ++k) {
        const ComparedRun& run = comparison.runs[k];
        const SingleRun alone = run_alone(request.scenarios[k].scenario);
        EXPECT_EQ(run.name, request.scenarios[k].name);
        ASSERT_EQ(run.lines.size(), alone.lines.size()) << run.name;
        EXPECT_EQ(std::memcmp(run.lines.data(), alone.lines.data(),
                              alone.lines.size() * sizeof(SeirState)),
                  0)
            << run.name;
        const SummaryFigures a = summary_figures(run.summary, run.mode);
        const SummaryFigures b = summary_figures(alone.summary, request.scenarios[k].scenario.mode);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t f = 0; f < a.size(); ++f) {
            EXPECT_TRUE(same_bits(a[f].second, b[f].second)) << run.name << " " << a[f].first;
        }
        const Differences d = differences(run, comparison.baseline);
        EXPECT_TRUE(same_bits(d.infections_averted,
                              (attack_rate(base.summary) - attack_rate(alone.summary)) * 100000.0));
        EXPECT_TRUE(same_bits(d.peak_lowered,
                              base.summary.peak_infectious - alone.summary.peak_infectious));
        EXPECT_TRUE(same_bits(d.peak_delayed, alone.summary.peak_day - base.summary.peak_day));
        EXPECT_NEAR(d.peak_lowered_percent, 100.0 * d.peak_lowered / base.summary.peak_infectious,
                    1e-12);
    }
    // The one-time window delays the peak; against itself a run differs
    // in nothing.
    EXPECT_GT(differences(comparison.runs[1], comparison.runs[0]).peak_delayed, 30.0);
    EXPECT_EQ(differences(comparison.baseline, comparison.baseline).infections_averted, 0.0);
}

TEST(Comparison, TheBaselineWithoutInterventionIsTheFirstScenarioWithoutIt)
{
    ComparisonRequest request;
    request.scenarios = {named("cut", "r0 = 3.5\n[[one_time]]\nreduction = 0.6\nfrom = 30\nto = 90\n")};
    request.baseline = BaselineKind::without_intervention;
    const Comparison comparison = run_comparison(request);
    const SingleRun alone = run_alone(read_scenario("r0 = 3.5\n", "plain.toml"));
    EXPECT_EQ(comparison.baseline.mode, MODE_NONE);
    EXPECT_TRUE(same_bits(comparison.baseline.summary.peak_infectious,
                          alone.summary.peak_infectious));
    EXPECT_GT(differences(comparison.runs[0], comparison.baseline).infections_averted, 0.0);
}

// The value axis fits the largest curve, rounded up, unless the first
// scenario gives the axes.
TEST(Comparison, TheChartsAxesFitTheCurvesUnlessGiven)
{
    ComparisonRequest request;
    request.scenarios = {named("a", "t_max = 300\n"), named("b", "r0 = 1.5\n")};
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    comparison_axes(comparison_picture(run_comparison(request), 2), x_min, x_max, y_min, y_max);
    EXPECT_EQ(x_max, 300.0);
    EXPECT_EQ(y_max, 20000.0);  // the peak of about 11966, rounded up to 2 x 10^4
    request.scenarios[0] = named("a", "t_max = 300\n[axis]\nx_max = 150\ny_max = 15000\n");
    comparison_axes(comparison_picture(run_comparison(request), 2), x_min, x_max, y_min, y_max);
    EXPECT_EQ(x_max, 150.0);
    EXPECT_EQ(y_max, 15000.0);
    EXPECT_EQ(round_axis_top(0.7), 1.0);
    EXPECT_EQ(round_axis_top(501), 1000.0);
    EXPECT_EQ(round_axis_top(0), 1.0);
}

TEST(Comparison, RefusesWhatItCannotCompare)
{
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.r0 = 7.25;
    ComparisonRequest nine;
    for (int n = 0; n < 9; ++n) {
        nine.scenarios.push_back(named("s" + std::to_string(n), ""));
    }
    const auto refusal = [](const ComparisonRequest& request) {
        try {
            run_comparison(request);
        } catch (const ScenarioError& error) {
            return std::string(error.what());
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(refusal(nine), "a comparison takes at most 8 scenarios, not 9");
    EXPECT_EQ(refusal(ComparisonRequest{}), "a comparison needs at least one scenario");

    ComparisonRequest refused;
    refused.scenarios = {named("good", "r0 = 2\n"), named("bad", "latent = 0\n")};
    try {
        run_comparison(refused);
        ADD_FAILURE() << "a refused value was accepted";
    } catch (const ScenarioError& error) {
        EXPECT_STREQ(error.what(),
                     "bad: bad.toml:1: latent \"0\": a period must not be zero, nor so small that 1/period overflows");
    }
    EXPECT_EQ(SimulationSettings.r0, 7.25) << "the settings are as before";
    EXPECT_EQ(compartment_of("I"), 2);
    EXPECT_EQ(compartment_of("X"), -1);
    EXPECT_EQ(compartment_of("IR"), -1);
}

// A baseline with no outbreak has a peak of 0: the share of it lowered is
// not a number, and the table shows a dash for it, never "nan".
TEST(Comparison, AFigureThatIsNotANumberIsADashInTheTable)
{
    ComparisonRequest request;
    request.scenarios = {named("quiet", "[initial]\nE = 0\n"), named("some", "t_max = 50\n")};
    request.baseline = BaselineKind::without_intervention;
    const Comparison comparison = run_comparison(request);
    const std::string table = comparison_table(comparison);
    EXPECT_EQ(table.find("nan"), std::string::npos) << table;
    // run, peak I, day, attack, reduced, averted, lowered, lowered%, delayed:
    // the baseline's own lowered% is 0/0.
    EXPECT_NE(table.find("        -  "), std::string::npos) << table;
    EXPECT_EQ(table_number(NAN, 8, 2, "%"), "       - ");
    EXPECT_EQ(table_number(-12.345, 8, 2, "%"), "  -12.35%");
    EXPECT_EQ(table_number(INFINITY, 6, 3), "     -");
}

// A run that leaves the range of numbers says so in the CSV's last column.
TEST(Comparison, ARunThatLeavesTheNumbersIsNotFiniteInTheCsv)
{
    ComparisonRequest request;
    request.scenarios = {named("fine", "t_max = 20\n"), named("huge", "t_max = 20\nr0 = 1e40\n")};
    std::istringstream csv(comparison_csv(run_comparison(request)));
    std::string header, fine, huge;
    std::getline(csv, header);
    std::getline(csv, fine);
    std::getline(csv, huge);
    EXPECT_EQ(header.substr(header.size() - 7), ",finite");
    EXPECT_EQ(fine.rfind("fine,", 0), 0u);
    EXPECT_EQ(fine.substr(fine.size() - 5), ",true");
    EXPECT_EQ(huge.substr(huge.size() - 6), ",false");
}

// A name in JSON: quotes and backslashes escaped, every control character
// (0x01 to 0x1F) as \u00XX, a space and UTF-8 text as they are.
TEST(Comparison, NamesAreJsonStrings)
{
    EXPECT_EQ(json_string(std::string("a\"b\\c\x01" "d\x1f" "e f\n\xc3\xa9")),
              "\"a\\\"b\\\\c\\u0001d\\u001fe f\\u000a\xc3\xa9\"");
    EXPECT_EQ(json_string(""), "\"\"");
}

}  // namespace
