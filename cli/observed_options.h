// The command-line options of observed cases (run, compare, band and fit):
// the file, its kind and the date of day 0. The counts are of the
// scenario's population (--population), and day 0 is its start date when
// it has one.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "studies/observed.h"

struct ObservedFileOptions {
    std::string file, kind = "prevalence", day0;
};

// required: the command cannot do without the file (fit).
void add_observed_options(CLI::App& command, ObservedFileOptions& options, bool required);

// Reads the file for runs of the scenario's settings (its span, step,
// population and start date); throws CliError or ScenarioError (with the
// file's line) when it cannot be used.
ObservedData load_observed(const CLI::App& command, const ObservedFileOptions& options,
                           const ScenarioSettings& settings);
