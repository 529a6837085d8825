// One scenario as a user would type it: a text per setting, from a scenario
// file and from options, and the intervention it asks for. Applying it
// enters the texts into the parameter dialogs' logic in a user's order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dialogs/dialog_pattern.h"
#include "engine/simulation_settings.h"

// A setting by its scenario-file key ("r0", "initial.E", "one_time.2.from",
// "intermittent.on", "axis.x_max"), with the dialog entry it is typed into.
struct ScenarioKey {
    const char* key;
    const DialogLogic* dialog;
    int control_id;
    const char* meaning;  // for --help and messages
};

const std::vector<ScenarioKey>& scenario_keys();
// Null when key names no setting.
const ScenarioKey* find_scenario_key(const std::string& key);

struct ScenarioText {
    std::string text;    // as typed
    std::string origin;  // where it came from, for messages: "--r0", "a.toml: r0"
};

struct Scenario {
    std::map<std::string, ScenarioText> texts;  // by key
    InterventionMode mode = MODE_NONE;
};

// Reads a scenario file (TOML). Throws CliError on a file that cannot be
// read or parsed, an unknown key, or both interventions.
Scenario load_scenario_file(const std::string& path);

// Entries of one comma-separated option value ("--initial 1,0,0"): names
// the item keys in order. Throws CliError when the count is wrong.
void add_option_list(Scenario& scenario, const std::string& option, const std::string& value,
                     const std::vector<std::string>& keys, const std::vector<std::string>& items);

// Drops the scenario's intervention (a command-line one replaces it).
void clear_intervention(Scenario& scenario);

// Sets the scenario's intervention; throws CliError when it already has the
// other one (conflict names the two sources).
void set_intervention(Scenario& scenario, InterventionMode mode, const std::string& conflict);

// Starts from the defaults and types the texts into the main parameters
// dialog, then the intervention's dialog, then the axis scale dialog (each
// only when one of its entries is given) and presses OK, then stores the
// mode. Throws CliError (EXIT_USAGE) naming the origin, the text and the
// rule when a dialog refuses.
void apply_scenario(const Scenario& scenario);
