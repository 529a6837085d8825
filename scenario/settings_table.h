// Every setting a scenario can hold, one row each: its scenario-file key,
// the dialog entry it is typed into, the command-line option that takes it,
// its unit and help, the intervention it belongs to, and where the settings
// record keeps it (which also gives its default). The command-line options
// and help, the scenario file's reader and writer, the sweep's keys and the
// web page's form fields are all made from these rows.
#pragma once

#include <string>
#include <vector>

#include "dialogs/dialog_pattern.h"
#include "engine/outcome_settings.h"

// What a setting's value is: any number, a whole number (written without
// a point), or a calendar date (days since 1970-01-01, written as a date).
enum class SettingKind { number, whole, date };

struct SettingRow {
    // "r0", "initial.E", "one_time.2.from": dots are the file's tables, and a
    // number names an element of an array of tables ([[one_time]]).
    const char* key;
    const DialogLogic* dialog;
    int control_id;
    // The command-line option, and the name of this setting's place in the
    // option's comma-separated list (nullptr when it takes one value alone).
    const char* option;
    const char* item;
    // For an option that is given once per window: which one (from 1); else 0.
    int repetition;
    InterventionMode intervention;  // MODE_NONE: the setting belongs to none
    bool chart_only;                // changes the picture, not the run
    const char* unit;
    const char* help;
    // The value as the settings records hold it after the dialog's
    // corrections (T_max as the whole steps it became); NaN for an optional
    // setting that is not set.
    double (*stored)(const ScenarioSettings& settings);
    // How the setting acts only at the run's steps, for a setting whose
    // effect changes in jumps rather than smoothly (nullptr for the others).
    const char* acts_in_steps = nullptr;
    SettingKind kind = SettingKind::number;
    // Not written unless set: left unset (NaN, an empty entry) or at its
    // default, it is not in a scenario file, so that a file without it is
    // what it was before the setting existed.
    bool optional = false;
    // A setting of the care outputs: written only when care is asked for.
    bool care = false;
};

// A command-line option that takes one or more settings.
struct OptionRow {
    const char* option;
    const char* value_name;  // "E,I,R"
    const char* help;        // the defaults are added from the setting rows
    bool repeated;           // given once per window
};

const std::vector<SettingRow>& setting_rows();
const std::vector<OptionRow>& option_rows();

// Null when key names no setting.
const SettingRow* find_setting(const std::string& key);

// The rows an option takes, in the order of its list (all repetitions).
std::vector<const SettingRow*> rows_of_option(const std::string& option);

// The dialogs in the order a user fills them: the population and dates,
// main parameters, the intervention's, care, the axis scale.
std::vector<const DialogLogic*> dialogs_in_order();

// A setting's value as a scenario's text: the shortest exact text of a
// number, a whole number without a point, a date as YYYY-MM-DD; "" for an
// optional setting that is not set.
std::string value_text(const SettingRow& row, double value);

// A setting's default, as value_text gives it.
std::string default_text(const SettingRow& row);

// An option's help with its defaults ("... (default 1,0,0)").
std::string option_help(const OptionRow& option);

// The keys as a Markdown table (key, unit, default, meaning, option), for
// the README.
std::string settings_markdown_table();
