// One scenario as a user would type it: a text per setting (from a scenario
// file, options or a web form), the intervention it asks for, and its name
// and description. Applying it types the texts into the parameter dialogs'
// logic in a user's order, so every front end gets exactly the settings
// that the dialogs would store.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "engine/outcome_settings.h"

// A scenario that cannot be read or applied; the message names where the
// value came from, the text and the rule.
class ScenarioError : public std::runtime_error {
public:
    explicit ScenarioError(const std::string& message) : std::runtime_error(message) {}
};

struct ScenarioText {
    std::string text;    // as typed
    std::string origin;  // where it came from, for messages: "--r0", "a.toml:3: r0"
};

struct Scenario {
    std::map<std::string, ScenarioText> texts;  // by key
    InterventionMode mode = MODE_NONE;
    bool care = false;  // the care outputs are asked for ([care], --care, ...)
    std::string name;
    std::string description;
};

// A text as a message shows it: a long one by its start and its length.
std::string shown_text(const std::string& text);

// Whether the scenario gives its population or start date: the figures
// are then wanted in the planner's units.
bool planner_given(const Scenario& scenario);

// Drops the scenario's intervention (a command-line one replaces a file's).
void clear_intervention(Scenario& scenario);

// Sets the scenario's intervention; throws ScenarioError when it already has
// the other one (conflict names the source of the new one).
void set_intervention(Scenario& scenario, InterventionMode mode, const std::string& conflict);

// Starts from the defaults and types the texts into the main parameters
// dialog, then the intervention's dialog, then the axis scale dialog (each
// only when one of its entries is given) and presses OK, then stores the
// mode. When a dialog refuses, throws ScenarioError naming the origin, the
// text and the dialog's rule, and leaves the settings as they were.
void apply_scenario(const Scenario& scenario);
