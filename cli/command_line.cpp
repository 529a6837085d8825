/*
 * Declares the command-line grammar with CLI11: exactly one command among run, sweep, compare,
 * band, fit and merge, each binding its options to member option structs. parse runs CLI11 and
 * turns help, version and parse errors into an exit status, returning -1 when the chosen command
 * should go on. After parsing, check_outputs, check_run_options and the build_*_request functions
 * check how the options combine. They also turn the bound strings into requests, throwing CliError
 * with EXIT_USAGE on any refusal.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include "cli/chart_format.h"
#include "cli/cli_error.h"
#include "cli/output_file.h"
#include "cli/sweep.h"
#include "cli/whole_number.h"
#include "studies/band.h"
#include "studies/fit.h"

namespace {

// The program's --help expands every command. A command's own notes (its
// footer) are otherwise shown only by its own --help: they end its part
// of the overview too.
class OverviewFormatter : public CLI::Formatter {
public:
    // This is CLI11's expanded text for a command followed by its footer. The footer is left out
    // when it is empty, when the command has no parent, or when it equals the parent's footer and
    // so is not the command's own.
    std::string make_expanded(const CLI::App* sub) const override
    {
        std::string text = CLI::Formatter::make_expanded(sub);
        const std::string notes = sub->get_footer();
        if (!notes.empty() && sub->get_parent() != nullptr && notes != sub->get_parent()->get_footer()) {
            text += "  " + notes + "\n";
        }
        return text;
    }
};

}  // namespace

CommandLine::CommandLine(const std::string& version)
    : app("valdoric-cli: SEIR outbreak simulation with the window program's engine, entry rules "
          "and chart.")
{
    app.name("valdoric-cli");
    app.formatter(std::make_shared<OverviewFormatter>());
    app.set_version_flag("--version", "valdoric-cli " + version);
    // Exactly one command must be named.
    app.require_subcommand(1);
    app.footer(scenario_keys_help());

    run = app.add_subcommand("run", "Calculate one scenario");
    add_scenario_options(*run, run_scenario);
    run->add_option("--data", run_options.data,
                    "Write the run data file (temp.dat's format, LF line ends); - for "
                    "standard output (then without --summary and --json)")
        ->type_name("FILE");
    run->add_option("--chart", run_options.chart,
                    "Draw the chart into FILE.png, FILE.svg or FILE.pdf (an A4 page like the "
                    "printed one)")
        ->type_name("FILE");
    // capture_default_str shows the bound member's starting value in --help. For run,
    // check_outputs later parses the WxH text through parse_size.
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
    run->add_option("--table", run_options.table,
                    "Write one row per whole day: day, date (with a start date), S, E, I, R and "
                    "the newly infectious in persons of the population, R(t), the growth rate, "
                    "the doubling or halving time, and with care the admissions, ward and ICU "
                    "beds occupied and the beds there are; - for standard output")
        ->type_name("FILE.csv");
    run->add_option("--view", run_options.view,
                    "What the chart shows: curves (S, E, I and R), rt (R(t) with R = 1 and the "
                    "reductions in force shaded) or care (ward and ICU beds occupied against the "
                    "beds there are)")
        ->type_name("curves|rt|care")
        ->capture_default_str();
    add_observed_options(*run, run_options.observed, false);
    run->footer("With --observed the chart shows the observed cases as markers over the curves. "
                "With --population or --start-date the summary gives the population, the peak "
                "in persons and the first day R(t) is below one, and the chart's axes read "
                "persons of the population and dates.");

    sweep = app.add_subcommand("sweep", "Run every combination of varied settings into a CSV table");
    add_scenario_options(*sweep, sweep_scenario);
    // expected(1) with TakeAll makes each --vary take one value and keeps every repetition in the
    // order typed. build_sweep_request hands them to add_sweep_axis in that same order.
    sweep->add_option("--vary", sweep_options.vary,
                      "Vary a setting from START to STOP in steps of STEP; repeat to vary "
                      "several (the first varies slowest); at most " +
                          std::to_string(MAX_SWEEP_ROWS) + " rows in all")
        ->type_name("KEY=START:STOP:STEP")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->required();
    sweep->add_option("--out", sweep_options.out, "The CSV table; - for standard output")
        ->type_name("FILE.csv")
        ->required();
    // The K/N text is split later by parse_shard in build_sweep_request, not by CLI11.
    sweep->add_option("--shard", sweep_options.shard,
                      "Compute only the K-th of N interleaved slices of the rows (an array job's "
                      "part)")
        ->type_name("K/N")
        ->capture_default_str();
    // CLI11 refuses values outside 1 to 256. build_sweep_request uses default_thread_count for any
    // value not above zero.
    sweep->add_option("--threads", sweep_options.threads,
                      "Threads to use (default: the CPUs this process may use, or those Slurm "
                      "gave the job)")
        ->type_name("N")
        ->check(CLI::Range(1, 256));
    sweep->add_flag("--resume", sweep_options.resume,
                    "Keep the complete rows of an interrupted table of the same sweep and "
                    "shard in --out and compute only the rest (rows go straight into --out)");

    compare = app.add_subcommand(
        "compare", "Run up to 8 scenario files and compare them: one chart, figures and "
                   "differences to a baseline");
    // This is a required positional: every non-option word after compare lands in files, in order.
    compare->add_option("scenarios", compare_options.files,
                        "Scenario files (TOML), at most 8; each is named by its name, or by "
                        "its file name")
        ->type_name("FILE.toml")
        ->required();
    add_scenario_options(*compare, compare_scenario, false);
    compare->footer("The scenario options apply to every scenario, typed after its file.");
    // The option is kept as a pointer so that --baseline-scenario can exclude it; giving both is a
    // parse error.
    CLI::Option* baseline =
        compare->add_flag("--baseline", compare_options.baseline,
                          "Compare with the first scenario without its intervention");
    compare->add_option("--baseline-scenario", compare_options.baseline_scenario,
                        "Compare with this scenario file")
        ->type_name("FILE.toml")
        ->excludes(baseline);
    compare->add_option("--compartment", compare_options.compartment,
                        "What the chart shows: the compartment S, E, I or R, or rt (R(t))")
        ->type_name("S|E|I|R|rt")
        ->capture_default_str();
    compare->add_option("--chart", compare_options.chart,
                        "Draw the comparison into FILE.png, FILE.svg or FILE.pdf")
        ->type_name("FILE");
    compare->add_option("--size", compare_options.size, "Picture size in pixels for PNG and SVG")
        ->type_name("WxH")
        ->capture_default_str();
    compare->add_option("--csv", compare_options.csv,
                        "Write one row per run: the figures and the differences to the "
                        "baseline; - for standard output")
        ->type_name("FILE.csv");
    compare->add_flag("--summary", compare_options.summary,
                      "Print the figures as a table (the default when nothing else is asked "
                      "for)");
    compare->add_flag("--json", compare_options.json, "Print the figures as one JSON object");
    add_observed_options(*compare, compare_options.observed, false);

    band = app.add_subcommand(
        "band", "Run one scenario over ranges of its settings: min, percentiles and max of the "
                "runs at every line, a band chart");
    add_scenario_options(*band, band_scenario);
    band->add_option("--range", band_options.ranges,
                     "Give a setting a range from LOW to HIGH; repeat for several (the first "
                     "varies slowest in a grid)")
        ->type_name("KEY=LOW:HIGH")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->required();
    // The option is kept so that --samples can exclude it, since a grid and a sample set cannot
    // both be asked for. build_band_request picks the design by whether --samples was typed.
    CLI::Option* points =
        band->add_option("--points", band_options.points,
                         "A grid of K values per range, both ends included")
            ->type_name("K")
            ->capture_default_str();
    band->add_option("--samples", band_options.samples,
                     "Instead of a grid, the first N points of a Sobol sequence over the ranges")
        ->type_name("N")
        ->excludes(points);
    band->footer("A band has at most " + std::to_string(MAX_BAND_MEMBERS) +
                 " runs (grid points multiplied over the ranges, or samples). Every run has "
                 "the same weight: the percentiles describe the ranges given, not how likely "
                 "an outcome is.");
    band->add_option("--compartment", band_options.compartment,
                     "What the chart and JSON show: the compartment S, E, I or R, or rt (R(t), "
                     "whose figures the CSV then has too); with [care] also ward or icu (beds "
                     "occupied) or over (the chance over capacity)")
        ->type_name("S|E|I|R|rt|ward|icu|over")
        ->capture_default_str();
    band->add_option("--chart", band_options.chart,
                     "Draw the band chart into FILE.png, FILE.svg or FILE.pdf")
        ->type_name("FILE");
    band->add_option("--size", band_options.size, "Picture size in pixels for PNG and SVG")
        ->type_name("WxH")
        ->capture_default_str();
    band->add_option("--csv", band_options.csv,
                     "Write one row per data line: index, t, then min, P5, P25, median, P75, "
                     "P95 and max of S, E, I and R; - for standard output")
        ->type_name("FILE.csv");
    // This takes the same 1 to 256 range as sweep, and build_band_request picks
    // default_thread_count for any value not above zero.
    band->add_option("--threads", band_options.threads,
                     "Threads to use (default: the CPUs this process may use); the figures do "
                     "not depend on it")
        ->type_name("N")
        ->check(CLI::Range(1, 256));
    band->add_flag("--summary", band_options.summary,
                   "Print the ranges of the summary figures as a table (the default when "
                   "nothing else is asked for)");
    band->add_flag("--json", band_options.json,
                   "Print the summary ranges and the chosen compartment's figures at every "
                   "line as one JSON object");
    add_observed_options(*band, band_options.observed, false);

    fit = app.add_subcommand(
        "fit", "Fit settings of a scenario to observed cases: the fitted values with 95% "
               "profile intervals, the chart with the observations, the fitted scenario");
    add_scenario_options(*fit, fit_scenario);
    add_observed_options(*fit, fit_options.observed, true);
    fit->add_option("--fit", fit_options.fit,
                    "The settings to fit, comma-separated keys, each optionally with its search "
                    "bounds (r0=1:4); at most " + std::to_string(MAX_FIT_PARAMETERS))
        ->type_name("KEYS")
        ->required();
    fit->add_option("--chart", fit_options.chart,
                    "Draw the fitted run's chart with the observations into FILE.png, FILE.svg "
                    "or FILE.pdf")
        ->type_name("FILE");
    fit->add_option("--size", fit_options.size, "Picture size in pixels for PNG and SVG")
        ->type_name("WxH")
        ->capture_default_str();
    fit->add_option("--save-scenario", fit_options.save_scenario,
                    "Write the fitted scenario, as the dialogs stored it, to a scenario file")
        ->type_name("FILE.toml");
    fit->add_flag("--summary", fit_options.summary,
                  "Print the fitted values and intervals as a table (the default when nothing "
                  "else is asked for)");
    fit->add_flag("--json", fit_options.json, "Print the fit as one JSON object");
    fit->footer("The fit minimises the sum of squared differences of log(1 + x) between the "
                "observed and the model's values at the observed days. An interval holds the "
                "values v with n ln(SSE(v)/SSE_min) <= 3.84, the other settings fitted again "
                "at each v.");

    merge = app.add_subcommand(
        "merge", "Put the shards of a sweep back into one table, checking that every row is there once");
    // This is a positional like compare's files: every part listed after merge is kept, in order.
    merge->add_option("parts", merge_options.parts, "The shards' tables")
        ->type_name("PART.csv")
        ->required();
    merge->add_option("--out", merge_options.out, "The merged table; - for standard output")
        ->type_name("FILE.csv")
        ->required();
}

// Returns -1 when parsing succeeded and the caller should run the chosen command. Otherwise it
// returns the exit status to end with: 0 after the full help, CLI11's own code after a command's
// help or the version, and EXIT_USAGE after a refused command line.
int CommandLine::parse(int argc, const char* const* argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The program's own --help lists every option of every command.
        if (app.get_subcommands().empty()) {
            // With no command chosen, --help prints every command expanded through
            // OverviewFormatter, then returns 0.
            std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
            return 0;
        }
        // With a command chosen, app.exit prints CLI11's usual help.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the error. Its own return code is replaced by EXIT_USAGE, so every
        // refused command line ends with the same status.
        app.exit(e);
        return EXIT_USAGE;
    }
    return -1;
}

// Checks a command's output options before anything runs and throws CliError with EXIT_USAGE at
// the first conflict found. Each output pairs the option's text with the path bound to it.
void check_outputs(const CLI::App& command, const std::vector<NamedOutput>& outputs,
                   bool summary, bool json, const std::string& chart, const std::string& size)
{
    const auto refuse = [](const std::string& message) { throw CliError(EXIT_USAGE, message); };
    for (const NamedOutput& output : outputs) {
        // count is checked so that only an option actually typed with an empty value is refused;
        // an output never given passes.
        if (command.count(output.option) > 0 && output.path.empty()) {
            refuse(std::string(output.option) + ": an empty path; name a file");
        }
        // Standard output can carry one thing, so an output of "-" together with the summary or
        // JSON is refused. The message names --json whenever json is set.
        if (output.path == "-" && (summary || json)) {
            refuse(std::string(output.option) + " - and " + (json ? "--json" : "--summary") +
                   " would both write to standard output: write the " + output.option +
                   " output to a file, or leave out the summary");
        }
    }
    // Every unordered pair is compared once. With --data - and --table -, the refusal reads
    // "--data - and --table - would both write to standard output".
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            if (outputs[a].path == "-" && outputs[b].path == "-") {
                refuse(std::string(outputs[a].option) + " - and " + outputs[b].option +
                       " - would both write to standard output: write one of them to a file");
            }
            // Files are compared after resolved_output_path, not as typed, and only once a's path
            // is known to be neither empty nor "-".
            if (!outputs[a].path.empty() && outputs[a].path != "-" &&
                resolved_output_path(outputs[a].path) == resolved_output_path(outputs[b].path)) {
                refuse(std::string(outputs[a].option) + " and " + outputs[b].option +
                       " name the same file " + outputs[b].path + ": give each output its own");
            }
        }
    }
    // The format found is not kept; only whether the extension is known matters here.
    ChartFormat format = ChartFormat::png;
    if (!chart.empty() && !chart_format_of(chart, format)) {
        refuse("--chart " + chart + ": the name must end in .png, .svg or .pdf");
    }
    int width = 0, height = 0;
    // parse_size is called for the check it makes of the WxH text; the width and height are
    // discarded.
    parse_size(size, width, height);
}

void check_run_options(const CLI::App& run, const RunOptions& options)
{
    // run has four file outputs, and its --chart both joins the clash checks and has its extension
    // checked.
    check_outputs(run,
                  {{"--data", options.data},
                   {"--chart", options.chart},
                   {"--save-scenario", options.save_scenario},
                   {"--table", options.table}},
                  options.summary, options.json, options.chart, options.size);
}

void build_band_request(const CLI::App& command, const ScenarioOptions& scenario_options,
                        const BandOptions& o, BandRequest& request,
                        const std::string* scenario_text)
{
    // R(t) is computed when planner_given holds for the base scenario or when --compartment is rt.
    request.base = build_scenario(command, scenario_options, scenario_text);
    request.with_rt = planner_given(request.base) || o.compartment == "rt";
    // Ranges are added in the order typed, the first varying slowest in a grid.
    for (const std::string& range : o.ranges) {
        add_band_range(request, range, "--range " + range);
    }
    // The design follows whether --samples was typed, not its value.
    request.design = command.count("--samples") > 0 ? BandDesign::sobol : BandDesign::grid;
    const bool sobol = request.design == BandDesign::sobol;
    long long count = 0;
    // Only the chosen design's text is parsed. A value that is not a whole number, or that falls
    // outside 0 to MAX_BAND_MEMBERS, is refused with a message naming that option.
    if (!parse_whole_number(sobol ? o.samples : o.points, 0, static_cast<long long>(MAX_BAND_MEMBERS),
                            count)) {
        throw CliError(EXIT_USAGE, std::string(sobol ? "--samples " : "--points ") +
                                       shown_text(sobol ? o.samples : o.points) +
                                       ": expects a whole number from " + (sobol ? "1" : "2") +
                                       " to " + std::to_string(MAX_BAND_MEMBERS));
    }
    request.count = static_cast<unsigned long long>(count);
    request.threads = o.threads > 0 ? o.threads : default_thread_count();
    // The returned count is discarded; the call comes last so that ranges, design and count are
    // all set when it checks.
    band_member_count(request);  // refuses a band too large
}

void build_sweep_request(const CLI::App& command, const ScenarioOptions& scenario_options,
                         const SweepOptions& o, SweepRequest& request,
                         const std::string* scenario_text)
{
    // CLI11 requires --out but it may still be typed empty, and this catches that before any
    // scenario is built.
    if (o.out.empty()) {
        throw CliError(EXIT_USAGE, "--out: an empty path; name a file");
    }
    // Resuming keeps the rows already in --out, which standard output cannot give back.
    if (o.resume && o.out == "-") {
        throw CliError(EXIT_USAGE, "--resume needs --out to name a file, not standard output");
    }
    request.base = build_scenario(command, scenario_options, scenario_text);
    for (const std::string& vary : o.vary) {
        // Axes are added in the order typed, so the first --vary varies slowest.
        add_sweep_axis(request, vary);
    }
    parse_shard(o.shard, request.shard_index, request.shard_count);
    // This runs after every axis and the shard are set, so it sees the whole request.
    sweep_size(request);  // refuses a sweep too large
    request.threads = o.threads > 0 ? o.threads : default_thread_count();
    // Progress is shown only when standard error is a terminal, which keeps redirected logs free
    // of it.
    request.progress = isatty(STDERR_FILENO) != 0;
}

