// valdoric-cli: the window program's simulation, dialogs' entry rules and
// chart from the command line. "run" calculates one scenario and writes its
// data file, chart and summary; "sweep" runs every combination of varied
// settings into one CSV table.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cli/chart_file.h"
#include "cli/cli_error.h"
#include "cli/output_file.h"
#include "cli/scenario_options.h"
#include "scenario/scenario_file.h"
#include "engine/run_summary_text.h"
#include "cli/sweep.h"
#include "chart/chart_drawing.h"
#include "engine/run_summary.h"

namespace {

struct RunOptions {
    std::string data, chart, size = "800x600", save_scenario;
    bool summary = false;
    bool json = false;
};

void parse_size(const std::string& text, int& width, int& height)
{
    char end = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &end) != 2 || width < 1 ||
        height < 1 || width > 20000 || height > 20000) {
        throw CliError(EXIT_USAGE, "--size " + text + ": expects WxH in pixels, 1 to 20000 each");
    }
}

void write_data_file(const std::string& target, RunSummary& summary)
{
    const InterventionMode mode = SimulationSettings.intervention_mode;
    if (target == "-") {
        if (run_simulation(mode, RunOutput{nullptr, stdout, add_to_run_summary, &summary}) !=
            RUN_OK) {
            output_failed("data file", "to standard output", std::strerror(errno));
        }
        return;
    }
    OutputFile output(target);
    errno = 0;
    const int result =
        run_simulation(mode, RunOutput{output.path().c_str(), nullptr, add_to_run_summary, &summary});
    if (result != RUN_OK) {
        output_failed("data file", target, errno != 0 ? std::strerror(errno) : "write failed");
    }
    output.commit();
}

// The scenario as it was run: the settings after the dialogs' corrections.
void save_scenario_file(const std::string& target, const Scenario& scenario)
{
    const std::string text = write_scenario(SimulationSettings, scenario.mode, scenario.name,
                                            scenario.description);
    OutputFile output(target);
    std::FILE* file = std::fopen(output.path().c_str(), "w");
    if (file == nullptr) {
        output_failed("scenario file", target, std::strerror(errno));
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0;
    const int saved_errno = errno;
    if (std::fclose(file) != 0 || !written) {
        output_failed("scenario file", target, std::strerror(written ? errno : saved_errno));
    }
    output.commit();
}

void run_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                 const RunOptions& o)
{
    const Scenario scenario = build_scenario(command, scenario_options);
    ChartFormat format = ChartFormat::png;
    if (!o.chart.empty() && !chart_format_of(o.chart, format)) {
        throw CliError(EXIT_USAGE, "--chart " + o.chart + ": the name must end in .png, .svg or .pdf");
    }
    int width = 0, height = 0;
    parse_size(o.size, width, height);
    apply_scenario(scenario);

    RunSummary summary = start_run_summary(SimulationSettings.time_step);
    if (!o.data.empty()) {
        write_data_file(o.data, summary);
    } else {
        run_simulation(scenario.mode, RunOutput{nullptr, nullptr, add_to_run_summary, &summary});
    }
    if (!o.chart.empty()) {
        write_chart_file(o.chart, format, width, height);
    }
    // Nothing asked for: the summary is what a person wants to see.
    const bool table = o.summary || (o.data.empty() && o.chart.empty() && !o.json);
    if (table) {
        std::fputs(summary_table(summary, scenario.mode).c_str(), stdout);
    }
    if (o.json) {
        std::fputs(summary_json(summary, scenario.mode).c_str(), stdout);
    }
    if (!o.save_scenario.empty()) {
        save_scenario_file(o.save_scenario, scenario);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        output_failed("output", "to standard output", std::strerror(errno));
    }
}

struct SweepOptions {
    std::vector<std::string> vary;
    std::string out, shard = "1/1";
    int threads = 0;
};

void sweep_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                   const SweepOptions& o)
{
    SweepRequest request;
    request.base = build_scenario(command, scenario_options);
    for (const std::string& vary : o.vary) {
        add_sweep_axis(request, vary);
    }
    parse_shard(o.shard, request.shard_index, request.shard_count);
    const unsigned cores = std::thread::hardware_concurrency();
    request.threads = o.threads > 0 ? o.threads : (cores > 0 ? static_cast<int>(cores) : 1);
    request.progress = isatty(STDERR_FILENO) != 0;

    if (o.out == "-") {
        run_sweep(request, stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            output_failed("sweep table", "to standard output", std::strerror(errno));
        }
        return;
    }
    OutputFile output(o.out);
    std::FILE* file = std::fopen(output.path().c_str(), "w");
    if (file == nullptr) {
        output_failed("sweep table", o.out, std::strerror(errno));
    }
    try {
        run_sweep(request, file);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    const int saved_errno = errno;
    if (std::fclose(file) != 0 || !written) {
        output_failed("sweep table", o.out, std::strerror(written ? errno : saved_errno));
    }
    output.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    init_curve_colours();
    CLI::App app{"valdoric-cli: SEIR outbreak simulation with the window program's engine, "
                 "entry rules and chart."};
    app.name("valdoric-cli");
    app.set_version_flag("--version", "valdoric-cli " VALDORIC_VERSION);
    app.require_subcommand(1);
    app.footer(scenario_keys_help());

    ScenarioOptions run_scenario;
    RunOptions run_options;
    CLI::App* run = app.add_subcommand("run", "Calculate one scenario");
    add_scenario_options(*run, run_scenario);
    run->add_option("--data", run_options.data,
                    "Write the run data file (temp.dat's format, LF line ends); - for "
                    "standard output")
        ->type_name("FILE");
    run->add_option("--chart", run_options.chart,
                    "Draw the chart into FILE.png, FILE.svg or FILE.pdf (an A4 page like the "
                    "printed one)")
        ->type_name("FILE");
    run->add_option("--size", run_options.size, "Picture size in pixels for PNG and SVG")
        ->type_name("WxH")
        ->capture_default_str();
    run->add_flag("--summary", run_options.summary,
                  "Print the summary figures as a table (the default when nothing else is "
                  "asked for)");
    run->add_flag("--json", run_options.json, "Print the summary figures as one JSON object");
    run->add_option("--save-scenario", run_options.save_scenario,
                    "Write the scenario that was run, as the dialogs stored it, to a scenario "
                    "file")
        ->type_name("FILE.toml");

    ScenarioOptions sweep_scenario;
    SweepOptions sweep_options;
    CLI::App* sweep =
        app.add_subcommand("sweep", "Run every combination of varied settings into a CSV table");
    add_scenario_options(*sweep, sweep_scenario);
    sweep->add_option("--vary", sweep_options.vary,
                      "Vary a setting from START to STOP in steps of STEP; repeat to vary "
                      "several (the first varies slowest)")
        ->type_name("KEY=START:STOP:STEP")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->required();
    sweep->add_option("--out", sweep_options.out, "The CSV table; - for standard output")
        ->type_name("FILE.csv")
        ->required();
    sweep->add_option("--shard", sweep_options.shard,
                      "Compute only the K-th of N interleaved slices of the rows (an array job's "
                      "part)")
        ->type_name("K/N")
        ->capture_default_str();
    sweep->add_option("--threads", sweep_options.threads,
                      "Threads to use (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1, 256));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The program's own --help lists every option of both commands.
        if (app.get_subcommands().empty()) {
            std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
            return 0;
        }
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return EXIT_USAGE;
    }

    try {
        if (*run) {
            run_command(*run, run_scenario, run_options);
        } else {
            sweep_command(*sweep, sweep_scenario, sweep_options);
        }
    } catch (const CliError& error) {
        std::fprintf(stderr, "valdoric-cli: %s\n", error.what());
        return error.status();
    } catch (const ScenarioError& error) {
        std::fprintf(stderr, "valdoric-cli: %s\n", error.what());
        return EXIT_USAGE;
    }
    return 0;
}
