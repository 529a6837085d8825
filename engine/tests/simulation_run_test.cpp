/*
 * Checks whole runs of run_simulation and the per-step rule decide_transmission, mostly through
 * the RunTest fixture, which resets SimulationSettings and ModelRates and reads the data file back
 * as lines. Each mode's file is compared with quoted lines, then its on_flag column is scanned for
 * where an intervention is in force. ResultTable is a global that no fixture clears, so several
 * tests seed rows first to show which rows a run writes and which it leaves alone. Refused
 * settings are checked to leave the file, the rates and the table as they were.
 */
#include "engine/simulation_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/run_fixture.h"

namespace {

const char* const PARAMETER_LINE =
    "% VALDORIC : R_0 =  2.50,  Latent period =  4.60,  Infectious period =  5.00";
const char* const COLUMN_HEADER_LINE =
    "%  i        t   on_flag     S         E         I         R";

// A data line is a 22-character prefix (index, t, on_flag with their spaces) followed by 9-wide
// fields one space apart, so field k starts at 22 + 10k: 0 is S, 1 E, 2 I, 3 R.
double column(const std::string& line, int index)
{
    return std::stod(line.substr(22 + 10 * index, 9));
}

struct QuotedLines {
    InterventionMode mode;
    // Keys are 0-based line numbers of the file, header lines included.
    std::map<int, std::string> lines;  // file line number (0-based) -> text
};

class DefaultRun : public RunTest, public testing::WithParamInterface<QuotedLines> {};

TEST_P(DefaultRun, ReproducesEveryQuotedLine)
{
    ASSERT_EQ(run_simulation(GetParam().mode), RUN_OK);
    const std::vector<std::string> lines = data_file_lines();
    ASSERT_EQ(lines.size(), 804u);
    for (const auto& [number, text] : GetParam().lines) {
        EXPECT_EQ(lines.at(number), text) << "line " << number;
    }
}

// The first three data lines are the same in every mode, since no mode's reduction is in force yet
// at t ≤ 0.5.
std::map<int, std::string> common_lines(const std::string& intervention_line)
{
    return {
        {0, PARAMETER_LINE},
        {1, intervention_line},
        {2, COLUMN_HEADER_LINE},
        {3, "    0      0.00     0  99999.00      1.00      0.00      0.00"},
        {4, "    1      0.25     0  99999.00      0.95      0.05      0.00"},
        {5, "    2      0.50     0  99998.99      0.91      0.10      0.01"},
    };
}

QuotedLines mode_lines(InterventionMode mode, const std::string& intervention_line,
                       std::map<int, std::string> extra)
{
    std::map<int, std::string> lines = common_lines(intervention_line);
    // std::map::insert keeps an existing entry on a duplicate key, so an extra line cannot replace
    // a common one.
    lines.insert(extra.begin(), extra.end());
    return {mode, lines};
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, DefaultRun,
    testing::Values(
        mode_lines(MODE_NONE, "% No intervention.",
                   {{803, "  800    200.00     0  10736.46      0.93      2.02  89260.60"}}),
        mode_lines(MODE_ONE_TIME,
                   "% One-time intervention: (redct, from, to) = 1 ( 0.800,   10.00,   70.00)"
                   " : 2 ( 0.000,   70.00,   70.00) : 3 ( 0.000,   70.00,   70.00)",
                   {{3 + 280, "  280     70.00     0  99993.43      0.03      0.05      6.49"},
                    {803, "  800    200.00     0  18902.86   5826.03   8632.96  66638.14"}}),
        mode_lines(MODE_INTERMITTENT,
                   "% Intermittent intervention: Reduction =80.000%,  On-threshold =350.00,"
                   "  Off-threshold = 50.00",
                   {{803, "  800    200.00     9  93723.25     71.46    115.55   6089.73"}})));

TEST_F(RunTest, WithoutInterventionThePeakIsAtLine399AndNoFlagIsSet)
{
    ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    int peak_line = 0;
    double peak = -1.0;
    for (int i = 0; i <= 800; ++i) {
        const std::string line = data_line(i);
        EXPECT_EQ(on_flag_of(line), 0) << line;
        // Strict comparison keeps the first of equal peaks.
        if (column(line, 2) > peak) {
            peak = column(line, 2);
            peak_line = i;
        }
    }
    EXPECT_EQ(peak_line, 399);
    EXPECT_EQ(data_line(399).substr(0, 15), "  399     99.75");
    // Exact equality holds because stod reads the printed two-decimal text, which parses to the
    // same double as the literal.
    EXPECT_EQ(column(data_line(399), 2), 11966.45);
}

TEST_F(RunTest, OneTimeWindowIsInForceFromLine40ToLine279)
{
    ASSERT_EQ(run_simulation(MODE_ONE_TIME), RUN_OK);
    for (int i = 0; i <= 800; ++i) {
        EXPECT_EQ(on_flag_of(data_line(i)), (i >= 40 && i <= 279) ? 1 : 0) << "line " << i;
    }
    EXPECT_EQ(data_line(40).substr(0, 15), "   40     10.00");
    EXPECT_EQ(data_line(279).substr(0, 15), "  279     69.75");
}

TEST_F(RunTest, IntermittentSwitchesAtTheQuotedLines)
{
    ASSERT_EQ(run_simulation(MODE_INTERMITTENT), RUN_OK);
    struct Switch { int line; int flag; const char* t; double I; };
    const Switch switches[] = {{231, 9, "57.75", 353.27},  {388, 0, "97.00", 49.35},
                               {467, 9, "116.75", 358.96}, {621, 0, "155.25", 49.46},
                               {702, 9, "175.50", 355.13}};
    std::vector<int> switched_at;
    int previous = 0;
    for (int i = 0; i <= 800; ++i) {
        const int flag = on_flag_of(data_line(i));
        if (flag != previous) {
            switched_at.push_back(i);
        }
        previous = flag;
    }
    EXPECT_EQ(switched_at, (std::vector<int>{231, 388, 467, 621, 702}));
    for (const Switch& s : switches) {
        const std::string line = data_line(s.line);
        EXPECT_EQ(on_flag_of(line), s.flag);
        // The t column is the 9-wide field after the 5-wide index and a space.
        EXPECT_EQ(std::stod(line.substr(6, 9)), std::stod(s.t));
        EXPECT_EQ(column(line, 2), s.I);
    }
}

// ResultTable row i holds the state printed on data line i.
TEST_F(RunTest, TableRowsAreTheStatesOfTheDataLines)
{
    ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    const SeirState row0 = ResultTable[0];
    EXPECT_EQ(row0.S, 99999.0);
    EXPECT_EQ(row0.E, 1.0);
    char text[80];
    for (int i : {1, 2, 399, 799}) {
        const SeirState& row = ResultTable[i];
        // Printed as the data file prints its state columns, so the text must match the line from
        // column 22 on.
        std::snprintf(text, sizeof text, "%9.2f %9.2f %9.2f %9.2f", row.S, row.E, row.I, row.R);
        EXPECT_EQ(data_line(i).substr(22), text) << "row " << i;
    }
}

TEST_F(RunTest, NoStepsForAZeroOrNegativeCount)
{
    for (int count : {0, -12}) {
        SimulationSettings.step_count = count;
        SimulationSettings.initial_state = {99000.0, 500.0, 300.0, 200.0};
        // Seeded so an unwanted write to row 1 would show.
        ResultTable[1] = {1.0, 2.0, 3.0, 4.0};
        ASSERT_EQ(run_simulation(MODE_INTERMITTENT), RUN_OK);
        const std::vector<std::string> lines = data_file_lines();
        ASSERT_EQ(lines.size(), 4u) << count;
        EXPECT_EQ(lines[3], "    0      0.00     0  99000.00    500.00    300.00    200.00");
        EXPECT_EQ(ResultTable[0].E, 500.0);
        EXPECT_EQ(ResultTable[1].R, 4.0);  // untouched
    }
}

TEST_F(RunTest, OneStepWritesTwoLinesAndStoresRowZeroOnly)
{
    SimulationSettings.step_count = 1;
    ResultTable[1] = {1.0, 2.0, 3.0, 4.0};
    ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    const std::vector<std::string> lines = data_file_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "    1      0.25     0  99999.00      0.95      0.05      0.00");
    EXPECT_EQ(ResultTable[1].S, 1.0);
}

// A shorter run leaves rows at and beyond its step count as the earlier run left them.
TEST_F(RunTest, RowsBeyondAShorterRunKeepTheLongerRunsValues)
{
    SimulationSettings.step_count = 1000;
    ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    // Copied before the second run, which would otherwise overwrite the values compared against.
    const std::vector<SeirState> tail(ResultTable + 800, ResultTable + 1000);

    SimulationSettings.step_count = 800;
    // A different R_0 makes any row the second run did write differ from the first run's.
    SimulationSettings.r0 = 1.5;
    ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    for (int i = 800; i < 1000; ++i) {
        EXPECT_EQ(ResultTable[i].S, tail[i - 800].S) << i;
        EXPECT_EQ(ResultTable[i].I, tail[i - 800].I) << i;
    }
    EXPECT_EQ(data_file_lines().size(), 804u);  // only the second run's lines
}

TEST_F(RunTest, EveryRowOfTheLongestRunKeepsThePopulation)
{
    SimulationSettings.step_count = MAX_STEP_COUNT;
    // Cleared first, so a positive R afterwards shows the last row was written by this run.
    ResultTable[MAX_STEP_COUNT - 1] = {};
    ASSERT_EQ(run_simulation(MODE_INTERMITTENT), RUN_OK);
    for (int i = 0; i < MAX_STEP_COUNT; ++i) {
        const SeirState& r = ResultTable[i];
        // Relative to MODEL_POPULATION, so 1e-9 allows rounding at any population size.
        ASSERT_NEAR((r.S + r.E + r.I + r.R) / MODEL_POPULATION, 1.0, 1e-9) << "row " << i;
    }
    EXPECT_GT(ResultTable[MAX_STEP_COUNT - 1].R, 0.0);
}

// --- the rule of each mode, step by step ---

struct Decision {
    const char* what;
    InterventionMode mode;
    double t;
    double I;
    int flag_before;
    int flag_after;
};

// Sets fixed windows and rates for calling decide_transmission directly, without running a
// simulation.
class DecideTransmission : public testing::TestWithParam<Decision> {
protected:
    void SetUp() override
    {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        // Window 2 overlaps window 1 from 20 to 30; window 3 is empty.
        SimulationSettings.one_time_windows[0] = {0.5, 10.0, 30.0};
        SimulationSettings.one_time_windows[1] = {0.25, 20.0, 40.0};
        SimulationSettings.one_time_windows[2] = {0.9, 50.0, 50.0};
        ModelRates = {8e-6, 123.0, 0.2, 0.25};
    }
};

TEST_P(DecideTransmission, SetsTheFlagAndTheRateFromTheBase)
{
    const Decision d = GetParam();
    // Besides returning the new flag, the call sets ModelRates.transmission_rate, checked below.
    const int flag = decide_transmission(d.mode, d.t, d.I, d.flag_before);
    EXPECT_EQ(flag, d.flag_after);

    double expected = ModelRates.base_transmission_rate;
    // Flags 1 to 3 name the one-time window in force; 9 is the intermittent reduction; any other
    // flag keeps the base rate.
    if (flag >= 1 && flag <= 3) {
        // For example, window 1 (reduction 0.5) gives (1 − 0.5) × 8e-6 = 4e-6.
        expected = (1.0 - SimulationSettings.one_time_windows[flag - 1].reduction) * 8e-6;
    } else if (flag == 9) {
        expected = (1.0 - SimulationSettings.intermittent_reduction) * 8e-6;
    }
    EXPECT_EQ(ModelRates.transmission_rate, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DecideTransmission,
    testing::Values(
        Decision{"none ignores everything", MODE_NONE, 15.0, 1e6, 9, 0},
        Decision{"before window 1", MODE_ONE_TIME, 9.75, 0, 0, 0},
        Decision{"start is inclusive", MODE_ONE_TIME, 10.0, 0, 0, 1},
        Decision{"lower window wins on overlap", MODE_ONE_TIME, 25.0, 0, 0, 1},
        Decision{"stop is exclusive", MODE_ONE_TIME, 30.0, 0, 1, 2},
        Decision{"last step of window 2", MODE_ONE_TIME, 39.75, 0, 0, 2},
        Decision{"after window 2", MODE_ONE_TIME, 40.0, 0, 2, 0},
        Decision{"an empty window is never in force", MODE_ONE_TIME, 50.0, 0, 0, 0},
        Decision{"below on threshold stays off", MODE_INTERMITTENT, 0, 349.99, 0, 0},
        Decision{"on threshold switches on", MODE_INTERMITTENT, 0, 350.0, 0, 9},
        Decision{"above off threshold stays on", MODE_INTERMITTENT, 0, 50.01, 9, 9},
        Decision{"off threshold switches off", MODE_INTERMITTENT, 0, 50.0, 9, 0},
        Decision{"between thresholds keeps off", MODE_INTERMITTENT, 0, 200.0, 0, 0},
        Decision{"between thresholds keeps on", MODE_INTERMITTENT, 0, 200.0, 9, 9}),
    [](const testing::TestParamInfo<Decision>& info) {
        // Parameterized test names may hold only letters, digits and underscores, so every other
        // character becomes an underscore.
        std::string name = info.param.what;
        for (char& c : name) {
            // Cast to unsigned char because std::isalnum is undefined for negative values other
            // than EOF.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// With the on threshold below the off threshold, I = 30 switches the flag on when it is off (30 ≥
// 20) and off when it is on (30 ≤ 50), so it flips at every call.
TEST_F(RunTest, OnThresholdBelowOffThresholdAlternatesEveryStep)
{
    SimulationSettings.on_threshold = 20.0;
    SimulationSettings.off_threshold = 50.0;
    int flag = 0;
    std::vector<int> flags;
    for (int step = 0; step < 4; ++step) {
        flag = decide_transmission(MODE_INTERMITTENT, 0.0, 30.0, flag);
        flags.push_back(flag);
    }
    EXPECT_EQ(flags, (std::vector<int>{9, 0, 9, 0}));
}

// --- settings the run refuses or survives ---

TEST_F(RunTest, RefusesUnusablePeriodsOrTooManyStepsAndTouchesNothing)
{
    // Zero, negative zero, infinite, NaN and subnormal periods are refused, as are step counts
    // above MAX_STEP_COUNT.
    struct Refused { double latent; double infectious; int steps; };
    const Refused refused[] = {
        {0.0, 5.0, 800}, {4.6, 0.0, 800}, {INFINITY, 5.0, 800}, {4.6, NAN, 800},
        {-0.0, 5.0, 800},
        // A subnormal period's reciprocal overflows to infinity.
        {1e-310, 5.0, 800}, {4.6, -4e-320, 800},
        // ResultTable has 40000 rows.
        {4.6, 5.0, MAX_STEP_COUNT + 1}, {4.6, 5.0, 50000}, {4.6, 5.0, 2147483647}};
    for (const Refused& p : refused) {
        { std::FILE* f = std::fopen(RUN_DATA_FILE_NAME, "wb"); std::fputs("old", f); std::fclose(f); }
        // Preset so that a refused run can be seen to leave the rates and row 0 untouched.
        ModelRates = {1.0, 2.0, 3.0, 4.0};
        ResultTable[0] = {7.0, 7.0, 7.0, 7.0};
        SimulationSettings.latent_period = p.latent;
        SimulationSettings.infectious_period = p.infectious;
        SimulationSettings.step_count = p.steps;

        EXPECT_EQ(run_simulation(MODE_NONE), RUN_REFUSED) << p.latent << " " << p.steps;
        EXPECT_EQ(read_file_bytes(RUN_DATA_FILE_NAME), "old");
        EXPECT_EQ(ModelRates.recovery_rate, 3.0);
        EXPECT_EQ(ResultTable[0].S, 7.0);
    }
}

TEST_F(RunTest, OverflowingStatesCrashNothing)
{
    // An R_0 this large makes the states overflow.
    SimulationSettings.r0 = 1e300;
    EXPECT_EQ(run_simulation(MODE_INTERMITTENT), RUN_OK);
    const std::vector<std::string> lines = data_file_lines();
    ASSERT_EQ(lines.size(), 804u);
    // The run still writes all 804 lines, and the overflowed values print as "nan".
    EXPECT_NE(lines[803].find("nan"), std::string::npos) << lines[803];
}

}  // namespace
