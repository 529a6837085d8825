// What valdoric-cli's commands do once their options are parsed. Each
// throws CliError or ScenarioError when it refuses or cannot write.
#pragma once

#include "cli/command_line.h"

void run_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                 const RunOptions& options);
// Returns the exit status: 0, or 128 + the signal that stopped it.
int sweep_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                  const SweepOptions& options);
void merge_command(const MergeOptions& options);
// Returns the exit status as sweep_command does.
int fit_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                const FitOptions& options);
// Returns the exit status as sweep_command does.
int band_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                 const BandOptions& options);
void compare_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                     const CompareOptions& options);
