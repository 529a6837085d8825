/*
 * Holds the one table of scenario settings and the command-line options that take them, and builds
 * lookups, dialog order, value texts, option help and a Markdown table from it. Each row's stored
 * function reads its value out of a ScenarioSettings record; value_text turns that number into
 * text, and default_text does so for DEFAULT_SCENARIO_SETTINGS. option_help and
 * settings_markdown_table are built from those defaults, joined per option through rows_of_option.
 * The order of ROWS carries meaning: dialogs_in_order groups neighbouring rows, and an option's
 * list follows its rows in table order.
 */
#include "scenario/settings_table.h"

#include "dialogs/control_ids.h"
#include "dialogs/outcome_dialogs.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/calendar.h"
#include "engine/number_text.h"

#include <cmath>

namespace {

// Short names for the dialogs in the rows below; dialogs_in_order compares these addresses, so
// each dialog must be named by the same pointer in every row.
const DialogLogic* const PLANNER = &planner_dialog;
const DialogLogic* const MAIN = &main_parameters_dialog;
const DialogLogic* const ONE_TIME = &one_time_dialog;
const DialogLogic* const INTERMITTENT = &intermittent_dialog;
const DialogLogic* const CARE = &care_dialog;
const DialogLogic* const AXIS = &axis_scale_dialog;

using Settings = ScenarioSettings;

// stored is a plain function pointer, so one instantiation per index gives each window and change
// its own reader; the index k counts from 0 while the key's number counts from 1.
template <int window>
double window_reduction(const Settings& s) { return s.simulation.one_time_windows[window].reduction; }
template <int window>
double window_start(const Settings& s) { return s.simulation.one_time_windows[window].start; }
template <int window>
double window_stop(const Settings& s) { return s.simulation.one_time_windows[window].stop; }
template <int change>
double capacity_from(const Settings& s) { return s.care.changes[change].from; }
template <int change>
double capacity_ward(const Settings& s) { return s.care.changes[change].hospital_beds; }
template <int change>
double capacity_icu(const Settings& s) { return s.care.changes[change].icu_beds; }

// The acts_in_steps notes, shared by the rows of every window and by both thresholds.
const char* const WINDOW_STEPS =
    "a window's day acts only at the 0.25-day steps (it is in force from the first step at or "
    "after it)";
const char* const THRESHOLD_STEPS =
    "a threshold acts only when I crosses it at a step";

// Three rows per window: reduction, from and to. #n puts the 1-based number into the key and help,
// and ##n pastes it onto the control ids. For example, WINDOW_ROWS(2, 1) gives "one_time.2.from"
// with repetition 2, reading one_time_windows[1].
#define WINDOW_ROWS(n, k)                                                                     \
    {"one_time." #n ".reduction", ONE_TIME, IDC_REDCT##n, "--one-time", "R", n,               \
     MODE_ONE_TIME, false, "fraction", "reduction of transmission in window " #n,             \
     window_reduction<k>},                                                                    \
    {"one_time." #n ".from", ONE_TIME, IDC_T_SRT##n, "--one-time", "FROM", n, MODE_ONE_TIME,  \
     false, "days", "start of window " #n " (in force from this day)", window_start<k>,      \
     WINDOW_STEPS},                                                                           \
    {"one_time." #n ".to", ONE_TIME, IDC_T_STP##n, "--one-time", "TO", n, MODE_ONE_TIME,      \
     false, "days", "stop of window " #n " (no longer in force on this day)", window_stop<k>, \
     WINDOW_STEPS}

// Three rows per change of beds, each optional and care, so a change is written only when it is
// set and care is asked for. The control id comes from capacity_control(k, column), with column 0,
// 1 or 2 for from, ward and ICU.
#define CAPACITY_ROWS(n, k)                                                                   \
    {"care.capacity." #n ".from", CARE, capacity_control(k, 0), "--capacity", "FROM", n,      \
     MODE_NONE, false, "days", "day from which change " #n " of the beds holds",              \
     capacity_from<k>, nullptr, SettingKind::number, true, true},                            \
    {"care.capacity." #n ".hospital_beds", CARE, capacity_control(k, 1), "--capacity", "WARD", \
     n, MODE_NONE, false, "beds", "ward beds from that day (empty: as before)",              \
     capacity_ward<k>, nullptr, SettingKind::number, true, true},                            \
    {"care.capacity." #n ".icu_beds", CARE, capacity_control(k, 2), "--capacity", "ICU", n,   \
     MODE_NONE, false, "beds", "ICU beds from that day (empty: as before)", capacity_icu<k>,  \
     nullptr, SettingKind::number, true, true}

// A dialog's rows sit together, and an option's rows sit in the order of its comma list, such as
// E, I, R for --initial. Moving a row changes dialogs_in_order, the defaults in option_help and
// the Markdown table.
const std::vector<SettingRow> ROWS = {
    {"population", PLANNER, IDC_POPULATION, "--population", nullptr, 0, MODE_NONE, false,
     "persons", "persons the scenario is about; figures in persons are of this population",
     [](const Settings& s) { return s.planner.population; }, nullptr, SettingKind::whole, true},
    {"start_date", PLANNER, IDC_START_DATE, "--start-date", nullptr, 0, MODE_NONE, false, "date",
     "calendar date of day 0 (YYYY-MM-DD); days may then be given as dates",
     [](const Settings& s) {
         // An undated planner stores NaN, and because the row is optional, value_text writes no
         // start date.
         return s.planner.dated ? static_cast<double>(s.planner.start_day) : NAN;
     },
     nullptr, SettingKind::date, true},
    {"r0", MAIN, IDC_BASIC_REPRODUCTION, "--r0", nullptr, 0, MODE_NONE, false, "",
     "basic reproduction number R_0", [](const Settings& s) { return s.simulation.r0; }},
    {"latent", MAIN, IDC_LATENT_PERIOD, "--latent", nullptr, 0, MODE_NONE, false, "days",
     "latent period", [](const Settings& s) { return s.simulation.latent_period; }},
    {"infectious", MAIN, IDC_INFECTIOUS_PERIOD, "--infectious", nullptr, 0, MODE_NONE, false,
     "days", "infectious period", [](const Settings& s) { return s.simulation.infectious_period; }},
    {"t_max", MAIN, IDC_T_MAX, "--t-max", nullptr, 0, MODE_NONE, false, "days",
     "simulated span T_max: whole days of 0.25-day steps, at most 10000",
     [](const Settings& s) { return s.simulation.step_count * s.simulation.time_step; }},
    {"initial.E", MAIN, IDC_E_INITIAL, "--initial", "E", 0, MODE_NONE, false, "per 100K",
     "exposed at the start, E(0)", [](const Settings& s) { return s.simulation.initial_state.E; }},
    {"initial.I", MAIN, IDC_I_INITIAL, "--initial", "I", 0, MODE_NONE, false, "per 100K",
     "infectious at the start, I(0)", [](const Settings& s) { return s.simulation.initial_state.I; }},
    {"initial.R", MAIN, IDC_R_INITIAL, "--initial", "R", 0, MODE_NONE, false, "per 100K",
     "recovered at the start, R(0); S(0) is the rest of 100000",
     [](const Settings& s) { return s.simulation.initial_state.R; }},
    WINDOW_ROWS(1, 0),
    WINDOW_ROWS(2, 1),
    WINDOW_ROWS(3, 2),
    {"intermittent.reduction", INTERMITTENT, IDC_REDUCTION, "--intermittent", "R", 0,
     MODE_INTERMITTENT, false, "fraction", "reduction of transmission while switched on",
     [](const Settings& s) { return s.simulation.intermittent_reduction; }},
    {"intermittent.on", INTERMITTENT, IDC_ON_THRESHOLD, "--intermittent", "ON", 0,
     MODE_INTERMITTENT, false, "per 100K", "switched on when I reaches this",
     [](const Settings& s) { return s.simulation.on_threshold; }, THRESHOLD_STEPS},
    {"intermittent.off", INTERMITTENT, IDC_OFF_THRESHOLD, "--intermittent", "OFF", 0,
     MODE_INTERMITTENT, false, "per 100K", "switched off when I falls to this",
     [](const Settings& s) { return s.simulation.off_threshold; }, THRESHOLD_STEPS},
    {"care.hospital_fraction", CARE, IDC_HOSPITAL_FRACTION, "--care", "H", 0, MODE_NONE, false,
     "fraction", "of the newly infectious, those who will need a hospital bed",
     [](const Settings& s) { return s.care.hospital_fraction; }, nullptr, SettingKind::number,
     false, true},
    {"care.admission_delay", CARE, IDC_ADMISSION_DELAY, "--care", "D", 0, MODE_NONE, false,
     "days", "mean time from becoming infectious to admission",
     [](const Settings& s) { return s.care.admission_delay; }, nullptr, SettingKind::number,
     false, true},
    {"care.hospital_stay", CARE, IDC_HOSPITAL_STAY, "--care", "LH", 0, MODE_NONE, false, "days",
     "mean stay in a ward bed", [](const Settings& s) { return s.care.hospital_stay; }, nullptr,
     SettingKind::number, false, true},
    {"care.icu_fraction", CARE, IDC_ICU_FRACTION, "--care", "C", 0, MODE_NONE, false,
     "fraction", "of admissions, those who need intensive care instead",
     [](const Settings& s) { return s.care.icu_fraction; }, nullptr, SettingKind::number, false,
     true},
    {"care.icu_stay", CARE, IDC_ICU_STAY, "--care", "LC", 0, MODE_NONE, false, "days",
     "mean stay in intensive care", [](const Settings& s) { return s.care.icu_stay; }, nullptr,
     SettingKind::number, false, true},
    {"care.hospital_beds", CARE, IDC_HOSPITAL_BEDS, "--beds", "WARD", 0, MODE_NONE, false,
     "beds", "ward beds for the population (empty: no capacity)",
     [](const Settings& s) { return s.care.hospital_beds; }, nullptr, SettingKind::number, true,
     true},
    {"care.icu_beds", CARE, IDC_ICU_BEDS, "--beds", "ICU", 0, MODE_NONE, false, "beds",
     "ICU beds for the population (empty: no capacity)",
     [](const Settings& s) { return s.care.icu_beds; }, nullptr, SettingKind::number, true, true},
    CAPACITY_ROWS(1, 0),
    CAPACITY_ROWS(2, 1),
    CAPACITY_ROWS(3, 2),
    CAPACITY_ROWS(4, 3),
    {"axis.x_min", AXIS, IDC_X_MIN, "--axis", "XMIN", 0, MODE_NONE, true, "days",
     "left end of the chart's time axis", [](const Settings& s) { return s.simulation.x_min; }},
    {"axis.x_max", AXIS, IDC_X_MAX, "--axis", "XMAX", 0, MODE_NONE, true, "days",
     "right end of the chart's time axis", [](const Settings& s) { return s.simulation.x_max; }},
    {"axis.y_min", AXIS, IDC_Y_MIN, "--axis", "YMIN", 0, MODE_NONE, true, "per 100K",
     "lower end of the chart's value axis", [](const Settings& s) { return s.simulation.y_min; }},
    {"axis.y_max", AXIS, IDC_Y_MAX, "--axis", "YMAX", 0, MODE_NONE, true, "per 100K",
     "upper end of the chart's value axis", [](const Settings& s) { return s.simulation.y_max; }},
};

#undef WINDOW_ROWS
#undef CAPACITY_ROWS

// Each value_name lists the item names of the option's rows in row order. repeated is true only
// for --one-time and --capacity, which makes option_help write "defaults".
const std::vector<OptionRow> OPTIONS = {
    {"--population", "N",
     "Persons the scenario is about: figures in persons are of this population, observed "
     "counts too",
     false},
    {"--start-date", "YYYY-MM-DD",
     "Calendar date of day 0: tables and charts give dates, days may be given as dates", false},
    {"--r0", "X", "Basic reproduction number R_0", false},
    {"--latent", "DAYS", "Latent period in days", false},
    {"--infectious", "DAYS", "Infectious period in days", false},
    {"--t-max", "DAYS",
     "Simulated span T_max in days: whole days of 0.25-day steps, at most 10000", false},
    {"--initial", "E,I,R", "E(0),I(0),R(0) in persons per 100K; S(0) is the rest of 100000",
     false},
    {"--one-time", "R,FROM,TO",
     "One-time intervention window: reduction (fraction), from and to (days); repeat for "
     "windows 2 and 3",
     true},
    {"--intermittent", "R,ON,OFF",
     "Intermittent intervention: reduction (fraction), on- and off-threshold of I in persons "
     "per 100K",
     false},
    {"--care", "H,D,LH,C,LC",
     "Hospital care: fraction of the newly infectious needing a bed, mean days to admission, "
     "mean ward stay, fraction of admissions in ICU, mean ICU stay",
     false},
    {"--beds", "WARD,ICU", "Ward and ICU beds for the population from day 0 (either may be empty)",
     false},
    {"--capacity", "FROM,WARD,ICU",
     "Beds from a day on (a day or a date; either count may be empty: as before); repeat for "
     "up to 4 changes",
     true},
    {"--axis", "XMIN,XMAX,YMIN,YMAX",
     "Chart axes: days from XMIN to XMAX, persons per 100K from YMIN to YMAX", false},
};

}  // namespace

const std::vector<SettingRow>& setting_rows()
{
    return ROWS;
}

const std::vector<OptionRow>& option_rows()
{
    return OPTIONS;
}

// A linear search that returns the first row whose key matches. The pointer points into the
// namespace-scope ROWS, so it stays valid for the program's lifetime.
const SettingRow* find_setting(const std::string& key)
{
    for (const SettingRow& row : ROWS) {
        if (key == row.key) {
            return &row;
        }
    }
    return nullptr;
}

// Collects every row whose option matches, in table order and across all repetitions. An unknown
// option gives an empty vector.
std::vector<const SettingRow*> rows_of_option(const std::string& option)
{
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : ROWS) {
        if (option == row.option) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// A dialog is added only when it differs from the previous row's. With the table as it is, this
// gives six: planner, main, one-time, intermittent, care, axis. A dialog whose rows were split by
// another dialog would be listed twice.
std::vector<const DialogLogic*> dialogs_in_order()
{
    std::vector<const DialogLogic*> dialogs;
    for (const SettingRow& row : ROWS) {
        if (dialogs.empty() || dialogs.back() != row.dialog) {
            dialogs.push_back(row.dialog);
        }
    }
    return dialogs;
}

// Only an optional row turns NaN into ""; a NaN in any other row goes on to shortest_text.
std::string value_text(const SettingRow& row, double value)
{
    if (row.optional && std::isnan(value)) {
        return "";
    }
    // A date row holds whole days, cast to long long before formatting.
    if (row.kind == SettingKind::date) {
        return iso_date(static_cast<long long>(value));
    }
    return shortest_text(value);
}

std::string default_text(const SettingRow& row)
{
    // The default is whatever the row's stored function reads from DEFAULT_SCENARIO_SETTINGS, so
    // changing that record changes every default text.
    return value_text(row, row.stored(DEFAULT_SCENARIO_SETTINGS));
}

std::string option_help(const OptionRow& option)
{
    // The first pass only finds out whether any row of the option has a default; when none has,
    // the help says "(none by default)" instead of a list of "none"s.
    bool any_default = false;
    for (const SettingRow* row : rows_of_option(option.option)) {
        any_default = any_default || !default_text(*row).empty();
    }
    if (!any_default) {
        return std::string(option.help) + " (none by default)";
    }
    std::string defaults;
    // -1 marks the first row, before which no separator goes. After that, rows of the same
    // repetition are joined by "," and a new repetition starts with " and ". For --one-time, with
    // repetitions 1,1,1,2,2,2,3,3,3, this gives "r,f,t and r,f,t and r,f,t".
    int repetition = -1;
    for (const SettingRow* row : rows_of_option(option.option)) {
        if (repetition != -1) {
            defaults += row->repetition != repetition ? " and " : ",";
        }
        repetition = row->repetition;
        const std::string text = default_text(*row);
        // A row without a default inside a list that has others shows as "none", which keeps the
        // positions of the comma list.
        defaults += text.empty() ? "none" : text;
    }
    return std::string(option.help) + " (default" + (option.repeated ? "s " : " ") + defaults +
           ")";
}

std::string settings_markdown_table()
{
    // One line per row in table order. The option column names the item in parentheses, as
    // `--initial (E)`, and an empty default shows as "none". The README must contain this text
    // byte for byte, so any change to a row's key, unit, help or default means updating the README
    // as well.
    std::string table = "| Key | Unit | Default | Meaning | Option |\n|---|---|---|---|---|\n";
    for (const SettingRow& row : ROWS) {
        std::string option = row.option;
        if (row.item != nullptr) {
            option += std::string(" (") + row.item + ")";
        }
        const std::string given = default_text(row);
        table += std::string("| `") + row.key + "` | " + row.unit + " | " + (given.empty() ? "none" : given) +
                 " | " + row.help + " | `" + option + "` |\n";
    }
    return table;
}
