// valdoric-cli's commands and options as one CLI11 application: run, sweep
// and merge, each with its options, the scenario options made from the
// table of settings, and --help listing everything.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/observed_options.h"
#include "cli/scenario_options.h"

struct RunOptions {
    std::string data, chart, size = "800x600", save_scenario, table, view = "curves";
    bool summary = false;
    bool json = false;
    ObservedFileOptions observed;
};

struct FitOptions {
    ObservedFileOptions observed;
    std::string fit, chart, size = "800x600", save_scenario;
    bool summary = false;
    bool json = false;
};

struct SweepOptions {
    std::vector<std::string> vary;
    std::string out, shard = "1/1";
    int threads = 0;
    bool resume = false;
};

struct CompareOptions {
    std::vector<std::string> files;
    bool baseline = false;
    std::string baseline_scenario, compartment = "I", chart, size = "800x600", csv;
    bool summary = false;
    bool json = false;
    ObservedFileOptions observed;
};

struct BandOptions {
    std::vector<std::string> ranges;
    std::string points = "5", samples;  // whole numbers, read when the band is built
    std::string compartment = "I", chart, size = "800x600", csv;
    int threads = 0;
    bool summary = false;
    bool json = false;
    ObservedFileOptions observed;
};

struct MergeOptions {
    std::vector<std::string> parts;
    std::string out;
};

struct CommandLine {
    explicit CommandLine(const std::string& version);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Parses the arguments. Returns -1 when a command is to be carried out;
    // otherwise the exit status after help, the version or a refusal was
    // printed.
    int parse(int argc, const char* const* argv);

    CLI::App app;
    CLI::App* run = nullptr;
    CLI::App* sweep = nullptr;
    CLI::App* merge = nullptr;
    CLI::App* compare = nullptr;
    CLI::App* band = nullptr;
    CLI::App* fit = nullptr;
    ScenarioOptions run_scenario, sweep_scenario, compare_scenario, band_scenario, fit_scenario;
    RunOptions run_options;
    SweepOptions sweep_options;
    MergeOptions merge_options;
    CompareOptions compare_options;
    BandOptions band_options;
    FitOptions fit_options;
};

// The sweep a command line asks for, without computing it; throws CliError
// or ScenarioError on a refused option.
struct SweepRequest;
void build_sweep_request(const CLI::App& command, const ScenarioOptions& scenario_options,
                         const SweepOptions& options, SweepRequest& request,
                         const std::string* scenario_text = nullptr);

// The band a command line asks for, without computing it (threads: all the
// CPUs unless given); throws CliError or ScenarioError on a refused option.
struct BandRequest;
void build_band_request(const CLI::App& command, const ScenarioOptions& scenario_options,
                        const BandOptions& options, BandRequest& request,
                        const std::string* scenario_text = nullptr);

// An output option and the path given to it ("-": standard output).
struct NamedOutput {
    const char* option;
    const std::string& path;
};

// Refuses what a command cannot write before anything is computed: an empty
// path, one file for two outputs, an output on standard output mixed with
// the summary, a bad chart name or size. Throws CliError (EXIT_USAGE).
void check_outputs(const CLI::App& command, const std::vector<NamedOutput>& outputs,
                   bool summary, bool json, const std::string& chart, const std::string& size);
void check_run_options(const CLI::App& run, const RunOptions& options);
