/*
 * Runs named scenarios through the global settings and the simulation, and presents the runs as
 * CSV, JSON, a text table and chart curves. run_scenario applies a scenario to the global settings
 * and copies them, then runs it with keep_run_line and keep_care_line collecting its lines, on
 * flags, care lines and summary. run_comparison runs every scenario in order, then an optional
 * baseline, and puts back the settings it found, even when a run throws. The formatters visit the
 * runs through all_runs, baseline first. They add planner and care columns to every run when any
 * run has them.
 */
#include "studies/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/number_text.h"
#include "engine/run_summary_text.h"
#include "engine/simulation_run.h"
#include "studies/care_figures.h"
#include "studies/planner_figures.h"

// The simulation's line observer: context is the ComparedRun handed over in RunOutput. Each line
// is folded into the summary and appended, so lines and flags stay aligned by index.
void keep_run_line(void* context, int index, double t, int on_flag,
                   const double state[MAX_EQUATIONS])
{
    auto* run = static_cast<ComparedRun*>(context);
    add_to_run_summary(&run->summary, index, t, on_flag, state);
    run->lines.push_back(values_to_state(state));
    run->flags.push_back(static_cast<signed char>(on_flag));
}

// Appends the four care columns in the order the simulation reports them; the index is not used.
void keep_care_line(void* context, int /*index*/, const double care[])
{
    auto* run = static_cast<ComparedRun*>(context);
    run->care_lines.push_back(CareLine{care[0], care[1], care[2], care[3]});
}

namespace {

// Quotes only when needed, that is, when there is a comma, a quote or a line break, and doubles
// any quote inside. For example, a"b becomes "a""b".
std::string csv_text(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

}  // namespace

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

namespace {

// The summary figures every run has, switches included for all (empty
// where there is no intermittent intervention).
const char* const FIGURE_NAMES[] = {"peak_infectious", "peak_day", "peak_exposed", "final_S",
                                    "final_E", "final_I", "final_R", "attack_rate",
                                    "days_under_reduction", "switches"};
// The order here matches the order of the values differences_of returns.
const char* const DIFFERENCE_NAMES[] = {"infections_averted", "peak_lowered",
                                        "peak_lowered_percent", "peak_delayed"};

// A run's figures by name; NaN for one the run does not have.
std::vector<double> figures_of(const ComparedRun& run)
{
    // Looks each name up in the run's summary figures; if a name appears twice, the later value
    // wins. The result always has one value per name, so the columns line up across runs.
    std::vector<double> values;
    const SummaryFigures figures = summary_figures(run.summary, run.mode);
    for (const char* name : FIGURE_NAMES) {
        double value = NAN;
        for (const auto& figure : figures) {
            if (figure.first == name) {
                value = figure.second;
            }
        }
        values.push_back(value);
    }
    return values;
}

std::vector<double> differences_of(const Comparison& comparison, const ComparedRun& run)
{
    // Four NaNs keep the difference columns aligned when there is no baseline.
    if (!comparison.has_baseline) {
        return std::vector<double>(4, NAN);
    }
    const Differences d = differences(run, comparison.baseline);
    return {d.infections_averted, d.peak_lowered, d.peak_lowered_percent, d.peak_delayed};
}

// The baseline first, then the runs.
std::vector<const ComparedRun*> all_runs(const Comparison& comparison)
{
    std::vector<const ComparedRun*> runs;
    // The pointers point into the comparison and stay valid only while it lives unchanged.
    if (comparison.has_baseline) {
        runs.push_back(&comparison.baseline);
    }
    for (const ComparedRun& run : comparison.runs) {
        runs.push_back(&run);
    }
    return runs;
}

// The figures in the planner's units are given when a scenario gives its
// population or start date.
bool planner_wanted(const Comparison& comparison)
{
    for (const ComparedRun* run : all_runs(comparison)) {
        if (run->planner_given) {
            return true;
        }
    }
    return false;
}

bool care_wanted(const Comparison& comparison)
{
    for (const ComparedRun* run : all_runs(comparison)) {
        if (run->care.enabled) {
            return true;
        }
    }
    return false;
}

// A run's care figures, and with a baseline the days over capacity and the
// excess bed-days it averts (the baseline's less its own, per capacity).
std::vector<std::pair<std::string, std::string>> compared_care_fields(const Comparison& comparison,
                                                                      const ComparedRun& run)
{
    // Starts from the run's own care fields, then appends the days over and excess bed-days
    // averted.
    std::vector<std::pair<std::string, std::string>> fields = care_json_fields(run);
    for (const bool icu : {false, true}) {
        const std::string kind = icu ? "icu" : "ward";
        double days = NAN, bed_days = NAN;
        // Averted figures need both the run and the baseline to have care; otherwise they stay
        // NaN.
        if (comparison.has_baseline && run.care.enabled && comparison.baseline.care.enabled) {
            const CapacityFigures mine = capacity_figures(run, icu);
            const CapacityFigures base = capacity_figures(comparison.baseline, icu);
            days = base.days_over - mine.days_over;
            bed_days = base.excess_bed_days - mine.excess_bed_days;
        }
        fields.emplace_back(kind + "_days_over_averted", figure_text(days, true));
        fields.emplace_back(kind + "_excess_bed_days_averted", figure_text(bed_days, true));
    }
    // Every field is blanked, including admissions and the averted figures, so a run without care
    // never shows zeros.
    if (!run.care.enabled) {
        for (auto& field : fields) {
            field.second = "null";  // a run without care has none of them
        }
    }
    return fields;
}

}  // namespace

// apply_scenario changes the global settings, and the run then copies them. This is why the
// settings are copied only after the scenario is applied.
ComparedRun run_scenario(const NamedScenario& named)
{
    try {
        apply_scenario(named.scenario);
    } catch (const ScenarioError& error) {
        // The scenario's name is put before the error so the caller knows which scenario failed.
        throw ScenarioError(named.name + ": " + error.what());
    }
    ComparedRun run;
    run.name = named.name;
    run.mode = named.scenario.mode;
    run.settings = SimulationSettings;
    run.planner = PlannerSettings;
    run.care = CareSettings;
    run.axis_set = false;
    run.planner_given = planner_given(named.scenario);
    for (const auto& given : named.scenario.texts) {
        // A rfind at position 0 is a prefix test, so any text key starting with "axis." marks the
        // run's axes as given.
        run.axis_set = run.axis_set || given.first.rfind("axis.", 0) == 0;
    }
    run.summary = start_run_summary(SimulationSettings.time_step);
    // Room is reserved for the initial line plus one line per step; a negative step count is
    // clamped to 0.
    run.lines.reserve(static_cast<std::size_t>(std::max(SimulationSettings.step_count, 0)) + 1);
    run.flags.reserve(run.lines.capacity());
    // The run itself is the context for both observers, so the simulation appends straight into
    // it.
    RunOutput output{nullptr, nullptr, keep_run_line, &run};
    output.care_observer = keep_care_line;
    run_simulation(run.mode, output);
    return run;
}

Comparison run_comparison(const ComparisonRequest& request)
{
    if (request.scenarios.empty()) {
        throw ScenarioError("a comparison needs at least one scenario");
    }
    // One to MAX_COMPARED scenarios are accepted, so comparison.runs is never empty when this
    // function returns a comparison.
    if (request.scenarios.size() > static_cast<std::size_t>(MAX_COMPARED)) {
        throw ScenarioError("a comparison takes at most " + std::to_string(MAX_COMPARED) +
                            " scenarios, not " + std::to_string(request.scenarios.size()));
    }
    // The settings are saved before any scenario changes them. They are restored on the normal
    // path and also in the catch, which then rethrows the same error.
    const ScenarioSettings before = current_settings();
    Comparison comparison;
    try {
        for (const NamedScenario& named : request.scenarios) {
            comparison.runs.push_back(run_scenario(named));
        }
        // This baseline is a copy of the first scenario with its intervention cleared. It runs
        // after every scenario, although all_runs lists it first.
        if (request.baseline == BaselineKind::without_intervention) {
            NamedScenario without = request.scenarios.front();
            clear_intervention(without.scenario);
            without.name = "Baseline (no intervention)";
            comparison.baseline = run_scenario(without);
            comparison.has_baseline = true;
        } else if (request.baseline == BaselineKind::scenario) {
            comparison.baseline = run_scenario(request.baseline_scenario);
            comparison.has_baseline = true;
        }
    } catch (...) {
        restore_settings(before);
        throw;
    }
    restore_settings(before);
    return comparison;
}

// A positive result means the run did better than the baseline. infections_averted is the drop in
// attack rate per 100,000; for example, 0.60 against 0.45 gives 15000. The percentage divides by
// the baseline's peak, so a zero baseline peak gives an infinite or NaN percentage. peak_delayed
// is positive when the run peaks later.
Differences differences(const ComparedRun& run, const ComparedRun& baseline)
{
    Differences d{};
    d.infections_averted = (attack_rate(baseline.summary) - attack_rate(run.summary)) * 100000.0;
    d.peak_lowered = baseline.summary.peak_infectious - run.summary.peak_infectious;
    d.peak_lowered_percent = d.peak_lowered / baseline.summary.peak_infectious * 100.0;
    d.peak_delayed = run.summary.peak_day - baseline.summary.peak_day;
    return d;
}

int compartment_of(const std::string& letter)
{
    if (letter == "rt") {
        return QUANTITY_RT;
    }
    const std::string letters = "SEIR";
    return letter.size() == 1 && letters.find(letter[0]) != std::string::npos
               ? static_cast<int>(letters.find(letter[0]))
               : -1;
}

// Any other quantity is clamped into 0 to 3, so it prints as S or R rather than reading outside
// the string.
std::string quantity_letter(int quantity)
{
    switch (quantity) {
    case QUANTITY_RT: return "rt";
    case QUANTITY_WARD: return "ward";
    case QUANTITY_ICU: return "icu";
    case QUANTITY_OVER: return "over";
    default: return std::string(1, "SEIR"[std::max(0, std::min(3, quantity))]);
    }
}

// The header order is name, baseline, the figures, the differences and finite, then the planner
// header (which carries its own commas), then the care names. The care names are taken from the
// first run, because care_json_fields gives the same names for every run.
std::string comparison_csv(const Comparison& comparison)
{
    std::string csv = "name,baseline";
    for (const char* name : FIGURE_NAMES) {
        csv += std::string(",") + name;
    }
    for (const char* name : DIFFERENCE_NAMES) {
        csv += std::string(",") + name;
    }
    const bool planner = planner_wanted(comparison), care = care_wanted(comparison);
    csv += ",finite" + (planner ? planner_csv_header() : "");
    if (care) {
        for (const auto& field : compared_care_fields(comparison, comparison.runs.front())) {
            csv += "," + field.first;
        }
    }
    csv += "\n";
    for (const ComparedRun* run : all_runs(comparison)) {
        // The baseline's row is found by pointer identity, because it is the only pointer into
        // comparison.baseline.
        csv += csv_text(run->name) + (run == &comparison.baseline ? ",true" : ",false");
        for (const double value : figures_of(*run)) {
            csv += "," + figure_text(value, false);
        }
        for (const double value : differences_of(comparison, *run)) {
            csv += "," + figure_text(value, false);
        }
        csv += run->summary.finite ? ",true" : ",false";
        // json_fields_as_csv puts each value after a comma, in the same order as the care names in
        // the header.
        csv += (planner ? planner_csv_fields(*run) : "") +
               (care ? json_fields_as_csv(compared_care_fields(comparison, *run)) : "") + "\n";
    }
    return csv;
}

// The object has the compartment letter and, for each run in all_runs order, its name, baseline
// flag, figures, differences, any planner and care fields, and finite. The values from figure_text
// are inserted without further quoting.
std::string comparison_json(const Comparison& comparison, int compartment)
{
    std::string json = "{\"compartment\": \"" + quantity_letter(compartment) + "\", \"runs\": [";
    bool first = true;
    for (const ComparedRun* run : all_runs(comparison)) {
        json += first ? "{" : ", {";
        first = false;
        json += "\"name\": " + json_string(run->name) +
                ", \"baseline\": " + (run == &comparison.baseline ? "true" : "false");
        const std::vector<double> figures = figures_of(*run);
        for (std::size_t k = 0; k < figures.size(); ++k) {
            json += std::string(", \"") + FIGURE_NAMES[k] + "\": " + figure_text(figures[k], true);
        }
        const std::vector<double> diffs = differences_of(comparison, *run);
        for (std::size_t k = 0; k < diffs.size(); ++k) {
            json += std::string(", \"") + DIFFERENCE_NAMES[k] + "\": " + figure_text(diffs[k], true);
        }
        if (planner_wanted(comparison)) {
            for (const auto& [name, value] : planner_json_fields(*run)) {
                json += ", \"" + name + "\": " + value;
            }
        }
        if (care_wanted(comparison)) {
            for (const auto& [name, value] : compared_care_fields(comparison, *run)) {
                json += ", \"" + name + "\": " + value;
            }
        }
        json += std::string(", \"finite\": ") + (run->summary.finite ? "true" : "false") + "}";
    }
    return json + "]}\n";
}

// The format is built at run time as "%*.*" followed by the conversion and "%s". For example,
// 12.345 with width 8, precision 2, suffix "%" and 'f' gives "   12.35%".
std::string table_number(double value, int width, int precision, const char* suffix, char conversion)
{
    char text[64];
    if (std::isfinite(value)) {
        const char format[] = {'%', '*', '.', '*', conversion, '%', 's', '\0'};
        std::snprintf(text, sizeof text, format, width, precision, value, suffix);
    } else {
        // No "nan" or "-nan": a figure that is not a number is a dash.
        std::snprintf(text, sizeof text, "%*s%*s", width, "-", static_cast<int>(std::strlen(suffix)), "");
    }
    return text;
}

std::string comparison_table(const Comparison& comparison)
{
    // The name column as wide as the longest name, up to 40 characters.
    int width = 3;
    for (const ComparedRun* run : all_runs(comparison)) {
        width = std::max(width, std::min(40, static_cast<int>(run->name.size())));
    }
    std::string table;
    char line[512];
    const bool planner = planner_wanted(comparison);
    // The last column is as wide as a date when any run has dates.
    int below_width = 8;
    for (const ComparedRun* run : all_runs(comparison)) {
        // Any dated run widens the last column for every row, so the rows stay aligned.
        if (run->planner.dated) {
            below_width = 10;
        }
    }
    // The baseline and planner headings appear only when their columns will be filled in the rows
    // below.
    std::snprintf(line, sizeof line, "%-*s %10s %8s %9s %9s%s%s%*s\n", width, "run", "peak I", "day",
                  "attack", "reduced",
                  comparison.has_baseline ? "    averted   lowered  lowered%  delayed" : "",
                  planner ? "  peak persons  " : "", planner ? below_width : 0, planner ? "R<1 from" : "");
    table += line;
    for (const ComparedRun* run : all_runs(comparison)) {
        // A name longer than the column is cut to one character short of the width and ends with
        // "~". With a width of 40, a 45-character name becomes 39 characters and "~".
        const std::string name = static_cast<int>(run->name.size()) > width
                                     ? run->name.substr(0, static_cast<std::size_t>(width) - 1) + "~"
                                     : run->name;
        std::snprintf(line, sizeof line, "%-*s", width, name.c_str());
        table += line;
        table += " " + table_number(run->summary.peak_infectious, 10, 2, "") + " " +
                 table_number(run->summary.peak_day, 8, 2, "") + " " +
                 table_number(attack_rate(run->summary), 9, 6, "") + " " +
                 table_number(days_under_reduction(run->summary), 9, 2, "");
        if (comparison.has_baseline) {
            const Differences d = differences(*run, comparison.baseline);
            table += " " + table_number(d.infections_averted, 10, 2, "") + " " +
                     table_number(d.peak_lowered, 9, 2, "") + " " +
                     table_number(d.peak_lowered_percent, 8, 2, "%") + " " +
                     table_number(d.peak_delayed, 8, 2, "");
        }
        if (planner) {
            // The first day R(t) is below one is shown as a date when date_of_day gives one, and
            // otherwise as a whole-day number.
            const double below = rt_below_one_day(*run);
            const std::string date = date_of_day(run->planner, below);
            table += " " + table_number(in_persons(run->summary.peak_infectious, run->planner), 13, 2) +
                     "  " + (date.empty() ? table_number(below, below_width, 0) : date);
        }
        table += run->summary.finite ? "\n" : "  (not finite)\n";
    }
    if (care_wanted(comparison)) {
        std::snprintf(line, sizeof line, "\n%-*s %10s %10s %9s %11s %10s %9s %11s\n", width, "care",
                      "admitted", "ward peak", "days over", "bed-days", "ICU peak", "days over",
                      "bed-days");
        table += line;
        for (const ComparedRun* run : all_runs(comparison)) {
            const std::string name = static_cast<int>(run->name.size()) > width
                                         ? run->name.substr(0, static_cast<std::size_t>(width) - 1) + "~"
                                         : run->name;
            std::snprintf(line, sizeof line, "%-*s", width, name.c_str());
            table += line;
            // A run without care keeps its row but shows a note instead of dashes.
            if (!run->care.enabled) {
                table += "  (no care settings)\n";
                continue;
            }
            table += " " + table_number(total_admissions(*run), 10, 1);
            for (const bool icu : {false, true}) {
                const CapacityFigures f = capacity_figures(*run, icu);
                table += " " + table_number(f.peak, 10, 1) + " " + table_number(f.days_over, 9, 0) + " " +
                         table_number(f.excess_bed_days, 11, 1);
            }
            table += "\n";
        }
        // Only scenario runs with care are listed, as the baseline less the run, so a positive
        // number means fewer days or bed-days over capacity.
        if (comparison.has_baseline && comparison.baseline.care.enabled) {
            std::snprintf(line, sizeof line, "\n%-*s %10s %9s %11s %10s %9s %11s\n", width, "averted",
                          "", "ward days", "bed-days", "", "ICU days", "bed-days");
            table += line;
            for (const ComparedRun& run : comparison.runs) {
                if (!run.care.enabled) {
                    continue;
                }
                // Here %.*s cuts a long name to the width without the "~" mark.
                std::snprintf(line, sizeof line, "%-*.*s %10s", width, width, run.name.c_str(), "");
                table += line;
                for (const bool icu : {false, true}) {
                    const CapacityFigures mine = capacity_figures(run, icu);
                    const CapacityFigures base = capacity_figures(comparison.baseline, icu);
                    table += " " + table_number(base.days_over - mine.days_over, 9, 0) + " " +
                             table_number(base.excess_bed_days - mine.excess_bed_days, 11, 1) +
                             (icu ? "" : std::string(11, ' '));
                }
                table += "\n";
            }
        }
    }
    return table;
}

ComparisonPicture comparison_picture(const Comparison& comparison, int compartment)
{
    ComparisonPicture picture{};
    picture.compartment = compartment;
    // The planner and the axes come from the first scenario run; the axes are used only when that
    // run set axis keys.
    picture.planner = comparison.runs.empty() ? DEFAULT_PLANNER_SETTINGS : comparison.runs.front().planner;
    if (!comparison.runs.empty() && comparison.runs.front().axis_set) {
        const SimulationSettingsRecord& first = comparison.runs.front().settings;
        picture.axis_given = true;
        picture.x_min = first.x_min;
        picture.x_max = first.x_max;
        picture.y_min = first.y_min;
        picture.y_max = first.y_max;
    }
    for (const ComparedRun* run : all_runs(comparison)) {
        ComparedCurve curve;
        curve.name = run->name;
        curve.time_step = run->settings.time_step;
        curve.baseline = run == &comparison.baseline;
        // An R(t) curve comes from rt_of_lines; any other compartment is read from each line's
        // state. The curves follow all_runs order, baseline first.
        if (compartment == QUANTITY_RT) {
            curve.values = rt_of_lines(*run);
        } else {
            for (const SeirState& state : run->lines) {
                curve.values.push_back(state_value(state, compartment));
            }
        }
        picture.curves.push_back(curve);
    }
    return picture;
}
