#include "scenario/settings_table.h"

#include "dialogs/control_ids.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/number_text.h"

namespace {

const DialogLogic* const MAIN = &main_parameters_dialog;
const DialogLogic* const ONE_TIME = &one_time_dialog;
const DialogLogic* const INTERMITTENT = &intermittent_dialog;
const DialogLogic* const AXIS = &axis_scale_dialog;

using Settings = SimulationSettingsRecord;

template <int window>
double window_reduction(const Settings& s) { return s.one_time_windows[window].reduction; }
template <int window>
double window_start(const Settings& s) { return s.one_time_windows[window].start; }
template <int window>
double window_stop(const Settings& s) { return s.one_time_windows[window].stop; }

const char* const WINDOW_STEPS =
    "a window's day acts only at the 0.25-day steps (it is in force from the first step at or "
    "after it)";
const char* const THRESHOLD_STEPS =
    "a threshold acts only when I crosses it at a step";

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

const std::vector<SettingRow> ROWS = {
    {"r0", MAIN, IDC_BASIC_REPRODUCTION, "--r0", nullptr, 0, MODE_NONE, false, "",
     "basic reproduction number R_0", [](const Settings& s) { return s.r0; }},
    {"latent", MAIN, IDC_LATENT_PERIOD, "--latent", nullptr, 0, MODE_NONE, false, "days",
     "latent period", [](const Settings& s) { return s.latent_period; }},
    {"infectious", MAIN, IDC_INFECTIOUS_PERIOD, "--infectious", nullptr, 0, MODE_NONE, false,
     "days", "infectious period", [](const Settings& s) { return s.infectious_period; }},
    {"t_max", MAIN, IDC_T_MAX, "--t-max", nullptr, 0, MODE_NONE, false, "days",
     "simulated span T_max: whole days of 0.25-day steps, at most 10000",
     [](const Settings& s) { return s.step_count * s.time_step; }},
    {"initial.E", MAIN, IDC_E_INITIAL, "--initial", "E", 0, MODE_NONE, false, "per 100K",
     "exposed at the start, E(0)", [](const Settings& s) { return s.initial_state.E; }},
    {"initial.I", MAIN, IDC_I_INITIAL, "--initial", "I", 0, MODE_NONE, false, "per 100K",
     "infectious at the start, I(0)", [](const Settings& s) { return s.initial_state.I; }},
    {"initial.R", MAIN, IDC_R_INITIAL, "--initial", "R", 0, MODE_NONE, false, "per 100K",
     "recovered at the start, R(0); S(0) is the rest of 100000",
     [](const Settings& s) { return s.initial_state.R; }},
    WINDOW_ROWS(1, 0),
    WINDOW_ROWS(2, 1),
    WINDOW_ROWS(3, 2),
    {"intermittent.reduction", INTERMITTENT, IDC_REDUCTION, "--intermittent", "R", 0,
     MODE_INTERMITTENT, false, "fraction", "reduction of transmission while switched on",
     [](const Settings& s) { return s.intermittent_reduction; }},
    {"intermittent.on", INTERMITTENT, IDC_ON_THRESHOLD, "--intermittent", "ON", 0,
     MODE_INTERMITTENT, false, "per 100K", "switched on when I reaches this",
     [](const Settings& s) { return s.on_threshold; }, THRESHOLD_STEPS},
    {"intermittent.off", INTERMITTENT, IDC_OFF_THRESHOLD, "--intermittent", "OFF", 0,
     MODE_INTERMITTENT, false, "per 100K", "switched off when I falls to this",
     [](const Settings& s) { return s.off_threshold; }, THRESHOLD_STEPS},
    {"axis.x_min", AXIS, IDC_X_MIN, "--axis", "XMIN", 0, MODE_NONE, true, "days",
     "left end of the chart's time axis", [](const Settings& s) { return s.x_min; }},
    {"axis.x_max", AXIS, IDC_X_MAX, "--axis", "XMAX", 0, MODE_NONE, true, "days",
     "right end of the chart's time axis", [](const Settings& s) { return s.x_max; }},
    {"axis.y_min", AXIS, IDC_Y_MIN, "--axis", "YMIN", 0, MODE_NONE, true, "per 100K",
     "lower end of the chart's value axis", [](const Settings& s) { return s.y_min; }},
    {"axis.y_max", AXIS, IDC_Y_MAX, "--axis", "YMAX", 0, MODE_NONE, true, "per 100K",
     "upper end of the chart's value axis", [](const Settings& s) { return s.y_max; }},
};

#undef WINDOW_ROWS

const std::vector<OptionRow> OPTIONS = {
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

const SettingRow* find_setting(const std::string& key)
{
    for (const SettingRow& row : ROWS) {
        if (key == row.key) {
            return &row;
        }
    }
    return nullptr;
}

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

std::string default_text(const SettingRow& row)
{
    return shortest_text(row.stored(DEFAULT_SIMULATION_SETTINGS));
}

std::string option_help(const OptionRow& option)
{
    std::string defaults;
    int repetition = -1;
    for (const SettingRow* row : rows_of_option(option.option)) {
        if (repetition != -1) {
            defaults += row->repetition != repetition ? " and " : ",";
        }
        repetition = row->repetition;
        defaults += default_text(*row);
    }
    return std::string(option.help) + " (default" + (option.repeated ? "s " : " ") + defaults +
           ")";
}

std::string settings_markdown_table()
{
    std::string table = "| Key | Unit | Default | Meaning | Option |\n|---|---|---|---|---|\n";
    for (const SettingRow& row : ROWS) {
        std::string option = row.option;
        if (row.item != nullptr) {
            option += std::string(" (") + row.item + ")";
        }
        table += std::string("| `") + row.key + "` | " + row.unit + " | " + default_text(row) +
                 " | " + row.help + " | `" + option + "` |\n";
    }
    return table;
}
