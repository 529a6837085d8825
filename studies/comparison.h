// Comparing scenarios: up to 8 named scenarios, each run exactly as a single
// run is (the same settings, lines and figures, bit for bit), and an
// optional baseline (the first scenario without its intervention, or a
// scenario of its own). Against the baseline each run gets the infections
// it averts, how much lower and how much later its peak of I is.
#pragma once

#include <string>
#include <vector>

#include "chart/comparison_chart.h"
#include "engine/run_summary.h"
#include "scenario/scenario.h"

constexpr int MAX_COMPARED = MAX_COMPARED_CURVES;

struct NamedScenario {
    std::string name;
    Scenario scenario;
};

enum class BaselineKind { none, without_intervention, scenario };

struct ComparisonRequest {
    std::vector<NamedScenario> scenarios;
    BaselineKind baseline = BaselineKind::none;
    NamedScenario baseline_scenario;  // for BaselineKind::scenario
};

struct ComparedRun {
    std::string name;
    InterventionMode mode;
    SimulationSettingsRecord settings;  // as the dialogs stored them
    PlannerSettingsRecord planner;
    CareSettingsRecord care;
    RunSummary summary;
    std::vector<SeirState> lines;     // every data line's state, the final one included
    std::vector<signed char> flags;   // every data line's on_flag
    std::vector<CareLine> care_lines; // every line's care states, with care
    bool axis_set;                    // the scenario gave the chart's axes
    // The population or the start date was given: the figures are wanted in
    // the planner's units.
    bool planner_given;

    ScenarioSettings all_settings() const { return ScenarioSettings{settings, planner, care}; }
};

struct Comparison {
    std::vector<ComparedRun> runs;
    bool has_baseline = false;
    ComparedRun baseline;
};

// The observer that gathers a run's summary and every line (its state and
// on_flag) into the ComparedRun given as context (its summary started), and
// the one of its care states.
void keep_run_line(void* context, int index, double t, int on_flag,
                   const double state[MAX_EQUATIONS]);
void keep_care_line(void* context, int index, const double care[]);

// One scenario as `run` runs it: typed into the dialogs, then calculated,
// every line kept. Throws ScenarioError (with the name) when it is refused.
ComparedRun run_scenario(const NamedScenario& named);

// Runs every scenario (and the baseline). Throws ScenarioError naming the
// scenario when one is refused, or when there are none or more than 8.
Comparison run_comparison(const ComparisonRequest& request);

// A run against the baseline.
struct Differences {
    double infections_averted;    // per 100K: (attack rate of baseline - of run) x 100000
    double peak_lowered;          // per 100K
    double peak_lowered_percent;  // of the baseline's peak
    double peak_delayed;          // days
};
Differences differences(const ComparedRun& run, const ComparedRun& baseline);

// "S", "E", "I" or "R" to 0 to 3, "rt" to QUANTITY_RT; -1 for anything else.
int compartment_of(const std::string& letter);
// Back: "S" ... "R", "rt"; and "ward", "icu", "over" for a band's care.
std::string quantity_letter(int quantity);

// The figures of every run (and the differences when there is a baseline)
// as a CSV table (one row per run, the baseline first), one JSON object,
// and a table for people.
std::string comparison_csv(const Comparison& comparison);
std::string comparison_json(const Comparison& comparison, int compartment);
std::string comparison_table(const Comparison& comparison);

// A figure in a table for people: "%W.Pf" (or conversion 'g') with the
// suffix, or a dash in its place when it is not a number.
std::string table_number(double value, int width, int precision, const char* suffix = "",
                         char conversion = 'f');

// A text as a JSON string, quoted and escaped.
std::string json_string(const std::string& text);

// The picture of one compartment of every run (the baseline first), on the
// first scenario's axes when it gave them.
ComparisonPicture comparison_picture(const Comparison& comparison, int compartment);
