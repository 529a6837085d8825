// The web page's side of the program: the window program's commands, the
// parameter dialogs' fill and accept logic over the page's forms, the run
// with its data file (in the page's in-memory file system) and summary, and
// the page drawn on the canvas. The page script calls these functions.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/page.h"
#include "dialogs/control_text_map.h"
#include "dialogs/parameter_dialogs.h"
#include "dialogs/typed_entries.h"
#include "engine/number_text.h"
#include "engine/run_data_file.h"
#include "engine/run_summary_text.h"
#include "engine/simulation_run.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_table.h"
#include "studies/band.h"
#include "studies/comparison.h"
#include "studies/fit.h"
#include "studies/care_figures.h"
#include "studies/planner_figures.h"
#include "chart/planner_axes.h"
#include "chart/rt_chart.h"
#include "dialogs/outcome_dialogs.h"
#include "web/canvas_surface.h"

namespace {

// The page's dialogs by number: the window program's four, then the
// population and dates, and care.
const DialogLogic* const DIALOGS[] = {&main_parameters_dialog, &one_time_dialog,
                                      &intermittent_dialog,    &axis_scale_dialog,
                                      &planner_dialog,         &care_dialog};
constexpr int DIALOG_COUNT = sizeof DIALOGS / sizeof DIALOGS[0];

// The views of the page's chart.
constexpr int VIEW_RT = 1;
constexpr int VIEW_CARE = 2;
constexpr int CARE_DIALOG = 5;

// The last calculation's summary and every line (for the observations'
// markers).
ComparedRun last_run;
std::string text_result;
std::vector<TypedEntry> entries;
EntryVerdict last_verdict{true, 0, ""};
// The name and description of the scenario last opened.
Scenario opened_scenario;
// The scenarios of the comparison being put together, and the last one run.
std::vector<NamedScenario> compared;
Comparison comparison;
int compared_compartment = 2;
// The band being computed, a step at a time between the page's frames.
std::unique_ptr<BandRun> band_run;
Band band;
int band_compartment = 2;
// The observed cases opened, as read for the current span, and their
// markers over the current run.
std::string observed_text, observed_source;
ObservedOptions observed_options;
ObservedData observed;
bool observed_open = false;
ObservedMarks marks;
// The fit being computed, a step at a time, and its result.
std::unique_ptr<FitRun> fit_run;
FitRequest fit_request;
FitResult fit_result;
std::string fit_error;

// The markers over the last calculation.
void update_marks()
{
    if (observed_open && SimulationSettings.intervention_mode >= MODE_NONE) {
        marks = observed_marks(observed, last_run.lines, last_run.care_lines,
                               SimulationSettings.time_step, 1.0);
    }
}

const DialogLogic* dialog_logic(int dialog)
{
    return dialog >= 0 && dialog < DIALOG_COUNT ? DIALOGS[dialog] : nullptr;
}

int dialog_number(const DialogLogic* logic)
{
    for (int n = 0; n < DIALOG_COUNT; ++n) {
        if (DIALOGS[n] == logic) {
            return n;
        }
    }
    return -1;
}

// A JSON string of a fixed ASCII text.
std::string json_text(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_start()
{
    init_curve_colours();
}

EMSCRIPTEN_KEEPALIVE int web_mode()
{
    return SimulationSettings.intervention_mode;
}

// As the window's calculate: the mode stored, the run made, the summary
// kept for the page. The data file is written when it is asked for
// (web_write_data_file), so that composing it never delays the picture.
EMSCRIPTEN_KEEPALIVE int web_calculate(int mode)
{
    SimulationSettings.intervention_mode = mode;
    last_run.lines.clear();
    last_run.flags.clear();
    last_run.care_lines.clear();
    last_run.mode = mode;
    last_run.settings = SimulationSettings;
    last_run.planner = PlannerSettings;
    last_run.care = CareSettings;
    // The page's population and start date are its settings as they are:
    // the answers are in the planner's units when they differ from the
    // defaults.
    last_run.planner_given = planner_units();
    last_run.summary = start_run_summary(SimulationSettings.time_step);
    RunOutput output{nullptr, nullptr, keep_run_line, &last_run};
    output.care_observer = keep_care_line;
    const int result = run_simulation(mode, output);
    update_marks();
    return result;
}

// The last calculation's data file, "temp.dat" in the page's memory: the run
// made again, which gives the same lines (only the axes, which the file does
// not hold, can have changed since).
EMSCRIPTEN_KEEPALIVE int web_write_data_file()
{
    const InterventionMode mode = SimulationSettings.intervention_mode;
    if (mode < MODE_NONE) {
        return RUN_REFUSED;
    }
    return run_simulation(mode, RunOutput{RUN_DATA_FILE_NAME, nullptr, nullptr, nullptr});
}

EMSCRIPTEN_KEEPALIVE const char* web_summary_json()
{
    std::vector<std::pair<std::string, std::string>> more;
    if (last_run.planner_given) {
        more = planner_json_fields(last_run);
    }
    if (last_run.care.enabled) {
        const auto care = care_json_fields(last_run);
        more.insert(more.end(), care.begin(), care.end());
    }
    text_result = summary_json(last_run.summary, SimulationSettings.intervention_mode, more);
    return text_result.c_str();
}

// The last calculation's table of whole days, as valdoric-cli run --table
// writes it.
EMSCRIPTEN_KEEPALIVE const char* web_day_table_csv()
{
    text_result = day_table_csv(last_run);
    return text_result.c_str();
}

// The date of a day of the run ("" without a start date), for the page to
// show beside the day fields.
EMSCRIPTEN_KEEPALIVE const char* web_date_of_day(double day)
{
    text_result = date_of_day(PlannerSettings, day);
    return text_result.c_str();
}

// The dialog's texts as it opens: "id<TAB>text" lines.
EMSCRIPTEN_KEEPALIVE const char* web_fill(int dialog)
{
    text_result.clear();
    if (const DialogLogic* logic = dialog_logic(dialog)) {
        ControlTextMap controls;
        logic->fill(controls);
        for (const auto& [id, text] : controls.texts) {
            text_result += std::to_string(id) + "\t" + text + "\n";
        }
    }
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_clear_entries()
{
    entries.clear();
}

EMSCRIPTEN_KEEPALIVE void web_add_entry(int control_id, const char* text)
{
    entries.push_back(TypedEntry{control_id, text});
}

// OK on the dialog with the entries given: 1 when accepted (the settings
// are stored, corrections applied), 0 when refused (nothing stored).
EMSCRIPTEN_KEEPALIVE int web_accept(int dialog)
{
    const DialogLogic* logic = dialog_logic(dialog);
    if (logic == nullptr) {
        return 0;
    }
    last_verdict = enter_in_dialog(*logic, entries);
    // OK on the care dialog asks for the care outputs.
    if (last_verdict.accepted && dialog == CARE_DIALOG) {
        CareSettings.enabled = true;
    }
    return last_verdict.accepted ? 1 : 0;
}

// The care dialog's "No care outputs": the run without them, as a scenario
// without a [care] table.
EMSCRIPTEN_KEEPALIVE void web_care_off()
{
    CareSettings = DEFAULT_CARE_SETTINGS;
}

EMSCRIPTEN_KEEPALIVE int web_care_on()
{
    return CareSettings.enabled ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int web_refused_control()
{
    return last_verdict.refused_control;
}

EMSCRIPTEN_KEEPALIVE const char* web_refusal_rule()
{
    return last_verdict.rule;
}

// The table of settings, for the page's form fields: a JSON array of
// {key, dialog, control, unit, help, default, intervention}.
EMSCRIPTEN_KEEPALIVE const char* web_settings_table()
{
    text_result = "[";
    for (const SettingRow& row : setting_rows()) {
        text_result += (text_result.size() > 1 ? ",{" : "{") + std::string("\"key\":") +
                       json_text(row.key) + ",\"dialog\":" +
                       std::to_string(dialog_number(row.dialog)) +
                       ",\"control\":" + std::to_string(row.control_id) +
                       ",\"unit\":" + json_text(row.unit) + ",\"help\":" + json_text(row.help) +
                       ",\"default\":" + json_text(default_text(row)) +
                       ",\"intervention\":" + std::to_string(row.intervention) + "}";
    }
    text_result += "]";
    return text_result.c_str();
}

// Reads a scenario file's text and applies it through the dialogs' logic:
// "" when it was applied (the page then calculates in its mode), else the
// message, with the settings unchanged.
EMSCRIPTEN_KEEPALIVE const char* web_open_scenario(const char* text, const char* source)
{
    try {
        const Scenario scenario = read_scenario(text, source);
        apply_scenario(scenario);
        opened_scenario = scenario;
        text_result.clear();
    } catch (const ScenarioError& error) {
        text_result = error.what();
    }
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_scenario_name()
{
    return opened_scenario.name.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_scenario_description()
{
    return opened_scenario.description.c_str();
}

// The scenario of the current settings and mode, as a scenario file.
EMSCRIPTEN_KEEPALIVE const char* web_save_scenario()
{
    text_result = write_scenario(current_settings(), SimulationSettings.intervention_mode,
                                 opened_scenario.name, opened_scenario.description);
    return text_result.c_str();
}

// A set of scenarios (or one scenario file) as a JSON array of {name,
// toml}: each one's name and scenario file as the dialogs store it; the
// settings stay as they were. A refused set gives the message instead, not starting with "[".
EMSCRIPTEN_KEEPALIVE const char* web_read_scenario_set(const char* text, const char* source)
{
    const ScenarioSettings before = current_settings();
    try {
        std::string files = "[";
        for (const Scenario& scenario : read_scenario_set(text, source)) {
            apply_scenario(scenario);
            files += std::string(files.size() > 1 ? "," : "") + "{\"name\":" +
                     json_string(scenario.name) + ",\"toml\":" +
                     json_string(write_scenario(current_settings(), scenario.mode, scenario.name,
                                                scenario.description)) +
                     "}";
        }
        text_result = files + "]";
    } catch (const ScenarioError& error) {
        text_result = error.what();
    }
    restore_settings(before);
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_compare_clear()
{
    compared.clear();
}

// Adds a scenario file's text under a name; "" when it was read, else the
// message.
EMSCRIPTEN_KEEPALIVE const char* web_compare_add(const char* name, const char* text)
{
    try {
        compared.push_back(NamedScenario{name, read_scenario(text, name)});
        text_result.clear();
    } catch (const ScenarioError& error) {
        text_result = error.what();
    }
    return text_result.c_str();
}

// Runs the comparison of the scenarios added (baseline: 0 none, 1 the first
// without intervention) and gives its figures as valdoric-cli compare --json
// gives them; a refused comparison gives the message, not starting with "{".
EMSCRIPTEN_KEEPALIVE const char* web_compare_run(int baseline, int compartment)
{
    ComparisonRequest request;
    request.scenarios = compared;
    request.baseline = baseline == 1 ? BaselineKind::without_intervention : BaselineKind::none;
    compared_compartment = compartment >= 0 && compartment <= QUANTITY_RT ? compartment : 2;
    try {
        comparison = run_comparison(request);
        text_result = comparison_json(comparison, compared_compartment);
    } catch (const ScenarioError& error) {
        comparison = Comparison{};
        text_result = error.what();
    }
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_comparison_csv()
{
    text_result = comparison_csv(comparison);
    return text_result.c_str();
}

// The scenarios added, as one set of scenarios.
EMSCRIPTEN_KEEPALIVE const char* web_compare_set_text()
{
    const ScenarioSettings before = current_settings();
    std::vector<SavedScenario> saved;
    for (const NamedScenario& named : compared) {
        apply_scenario(named.scenario);
        saved.push_back(SavedScenario{current_settings(), named.scenario.mode, named.name,
                                      named.scenario.description});
    }
    restore_settings(before);
    text_result = write_scenario_set(saved);
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_draw_comparison(int width, int height, int default_font,
                                              double minimum_text)
{
    CanvasSurface surface(default_font, minimum_text);
    ComparisonPicture picture = comparison_picture(comparison, compared_compartment);
    if (observed_open && !comparison.runs.empty()) {
        const ComparedRun& first = comparison.runs.front();
        picture.observed = observed_marks(observed, first.lines, first.settings.time_step);
    }
    draw_comparison_chart(surface, picture, 0, 0, width, height);
    surface.finish();
}

// The settings that can have a range, with their current values: a JSON
// array of {key, value}.
EMSCRIPTEN_KEEPALIVE const char* web_band_keys()
{
    text_result = "[";
    for (const SettingRow& row : setting_rows()) {
        if (varied_key_refusal(row.key).empty()) {
            text_result += (text_result.size() > 1 ? ",{" : "{") + std::string("\"key\":") +
                           json_text(row.key) +
                           ",\"value\":" + json_text(value_text(row, row.stored(current_settings()))) +
                           "}";
        }
    }
    text_result += "]";
    return text_result.c_str();
}

// Starts a band of the scenario file's text over the ranges ("KEY=LOW:HIGH"
// lines), as valdoric-cli band does: design 0 a grid of count points per
// range, 1 count Sobol points. "" when it started, else the message.
EMSCRIPTEN_KEEPALIVE const char* web_band_start(const char* scenario_text, const char* ranges,
                                                int design, double count, int compartment)
{
    band_run.reset();
    try {
        BandRequest request;
        request.base = read_scenario(scenario_text, "scenario");
        // R(t)'s figures as valdoric-cli band takes them: with a population
        // or start date, or when they are shown.
        request.with_rt = planner_given(request.base) || compartment == QUANTITY_RT;
        // The page's scenario holds every key: axes left at their defaults
        // are dropped, so that the band chart fits its runs unless the user
        // set a scale.
        for (const SettingRow& row : setting_rows()) {
            const auto given = request.base.texts.find(row.key);
            if (row.chart_only && given != request.base.texts.end() &&
                given->second.text == default_text(row)) {
                request.base.texts.erase(given);
            }
        }
        std::string lines = ranges;
        std::string::size_type start = 0;
        while (start < lines.size()) {
            std::string::size_type end = lines.find('\n', start);
            end = end == std::string::npos ? lines.size() : end;
            const std::string line = lines.substr(start, end - start);
            if (!line.empty()) {
                add_band_range(request, line, "range " + line);
            }
            start = end + 1;
        }
        request.design = design == 1 ? BandDesign::sobol : BandDesign::grid;
        request.count = count >= 0 && count <= 1e18 ? static_cast<unsigned long long>(count) : 0;
        band_run = std::make_unique<BandRun>(request);
        text_result.clear();
    } catch (const ScenarioError& error) {
        band = Band{};  // the chart must not show a band of other ranges
        text_result = error.what();
    }
    return text_result.c_str();
}

// Computes up to lines more lines of the band: 1 when it is done.
EMSCRIPTEN_KEEPALIVE int web_band_advance(int lines)
{
    if (!band_run) {
        return 0;
    }
    if (!band_run->advance(lines)) {
        return 0;
    }
    band = band_run->band();
    band_run.reset();
    return 1;
}

EMSCRIPTEN_KEEPALIVE double web_band_progress()
{
    return band_run ? static_cast<double>(band_run->lines_done()) / band_run->line_count() : 1.0;
}

// The finished band's figures as valdoric-cli band --json gives them, or
// without the lines (the band panel's summary: thousands of numbers fewer).
EMSCRIPTEN_KEEPALIVE const char* web_band_json(int compartment, int with_lines)
{
    band_compartment = compartment >= 0 && compartment <= QUANTITY_OVER ? compartment : 2;
    text_result = band.lines.empty() ? "" : band_json(band, band_compartment, with_lines != 0);
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_band_csv()
{
    text_result = band.lines.empty() ? "" : band_csv(band);
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_draw_band(int width, int height, int default_font, double minimum_text)
{
    CanvasSurface surface(default_font, minimum_text);
    if (!band.lines.empty()) {
        BandPicture picture = band_picture(band, band_compartment);
        if (observed_open) {
            picture.observed =
                observed_marks(observed, band.central.lines, band.central.settings.time_step);
        }
        draw_band_chart(surface, picture, 0, 0, width, height);
    }
    surface.finish();
}

// Reads observed cases (a CSV text) for the current span: "" when they were
// read (the markers then follow every calculation), else the message, with
// what was open before kept. kind: 0 prevalence, 1 incidence. The counts
// are of the population of the current settings; day 0 is day0, or the
// start date, or the first date.
EMSCRIPTEN_KEEPALIVE const char* web_observed_open(const char* text, const char* source, int kind,
                                                   const char* day0)
{
    try {
        ObservedOptions options;
        options.kind = kind >= 0 && kind <= 4 ? static_cast<ObservedKind>(kind) : ObservedKind::prevalence;
        options.population = observed_population(PlannerSettings);
        options.day0 = day0;
        if (options.day0.empty() && PlannerSettings.dated) {
            options.day0 = date_of_day(PlannerSettings, 0);
            options.day0_from_start_date = true;
        }
        const SimulationSettingsRecord& s = SimulationSettings;
        observed = read_observed(text, source, options, s.step_count * s.time_step, s.time_step);
        observed_text = text;
        observed_source = source;
        observed_options = options;
        observed_open = true;
        update_marks();
        text_result.clear();
    } catch (const ScenarioError& error) {
        text_result = error.what();
    }
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_observed_close()
{
    observed_open = false;
    fit_run.reset();
}

EMSCRIPTEN_KEEPALIVE int web_observed_count()
{
    return observed_open ? static_cast<int>(observed.rows.size()) : 0;
}

// Starts a fit of the current scenario (its scenario file's text) to the
// observed cases: keys as valdoric-cli fit --fit takes them. "" when it
// started, else the message.
EMSCRIPTEN_KEEPALIVE const char* web_fit_start(const char* scenario_text, const char* keys)
{
    fit_run.reset();
    try {
        if (!observed_open) {
            throw ScenarioError("open observed data first (File > Open observed data)");
        }
        fit_request = FitRequest{};
        fit_request.base = read_scenario(scenario_text, "scenario");
        const SimulationSettingsRecord s = SimulationSettings;
        // Read again for the current span and population, which may have
        // changed since.
        observed_options.population = observed_population(PlannerSettings);
        fit_request.observed = read_observed(observed_text, observed_source, observed_options,
                                             s.step_count * s.time_step, s.time_step);
        add_fit_parameters(fit_request, keys, "fit", s.step_count * s.time_step);
        fit_run = std::make_unique<FitRun>(fit_request);
        text_result.clear();
    } catch (const ScenarioError& error) {
        text_result = error.what();
    }
    return text_result.c_str();
}

// One step of the fit: 1 when it is done (its result is then kept), -1
// when it cannot be done (web_fit_error says why).
EMSCRIPTEN_KEEPALIVE int web_fit_advance()
{
    if (!fit_run) {
        return 0;
    }
    try {
        if (!fit_run->advance()) {
            return 0;
        }
    } catch (const ScenarioError& error) {
        fit_error = error.what();
        fit_run.reset();
        return -1;
    }
    fit_result = fit_run->result();
    fit_run.reset();
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* web_fit_error()
{
    return fit_error.c_str();
}

// The settings that can be fitted, in the table's order: a JSON array of
// keys.
EMSCRIPTEN_KEEPALIVE const char* web_fit_keys()
{
    text_result = "[";
    for (const SettingRow& row : setting_rows()) {
        if (varied_key_refusal(row.key).empty() && row.acts_in_steps == nullptr &&
            !(row.care && row.optional)) {
            text_result += (text_result.size() > 1 ? "," : "") + json_text(row.key);
        }
    }
    text_result += "]";
    return text_result.c_str();
}

EMSCRIPTEN_KEEPALIVE double web_fit_progress()
{
    return fit_run ? static_cast<double>(fit_run->steps_done()) / fit_run->steps() : 1.0;
}

// The last fit as valdoric-cli fit --json prints it.
EMSCRIPTEN_KEEPALIVE const char* web_fit_json()
{
    text_result = fit_json(fit_request, fit_result);
    return text_result.c_str();
}

// The fitted scenario, as its scenario file.
EMSCRIPTEN_KEEPALIVE const char* web_fit_scenario()
{
    text_result = write_scenario(fit_result.run.all_settings(), fit_result.scenario.mode,
                                 fit_result.scenario.name, fit_result.scenario.description);
    return text_result.c_str();
}

// The page into a width x height canvas (device pixels); default_font is
// the cell height of the title block's font and minimum_text the smallest
// text of a chart, in device pixels; view 0 the curves, 1 R(t).
EMSCRIPTEN_KEEPALIVE void web_draw(int width, int height, int default_font, double minimum_text,
                                   int view)
{
    CanvasSurface surface(default_font, minimum_text);
    if (view == VIEW_RT && SimulationSettings.intervention_mode >= MODE_NONE) {
        RtPicture picture = rt_picture(last_run);
        // The axes as the Scale dialog has them now.
        picture.x_min = SimulationSettings.x_min;
        picture.x_max = SimulationSettings.x_max;
        draw_rt_chart(surface, picture, 0, 0, width, height);
    } else if (view == VIEW_CARE && SimulationSettings.intervention_mode >= MODE_NONE &&
               last_run.care.enabled) {
        CarePicture picture = care_picture(last_run);
        picture.x_min = SimulationSettings.x_min;
        picture.x_max = SimulationSettings.x_max;
        if (observed_open) {
            picture.observed = observed_marks(observed, last_run.lines, last_run.care_lines,
                                              last_run.settings.time_step, in_persons(1.0, last_run.planner));
        }
        draw_care_chart(surface, picture, 0, 0, width, height);
    } else {
        draw_page(nullptr, surface, 0, 0, width, height);
        if (observed_open && SimulationSettings.intervention_mode >= MODE_NONE) {
            draw_observed_marks(surface, marks);
        }
    }
    surface.finish();
}

// For the page's picture tests: a table value, and where the chart puts it.
EMSCRIPTEN_KEEPALIVE double web_table_value(int row, int k)
{
    return row >= 0 && row < MAX_STEP_COUNT ? state_value(ResultTable[row], k) : 0.0;
}

EMSCRIPTEN_KEEPALIVE int web_step_count()
{
    return SimulationSettings.step_count;
}

}  // extern "C"

int main()
{
    web_start();
    return 0;
}
