// The command-line options of observed cases (run and fit): the file, its
// kind, the population its counts are of and the date of day 0.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "studies/observed.h"

struct ObservedFileOptions {
    std::string file, kind = "prevalence", day0;
    double population = 0.0;
};

// required: the command cannot do without the file (fit).
void add_observed_options(CLI::App& command, ObservedFileOptions& options, bool required);

// Reads the file for a run of span t_max days; throws CliError or
// ScenarioError (with the file's line) when it cannot be used.
ObservedData load_observed(const CLI::App& command, const ObservedFileOptions& options,
                           double t_max, double time_step);
