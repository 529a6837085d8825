// The scenario options of the run and sweep commands, made from the table of
// settings: --scenario FILE.toml and one option per option row (--r0,
// --initial E,I,R, --one-time R,FROM,TO repeated, ...). The command line's
// values are typed over the file's; an intervention given here replaces the
// file's.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <string>
#include <vector>

#include "scenario/scenario.h"

struct ScenarioOptions {
    std::string file;
    std::map<std::string, std::vector<std::string>> values;  // by option
};

// with_file: also --scenario FILE.toml.
void add_scenario_options(CLI::App& command, ScenarioOptions& options, bool with_file = true);

// The options given to the command typed over a scenario (an intervention
// given replaces the scenario's). Throws CliError on a malformed option.
Scenario type_options_over(Scenario scenario, const CLI::App& command,
                           const ScenarioOptions& options);

// Reads the file (- for standard input) and types the options over it.
// Throws CliError (EXIT_USAGE) on a file that cannot be read or on a
// malformed option; ScenarioError on a refused scenario file. file_text,
// when given, stands for the file's content (nothing is read).
Scenario build_scenario(const CLI::App& command, const ScenarioOptions& options,
                        const std::string* file_text = nullptr);

// Reads a scenario file by path, - for standard input; option names it in
// messages ("--scenario", "scenario file"). Throws CliError when it is a
// folder or cannot be read, ScenarioError when it is refused.
Scenario load_scenario_file(const std::string& path, const std::string& option);

// A set of scenarios ([[scenario]] tables), or one scenario file as a set of
// one; refused as load_scenario_file refuses.
std::vector<Scenario> load_scenario_set_file(const std::string& path, const std::string& option);

// The keys of a scenario file and of --vary, for --help.
std::string scenario_keys_help();
