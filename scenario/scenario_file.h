// The scenario file: TOML with every setting by its key, the intervention
// in force as its table ([intermittent]) or array of windows ([[one_time]]),
// "format = 1", and an optional name and description. The same text is
// read and written by the command-line program and the web page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scenario/scenario.h"

constexpr int SCENARIO_FORMAT = 1;
constexpr std::size_t MAX_SCENARIO_BYTES = 1 << 20;

// Reads a scenario file's text; source names it in messages ("a.toml").
// Throws ScenarioError on a text that is too long or not TOML, an unknown
// key, a value of the wrong type, both interventions, an empty or too long
// list of windows, or a newer format. The texts are not yet checked by the
// dialogs: apply_scenario does that.
Scenario read_scenario(const std::string& text, const std::string& source);

// The scenario of the settings as they are stored: every key, each value in
// the shortest text that reads back as the same double (a date as a TOML
// date), the intervention of mode (none for MODE_NOT_RUN), the care table
// when care is asked for, optional settings only when set, and the name and
// description when given.
std::string write_scenario(const ScenarioSettings& settings, InterventionMode mode,
                           const std::string& name, const std::string& description);

// A set of scenarios (for comparisons): "format = 1" and one [[scenario]]
// table per scenario, each with a scenario file's keys ([scenario.initial],
// [[scenario.one_time]], ...). A plain scenario file reads as a set of one.
// Throws ScenarioError as read_scenario does, and on other top-level keys.
std::vector<Scenario> read_scenario_set(const std::string& text, const std::string& source);

struct SavedScenario {
    ScenarioSettings settings;
    InterventionMode mode;
    std::string name;
    std::string description;
};
std::string write_scenario_set(const std::vector<SavedScenario>& scenarios);
