/*
 * Turns scenario texts into simulation settings the way a user would enter them. A TOML file is
 * read into one text per known key, each with its origin, and apply_scenario types those texts
 * into the parameter dialogs' logic, refusing at the first dialog that rejects them. KEYS is the
 * one table that links each key to its dialog and control; lookups, the order of entry and the
 * mapping of refusals all go through it. The intervention mode is tracked beside the texts so that
 * a one-time and an intermittent intervention are never combined.
 */
#include "cli/scenario.h"

#include <toml++/toml.h>

#include <cstdio>
#include <sstream>

#include "cli/cli_error.h"
#include "dialogs/control_ids.h"
#include "dialogs/parameter_dialogs.h"
#include "dialogs/typed_entries.h"
#include "engine/number_text.h"

namespace {

const DialogLogic* const MAIN = &main_parameters_dialog;
const DialogLogic* const ONE_TIME = &one_time_dialog;
const DialogLogic* const INTERMITTENT = &intermittent_dialog;
const DialogLogic* const AXIS = &axis_scale_dialog;

// Order matters: apply_scenario types each dialog's entries in this order. A refusal is matched
// back to its key through the dialog and control id given here.
const std::vector<ScenarioKey> KEYS = {
    {"r0", MAIN, IDC_BASIC_REPRODUCTION, "R_0"},
    {"latent", MAIN, IDC_LATENT_PERIOD, "latent period (days)"},
    {"infectious", MAIN, IDC_INFECTIOUS_PERIOD, "infectious period (days)"},
    {"t_max", MAIN, IDC_T_MAX, "span T_max (days)"},
    {"initial.E", MAIN, IDC_E_INITIAL, "E(0) (per 100K)"},
    {"initial.I", MAIN, IDC_I_INITIAL, "I(0) (per 100K)"},
    {"initial.R", MAIN, IDC_R_INITIAL, "R(0) (per 100K)"},
    {"one_time.1.reduction", ONE_TIME, IDC_REDCT1, "reduction of window 1 (fraction)"},
    {"one_time.1.from", ONE_TIME, IDC_T_SRT1, "start of window 1 (day)"},
    {"one_time.1.to", ONE_TIME, IDC_T_STP1, "stop of window 1 (day)"},
    {"one_time.2.reduction", ONE_TIME, IDC_REDCT2, "reduction of window 2 (fraction)"},
    {"one_time.2.from", ONE_TIME, IDC_T_SRT2, "start of window 2 (day)"},
    {"one_time.2.to", ONE_TIME, IDC_T_STP2, "stop of window 2 (day)"},
    {"one_time.3.reduction", ONE_TIME, IDC_REDCT3, "reduction of window 3 (fraction)"},
    {"one_time.3.from", ONE_TIME, IDC_T_SRT3, "start of window 3 (day)"},
    {"one_time.3.to", ONE_TIME, IDC_T_STP3, "stop of window 3 (day)"},
    {"intermittent.reduction", INTERMITTENT, IDC_REDUCTION, "intermittent reduction (fraction)"},
    {"intermittent.on", INTERMITTENT, IDC_ON_THRESHOLD, "on-threshold of I (per 100K)"},
    {"intermittent.off", INTERMITTENT, IDC_OFF_THRESHOLD, "off-threshold of I (per 100K)"},
    {"axis.x_min", AXIS, IDC_X_MIN, "left end of the time axis (days)"},
    {"axis.x_max", AXIS, IDC_X_MAX, "right end of the time axis (days)"},
    {"axis.y_min", AXIS, IDC_Y_MIN, "lower end of the value axis (per 100K)"},
    {"axis.y_max", AXIS, IDC_Y_MAX, "upper end of the value axis (per 100K)"},
};

// Every refusal is a usage error, which main reports before exiting with its status.
[[noreturn]] void refuse(const std::string& message)
{
    throw CliError(EXIT_USAGE, message);
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// --- the scenario file ---

std::string value_text(const toml::node& node, const std::string& where)
{
    // Strings are kept as typed, integers as their decimal text and floats in shortest_text form,
    // so the dialog logic sees the kind of text a user types. Booleans, dates, arrays and tables
    // are refused.
    if (const auto* text = node.as_string()) {
        return text->get();
    }
    if (const auto* whole = node.as_integer()) {
        return std::to_string(whole->get());
    }
    if (const auto* real = node.as_floating_point()) {
        return shortest_text(real->get());
    }
    refuse(where + ": must be a number or a text");
}

std::string file_origin(const std::string& path, const toml::node& node, const std::string& key)
{
    std::ostringstream origin;
    origin << path;
    // The line is added only when toml++ knows it (above 0), giving for example "a.toml:4: r0".
    if (node.source().begin.line > 0) {
        origin << ":" << node.source().begin.line;
    }
    origin << ": " << key;
    return origin.str();
}

void add_file_value(Scenario& scenario, const std::string& path, const toml::node& node,
                    const std::string& key)
{
    const std::string origin = file_origin(path, node, key);
    // A later value for the same key overwrites an earlier one.
    scenario.texts[key] = ScenarioText{value_text(node, origin), origin};
}

// A table of named settings: every name must be one of the known ones.
void add_file_table(Scenario& scenario, const std::string& path, const toml::node& node,
                    const std::string& prefix, const std::vector<std::string>& names)
{
    const toml::table* table = node.as_table();
    if (table == nullptr) {
        refuse(file_origin(path, node, prefix) + ": must be a table");
    }
    // Each entry becomes the key "prefix.name", such as "initial.E". The first name not found in
    // names stops the whole file, and the message gives that entry's own line.
    for (const auto& [name, value] : *table) {
        const std::string key(name.str());
        bool known = false;
        for (const std::string& allowed : names) {
            known = known || key == allowed;
        }
        if (!known) {
            refuse(file_origin(path, value, prefix + "." + key) + ": unknown setting");
        }
        add_file_value(scenario, path, value, prefix + "." + key);
    }
}

}  // namespace

const std::vector<ScenarioKey>& scenario_keys()
{
    return KEYS;
}

const ScenarioKey* find_scenario_key(const std::string& key)
{
    // A linear search over the static table, so a returned pointer stays valid for the whole run.
    for (const ScenarioKey& k : KEYS) {
        if (key == k.key) {
            return &k;
        }
    }
    return nullptr;
}

void clear_intervention(Scenario& scenario)
{
    // map::erase returns the next element, which keeps the loop valid while it removes every
    // one-time and intermittent text. All other keys stay.
    for (auto it = scenario.texts.begin(); it != scenario.texts.end();) {
        if (starts_with(it->first, "one_time.") || starts_with(it->first, "intermittent.")) {
            it = scenario.texts.erase(it);
        } else {
            ++it;
        }
    }
    scenario.mode = MODE_NONE;
}

void set_intervention(Scenario& scenario, InterventionMode mode, const std::string& conflict)
{
    // Asking again for the mode already set is accepted; only a switch from one intervention to
    // the other is refused.
    if (scenario.mode != MODE_NONE && scenario.mode != mode) {
        refuse(conflict + ": a one-time and an intermittent intervention cannot be combined");
    }
    scenario.mode = mode;
}

Scenario load_scenario_file(const std::string& path)
{
    toml::table document;
    try {
        document = toml::parse_file(path);
    } catch (const toml::parse_error& error) {
        std::ostringstream message;
        message << "--scenario " << path;
        // A parse error carries its line and column when known, as in "--scenario a.toml:3:7: "
        // followed by toml++'s description.
        if (error.source().begin.line > 0) {
            message << ":" << error.source().begin.line << ":" << error.source().begin.column;
        }
        message << ": " << error.description();
        refuse(message.str());
    }

    Scenario scenario;
    for (const auto& [name, node] : document) {
        const std::string key(name.str());
        if (key == "r0" || key == "latent" || key == "infectious" || key == "t_max") {
            add_file_value(scenario, path, node, key);
        } else if (key == "initial") {
            add_file_table(scenario, path, node, key, {"E", "I", "R"});
        } else if (key == "axis") {
            add_file_table(scenario, path, node, key, {"x_min", "x_max", "y_min", "y_max"});
        } else if (key == "intermittent") {
            // The mode is set before the table is read, so a file with both an intermittent table
            // and one_time windows is refused whichever of the two comes first.
            set_intervention(scenario, MODE_INTERMITTENT, "--scenario " + path);
            add_file_table(scenario, path, node, key, {"reduction", "on", "off"});
        } else if (key == "one_time") {
            set_intervention(scenario, MODE_ONE_TIME, "--scenario " + path);
            const toml::array* windows = node.as_array();
            if (windows == nullptr) {
                refuse(file_origin(path, node, key) + ": must be an array of windows");
            }
            // More than three windows are refused before any window is read.
            if (windows->size() > ONE_TIME_WINDOW_COUNT) {
                refuse(file_origin(path, node, key) + ": at most 3 windows");
            }
            for (std::size_t k = 0; k < windows->size(); ++k) {
                // Window k fills the keys under "one_time.(k+1)": the second window fills
                // one_time.2.reduction, one_time.2.from and one_time.2.to. An element that is not
                // a table is refused by add_file_table.
                add_file_table(scenario, path, *windows->get(k),
                               "one_time." + std::to_string(k + 1), {"reduction", "from", "to"});
            }
        } else {
            // Any other top-level key is refused, with its line.
            refuse(file_origin(path, node, key) + ": unknown setting");
        }
    }
    return scenario;
}

void add_option_list(Scenario& scenario, const std::string& option, const std::string& value,
                     const std::vector<std::string>& keys, const std::vector<std::string>& items)
{
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    while (true) {
        const std::string::size_type comma = value.find(',', begin);
        // A count of npos takes the rest of the text. So "1,0,0" gives three parts, "1,,0" gives
        // an empty middle part and "" gives one empty part; only the number of commas decides the
        // number of parts.
        parts.push_back(value.substr(begin, comma == std::string::npos ? comma : comma - begin));
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    // The message lists the items as the user types them, as in "expects 3 values E,I,R separated
    // by commas".
    if (parts.size() != keys.size()) {
        std::string expected;
        for (std::size_t n = 0; n < items.size(); ++n) {
            expected += (n > 0 ? "," : "") + items[n];
        }
        refuse(option + " \"" + value + "\": expects " + std::to_string(keys.size()) +
               " values " + expected + " separated by commas");
    }
    for (std::size_t n = 0; n < keys.size(); ++n) {
        // Each text overwrites any earlier one for its key, such as a file's. Its origin is the
        // option and item, as in "--initial E".
        scenario.texts[keys[n]] = ScenarioText{parts[n], option + " " + items[n]};
    }
}

void apply_scenario(const Scenario& scenario)
{
    // The global settings are reset on each call, so nothing from an earlier scenario carries
    // over.
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    // With no mode, no intervention dialog is visited, so no intervention texts are typed.
    const DialogLogic* intervention = scenario.mode == MODE_ONE_TIME       ? ONE_TIME
                                      : scenario.mode == MODE_INTERMITTENT ? INTERMITTENT
                                                                           : nullptr;
    for (const DialogLogic* dialog : {MAIN, intervention, AXIS}) {
        if (dialog == nullptr) {
            continue;
        }
        // Entries are collected in KEYS order, not in the order they were given.
        std::vector<TypedEntry> entries;
        for (const ScenarioKey& key : KEYS) {
            const auto given = scenario.texts.find(key.key);
            if (key.dialog == dialog && given != scenario.texts.end()) {
                entries.push_back(TypedEntry{key.control_id, given->second.text});
            }
        }
        if (entries.empty()) {
            continue;  // a dialog the user does not open changes nothing
        }
        // A dialog with at least one given entry is filled and confirmed in one call; the verdict
        // names the refused control and the rule.
        const EntryVerdict verdict = enter_in_dialog(*dialog, entries);
        if (verdict.accepted) {
            continue;
        }
        // The refused control is traced back to the key typed into it, so the message names where
        // the text came from: 'a.toml:4: r0 "text": rule'.
        for (const ScenarioKey& key : KEYS) {
            const auto given = scenario.texts.find(key.key);
            if (key.dialog == dialog && key.control_id == verdict.refused_control &&
                given != scenario.texts.end()) {
                refuse(given->second.origin + " \"" + given->second.text + "\": " + verdict.rule);
            }
        }
        // When the refused control matches none of the typed keys, only the rule can be reported.
        refuse(std::string("the entries were refused: ") + verdict.rule);
    }
    // Reached only when every dialog visited accepted its entries, since each refusal throws.
    SimulationSettings.intervention_mode = scenario.mode;
}
