/*
 * Carries out the commands run, sweep, merge, compare, band and fit once their options are parsed.
 * Each command first refuses bad options and creates every output file it will need, then
 * computes, then writes its chart, tables, scenario text and JSON to those files or to standard
 * output, and ends by checking that standard output was written. Files go through OutputFile:
 * open_output writes to its temporary path and finish_output commits it only when the write and
 * close succeeded. Sweep, band and fit turn the cooperative stop on for their long work, so a
 * SIGINT or SIGTERM is noticed between pieces and the command returns 128 plus the signal number.
 * apply_scenario changes the process-wide settings that runs read, and scenario_settings reads
 * them and puts them back.
 */
#include "cli/commands.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "cli/chart_file.h"
#include "cli/cli_error.h"
#include "cli/output_file.h"
#include "cli/stop_signal.h"
#include "cli/sweep.h"
#include "cli/whole_number.h"
#include "engine/run_summary.h"
#include "engine/run_summary_text.h"
#include "scenario/scenario_file.h"
#include "chart/page.h"
#include "studies/band.h"
#include "studies/fit.h"
#include "studies/comparison.h"
#include "studies/care_figures.h"
#include "studies/planner_figures.h"

namespace {

using OpenFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The output's temporary file, open for writing (closed, and the output
// discarded, if the command leaves early).
OpenFile open_output(const OutputFile& output)
{
    // Mode "w" creates or empties the temporary file; the fclose deleter closes it whenever the
    // OpenFile goes out of scope, a throw included.
    OpenFile file(std::fopen(output.path().c_str(), "w"), std::fclose);
    if (!file) {
        // errno still holds fopen's reason here, so the message names why the file could not be
        // made.
        output_failed(output.what(), output.target(), std::strerror(errno));
    }
    return file;
}

// Closes the file and puts the output in place, or reports why it could not
// be written: the reason of the first failure, the write's or the close's.
void finish_output(OutputFile& output, OpenFile file)
{
    // fflush pushes buffered bytes out so a failing write shows up now; ferror also catches an
    // earlier fwrite whose result was never checked.
    const bool written = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    // Saved because fclose below may overwrite errno. If the flush failed, its reason is reported;
    // if only the close failed, errno then holds the close's reason.
    const int saved_errno = errno;
    // release() hands the pointer to fclose here, so the unique_ptr's deleter does not close the
    // same file a second time.
    if (std::fclose(file.release()) != 0 || !written) {
        output_failed(output.what(), output.target(), std::strerror(written ? errno : saved_errno));
    }
    output.commit();
}

// The fwrite result is not checked here; a short write sets the stream's error flag, which
// finish_output tests.
void write_text_file(OutputFile& output, const std::string& text)
{
    OpenFile file = open_output(output);
    std::fwrite(text.data(), 1, text.size(), file.get());
    finish_output(output, std::move(file));
}

// Text put to stdout sits in its buffer and may fail only when flushed, so each command calls this
// last to report a write to standard output that did not get through.
void check_standard_output()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        output_failed("output", "to standard output", std::strerror(errno));
    }
}


// The views of a run's chart.
enum class ChartView { curves, rt, care };

// Matches exactly, case included: "Curves" or "RT" is refused with EXIT_USAGE.
ChartView chart_view_of(const std::string& text)
{
    if (text == "curves") return ChartView::curves;
    if (text == "rt") return ChartView::rt;
    if (text == "care") return ChartView::care;
    throw CliError(EXIT_USAGE, "--view " + shown_text(text) + ": expects curves, rt or care");
}

// A run's chart in the view asked for: the page of curves (with the
// observations over it when there are some), or R(t). The settings the
// run was made with are in force.
void draw_run_view(DrawingSurface& surface, const ComparedRun& run, ChartView view,
                   const ObservedData* observed, int left, int top, int right, int bottom)
{
    // The R(t) view draws rt_picture alone; observations are not drawn over it.
    if (view == ChartView::rt) {
        draw_rt_chart(surface, rt_picture(run), left, top, right, bottom);
        return;
    }
    if (view == ChartView::care) {
        CarePicture picture = care_picture(run);
        if (observed != nullptr) {
            // The care view scales the observed marks by in_persons(1.0, run.planner), where the
            // curves view below passes 1.0.
            picture.observed = observed_marks(*observed, run.lines, run.care_lines, run.settings.time_step,
                                              in_persons(1.0, run.planner));
        }
        draw_care_chart(surface, picture, left, top, right, bottom);
        return;
    }
    draw_page(nullptr, surface, left, top, right, bottom);
    if (observed != nullptr) {
        draw_observed_marks(surface, observed_marks(*observed, run.lines, run.care_lines,
                                                    run.settings.time_step, 1.0));
    }
}

using TextMaker = std::function<std::string()>;

// The files of a study's outputs: its chart and its CSV table (to a file or
// standard output). They are made before anything is computed, so that one
// that cannot be made stops the study before its work, with nothing left
// behind.
struct StudyFiles {
    // Placeholders only: make_study_files overwrites all three from the chart name and size
    // options.
    ChartFormat format = ChartFormat::png;
    int width = 0, height = 0;
    std::unique_ptr<OutputFile> chart, csv;
};

template <typename Options>
StudyFiles make_study_files(const Options& o, const char* table_name)
{
    StudyFiles files;
    // Both run whether or not a chart was asked for, before any OutputFile exists, so a bad name
    // or size stops the study before a file is made.
    chart_format_of(o.chart, files.format);
    parse_size(o.size, files.width, files.height);
    if (!o.chart.empty()) files.chart = std::make_unique<OutputFile>("chart", o.chart);
    // A --csv of "-" gets no file; write_study_outputs prints that table to standard output
    // instead.
    if (!o.csv.empty() && o.csv != "-") files.csv = std::make_unique<OutputFile>(table_name, o.csv);
    return files;
}

// What a study writes once it is computed: its chart, its CSV table, its
// table for people (also when nothing else is asked for) and its JSON.
template <typename Options>
void write_study_outputs(const Options& o, StudyFiles& files, const PictureDrawer& draw,
                         const TextMaker& csv_text, const TextMaker& table, const TextMaker& json)
{
    // The chart is written first, then the CSV, then what goes to standard output.
    if (files.chart) {
        write_picture_file(*files.chart, files.format, files.width, files.height, draw);
    }
    if (files.csv) {
        write_text_file(*files.csv, csv_text());
    } else if (o.csv == "-") {
        std::fputs(csv_text().c_str(), stdout);
    }
    // The table for people is printed with --summary, or when no chart, CSV or JSON was asked for;
    // with only --csv - given, o.csv is not empty, so no table follows the CSV.
    if (o.summary || (o.chart.empty() && o.csv.empty() && !o.json)) {
        std::fputs(table().c_str(), stdout);
    }
    if (o.json) {
        std::fputs(json().c_str(), stdout);
    }
}

// The settings of a scenario's runs (for reading observations before the
// study runs), the settings left as they were.
ScenarioSettings scenario_settings(const Scenario& scenario)
{
    // Kept so the process-wide settings can be put back whatever apply_scenario does.
    const ScenarioSettings before = current_settings();
    try {
        // apply_scenario may throw after changing some settings; the catch puts all of them back
        // before the error goes on.
        apply_scenario(scenario);
    } catch (...) {
        restore_settings(before);
        throw;
    }
    const ScenarioSettings applied = current_settings();
    // Put back so the study itself starts from the settings that were in force before this call.
    restore_settings(before);
    return applied;
}

}  // namespace

void run_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                 const RunOptions& o)
{
    // Options are checked before the scenario is built or anything is written.
    check_run_options(command, o);
    const ChartView view = chart_view_of(o.view);
    const Scenario scenario = build_scenario(command, scenario_options);
    // The care view needs care settings in the scenario; without them the run is refused before
    // any work.
    if (view == ChartView::care && !scenario.care) {
        throw CliError(EXIT_USAGE, "--view care: the scenario has no care settings (give --care, "
                                   "--beds or a [care] table)");
    }
    ChartFormat format = ChartFormat::png;
    chart_format_of(o.chart, format);
    int width = 0, height = 0;
    parse_size(o.size, width, height);
    // From here the process-wide settings are the scenario's: load_observed, write_scenario and
    // the copies into run below all read them.
    apply_scenario(scenario);
    ObservedData observed;
    // Whether --observed was given is read from the parser's count, not from the fields of
    // o.observed.
    const bool with_observed = command.count("--observed") > 0;
    if (with_observed) {
        observed = load_observed(command, o.observed, current_settings());
    }

    const InterventionMode mode = scenario.mode;
    // Made before anything is written: a scenario that could not be read
    // back is refused with nothing written.
    const std::string scenario_text =
        o.save_scenario.empty()
            ? ""
            : write_scenario(current_settings(), mode, scenario.name, scenario.description);
    // Every output's file is made before anything is computed, so that one
    // that cannot be written stops the run with nothing written.
    std::unique_ptr<OutputFile> data, chart, saved, table;
    // A path of "-" means standard output, so it gets no OutputFile; data then goes to stdout
    // through output.data_stream.
    if (!o.data.empty() && o.data != "-") data = std::make_unique<OutputFile>("data file", o.data);
    if (!o.chart.empty()) chart = std::make_unique<OutputFile>("chart", o.chart);
    if (!o.save_scenario.empty() && o.save_scenario != "-") {
        saved = std::make_unique<OutputFile>("scenario file", o.save_scenario);
    }
    if (!o.table.empty() && o.table != "-") table = std::make_unique<OutputFile>("day table", o.table);

    // The run with every line kept: the summary, the markers, the tables
    // and views in the planner's units come from them.
    ComparedRun run;
    run.mode = mode;
    // Copies of the settings as applied, so the views and tables read the run's own settings
    // later.
    run.settings = SimulationSettings;
    run.planner = PlannerSettings;
    run.care = CareSettings;
    run.planner_given = planner_given(scenario);
    run.summary = start_run_summary(SimulationSettings.time_step);
    // keep_run_line and keep_care_line gather the run's lines into run, which the chart, day
    // table, planner and care tables read afterwards.
    RunOutput output{nullptr, nullptr, keep_run_line, &run};
    output.care_observer = keep_care_line;
    if (data) {
        // The data file is written at the OutputFile's temporary path; data outlives the run, so
        // the c_str() pointer stays valid.
        output.data_file_path = data->path().c_str();
    } else if (o.data == "-") {
        output.data_stream = stdout;
    }
    // Cleared so that a nonzero errno after a failed run came from the run; otherwise the message
    // falls back to "write failed".
    errno = 0;
    if (run_simulation(mode, output) != RUN_OK) {
        output_failed("data file", data ? o.data : "to standard output",
                      errno != 0 ? std::strerror(errno) : "write failed");
    }
    // Committed only after the run reported success, so a failed run leaves no data file in place.
    if (data) {
        data->commit();
    }
    if (chart) {
        write_picture_file(*chart, format, width, height,
                           [&](DrawingSurface& surface, int left, int top, int right, int bottom) {
                               draw_run_view(surface, run, view, with_observed ? &observed : nullptr,
                                             left, top, right, bottom);
                           });
    }
    if (saved) {
        write_text_file(*saved, scenario_text);
    } else if (o.save_scenario == "-") {
        std::fputs(scenario_text.c_str(), stdout);
    }
    if (table) {
        write_text_file(*table, day_table_csv(run));
    } else if (o.table == "-") {
        std::fputs(day_table_csv(run).c_str(), stdout);
    }
    // Nothing asked for: the summary is what a person wants to see.
    const bool nothing_asked = o.data.empty() && o.chart.empty() && o.save_scenario.empty() &&
                               o.table.empty() && !o.json;
    if (o.summary || nothing_asked) {
        std::string text = summary_table(run.summary, mode);
        // Planner lines are added only when the scenario gave planner settings, care lines only
        // when care is enabled; the JSON below adds its extra fields the same way.
        if (run.planner_given) {
            text += planner_table_lines(run);
        }
        if (run.care.enabled) {
            text += care_table_lines(run);
        }
        std::fputs(text.c_str(), stdout);
    }
    if (o.json) {
        std::vector<std::pair<std::string, std::string>> more;
        if (run.planner_given) {
            more = planner_json_fields(run);
        }
        if (run.care.enabled) {
            const auto care = care_json_fields(run);
            more.insert(more.end(), care.begin(), care.end());
        }
        std::fputs(summary_json(run.summary, mode, more).c_str(), stdout);
    }
    // Run last, after every fputs to stdout, so a failed write to standard output turns into an
    // error rather than a success.
    check_standard_output();
}

namespace {

// kept says whether the finished rows stay on disk, which picks the advice printed; the return
// value 128 plus the signal number is the exit status for a signal.
int stopped(unsigned long long done, unsigned long long total, bool kept)
{
    const int signal_number = stop_signal_received();
    // Any signal other than SIGINT is named SIGTERM.
    std::fprintf(stderr, "valdoric-cli: stopped by %s after %llu of %llu rows; %s\n",
                 signal_number == SIGINT ? "SIGINT" : "SIGTERM", done, total,
                 kept ? "run the same command again to finish them"
                      : "nothing was kept (with --resume the finished rows are kept)");
    return 128 + signal_number;
}

}  // namespace

int sweep_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                  const SweepOptions& o)
{
    SweepRequest request;
    build_sweep_request(command, scenario_options, o, request);
    // The number of rows this shard writes, used to tell a stop from a finished sweep.
    const unsigned long long total = shard_size(request);
    // From here a signal is told how far the sweep came.
    set_stop_cooperative(true);
    check_sweep_values(request);
    if (stop_signal_received() != 0) {
        return stopped(0, total, false);
    }
    // Two lines, the sweep's identity then its header, written once at the start of a new table.
    const std::string head = sweep_identity(request, request.shard_index, request.shard_count) +
                             "\n" + sweep_header(request) + "\n";

    // Rows go straight to standard output, so rows written before a stop cannot be taken back; the
    // message says nothing was kept.
    if (o.out == "-") {
        std::fputs(head.c_str(), stdout);
        const unsigned long long done = write_sweep_rows(request, stdout, 0);
        check_standard_output();
        if (stop_signal_received() != 0 && done < total) {
            return stopped(done, total, false);
        }
        set_stop_cooperative(false);
        return 0;
    }
    if (o.resume) {
        // Straight into the table, after its complete rows: an interrupted
        // run keeps what it finished.
        const ResumePoint point = find_resume_point(request, o.out);
        // "r+" keeps the bytes already there when a resume point was found; otherwise "w" starts
        // the table over from nothing.
        std::FILE* file = std::fopen(o.out.c_str(), point.length > 0 ? "r+" : "w");
        // ftruncate cuts off whatever follows the last complete row, a half-written row included,
        // and fseek puts writing right after it.
        if (file == nullptr || (point.length > 0 && (ftruncate(fileno(file), point.length) != 0 ||
                                                     std::fseek(file, point.length, SEEK_SET) != 0))) {
            output_failed("sweep table", o.out, std::strerror(errno));
        }
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
        // The head is written only on a fresh table; a resumed one already starts with it.
        if (point.length == 0 && std::fputs(head.c_str(), file) < 0) {
            output_failed("sweep table", o.out, std::strerror(errno));
        }
        // write_sweep_rows starts after the point.rows rows already kept; with 10 kept and 15 new,
        // done is 25.
        const unsigned long long done = point.rows + write_sweep_rows(request, file, point.rows);
        if (std::fflush(file) != 0) {
            output_failed("sweep table", o.out, std::strerror(errno));
        }
        // done < total tells a stop that cut rows short from a signal that came after the last
        // row, which counts as finished.
        if (stop_signal_received() != 0 && done < total) {
            return stopped(done, total, true);
        }
        set_stop_cooperative(false);
        return 0;
    }
    // Without --resume the table goes to a temporary file; returning on a stop skips
    // finish_output, so the table is never committed and the OpenFile closes the file.
    OutputFile output("sweep table", o.out);
    OpenFile file = open_output(output);
    std::fputs(head.c_str(), file.get());
    const unsigned long long done = write_sweep_rows(request, file.get(), 0);
    if (stop_signal_received() != 0 && done < total) {
        return stopped(done, total, false);
    }
    finish_output(output, std::move(file));
    set_stop_cooperative(false);
    return 0;
}

void merge_command(const MergeOptions& o)
{
    // An empty --out is refused before any part is read.
    if (o.out.empty()) {
        throw CliError(EXIT_USAGE, "--out: an empty path; name a file");
    }
    for (const std::string& part : o.parts) {
        // Paths are compared after resolved_output_path, so a part is refused as the output even
        // when spelled differently from --out, as far as that function makes them equal.
        if (o.out != "-" && resolved_output_path(part) == resolved_output_path(o.out)) {
            throw CliError(EXIT_USAGE, "merge: --out " + o.out + " is also one of the parts");
        }
    }
    // "-" writes the merged table to standard output with no OutputFile.
    if (o.out == "-") {
        merge_sweep_tables(o.parts, stdout);
        check_standard_output();
        return;
    }
    OutputFile output("merged table", o.out);
    OpenFile file = open_output(output);
    merge_sweep_tables(o.parts, file.get());
    finish_output(output, std::move(file));
}

namespace {

// A scenario file's name, or its file name without folder and extension.
std::string scenario_name(const Scenario& scenario, const std::string& path)
{
    if (!scenario.name.empty()) {
        return scenario.name;
    }
    // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string::size_type dot = name.rfind('.');
    // "runs/base.toml" gives "base", "a.b.c" gives "a.b"; a name starting with its only dot, such
    // as ".hidden", is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The scenarios of a file (a set of scenarios gives several), with the
// options typed over each. Unnamed ones of a set are numbered.
std::vector<NamedScenario> named_scenarios(const std::string& path, const CLI::App& command,
                                           const ScenarioOptions& scenario_options)
{
    const std::vector<Scenario> scenarios = load_scenario_set_file(path, "scenario file");
    std::vector<NamedScenario> named;
    for (std::size_t k = 0; k < scenarios.size(); ++k) {
        std::string name = scenario_name(scenarios[k], path);
        // Only unnamed scenarios of a file holding several are numbered from 1: the second,
        // unnamed, scenario of "waves.toml" becomes "waves 2".
        if (scenarios.size() > 1 && scenarios[k].name.empty()) {
            name += " " + std::to_string(k + 1);
        }
        // type_options_over lays the scenario options typed on the command line over each scenario
        // of the file.
        named.push_back(NamedScenario{name, type_options_over(scenarios[k], command, scenario_options)});
    }
    return named;
}

}  // namespace

void compare_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                     const CompareOptions& o)
{
    const auto refuse = [](const std::string& message) { throw CliError(EXIT_USAGE, message); };
    // Checked first on the number of files, before any is read.
    if (o.files.size() > static_cast<std::size_t>(MAX_COMPARED)) {
        refuse("compare takes at most " + std::to_string(MAX_COMPARED) + " scenarios, not " +
               std::to_string(o.files.size()));
    }
    // A negative value means compartment_of did not recognise the name.
    const int compartment = compartment_of(o.compartment);
    if (compartment < 0) {
        refuse("--compartment " + shown_text(o.compartment) + ": expects S, E, I, R or rt");
    }
    check_outputs(command, {{"--chart", o.chart}, {"--csv", o.csv}}, o.summary, o.json, o.chart,
                  o.size);

    ComparisonRequest request;
    for (const std::string& path : o.files) {
        for (NamedScenario& named : named_scenarios(path, command, scenario_options)) {
            request.scenarios.push_back(std::move(named));
        }
    }
    // Checked again after loading, since one file holding a set of scenarios gives several.
    if (request.scenarios.size() > static_cast<std::size_t>(MAX_COMPARED)) {
        refuse("compare takes at most " + std::to_string(MAX_COMPARED) + " scenarios, not " +
               std::to_string(request.scenarios.size()));
    }
    // --baseline is taken first; --baseline-scenario counts only when --baseline is not given.
    if (o.baseline) {
        request.baseline = BaselineKind::without_intervention;
    } else if (command.count("--baseline-scenario") > 0) {
        request.baseline = BaselineKind::scenario;
        const Scenario base = load_scenario_file(o.baseline_scenario, "--baseline-scenario");
        request.baseline_scenario = NamedScenario{scenario_name(base, o.baseline_scenario),
                                                  type_options_over(base, command, scenario_options)};
    }
    ObservedData observed;
    // Observations need at least one scenario; they are read with the settings of the first one.
    const bool with_observed = command.count("--observed") > 0 && !request.scenarios.empty();
    if (with_observed) {
        observed = load_observed(command, o.observed, scenario_settings(request.scenarios.front().scenario));
    }
    // Made after every option is checked but before run_comparison, so a file that cannot be made
    // stops the study before its work.
    StudyFiles files = make_study_files(o, "comparison table");
    const Comparison comparison = run_comparison(request);

    ComparisonPicture picture = comparison_picture(comparison, compartment);
    if (with_observed) {
        const ComparedRun& first = comparison.runs.front();
        picture.observed = observed_marks(observed, first.lines, first.settings.time_step);
    }
    write_study_outputs(
        o, files,
        [&](DrawingSurface& surface, int left, int top, int right, int bottom) {
            draw_comparison_chart(surface, picture, left, top, right, bottom);
        },
        [&] { return comparison_csv(comparison); }, [&] { return comparison_table(comparison); },
        [&] { return comparison_json(comparison, compartment); });
    check_standard_output();
}

namespace {

// A plain function for request.stop_requested, so the band's own work can check for a signal.
bool stop_signal_arrived()
{
    return stop_signal_received() != 0;
}

}  // namespace

int band_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                 const BandOptions& o)
{
    // A negative value means band_quantity_of did not recognise the name.
    const int compartment = band_quantity_of(o.compartment);
    if (compartment < 0) {
        throw CliError(EXIT_USAGE, "--compartment " + shown_text(o.compartment) +
                                       ": expects S, E, I, R, rt, ward, icu or over");
    }
    check_outputs(command, {{"--chart", o.chart}, {"--csv", o.csv}}, o.summary, o.json, o.chart,
                  o.size);

    BandRequest request;
    build_band_request(command, scenario_options, o, request);
    // Quantities numbered above QUANTITY_RT need the scenario's care settings; without them the
    // band is refused before its work.
    if (compartment > QUANTITY_RT && !request.base.care) {
        throw CliError(EXIT_USAGE, "--compartment " + o.compartment +
                                       ": the scenario has no care settings (give --care, --beds "
                                       "or a [care] table)");
    }
    request.stop_requested = stop_signal_arrived;
    // Counted before the work, only for the stop message.
    const unsigned long long members = band_member_count(request);
    // What would stop the outputs is found before the band's work.
    ObservedData observed;
    const bool with_observed = command.count("--observed") > 0;
    if (with_observed) {
        observed = load_observed(command, o.observed, scenario_settings(request.base));
    }
    StudyFiles files = make_study_files(o, "band table");

    // A large band takes minutes: a signal stops it between lines.
    set_stop_cooperative(true);
    BandRun run(request);
    // advance(64) does up to 64 more and returns true once the band is complete; the stop is
    // checked between these calls.
    while (!run.advance(64) && !run.stopped()) {
    }
    // On a stop nothing is written: the study files were made but never committed.
    if (run.stopped()) {
        const int signal_number = stop_signal_received();
        std::fprintf(stderr, "valdoric-cli: stopped by %s after %d of %d lines of %llu runs; "
                             "nothing was written\n",
                     signal_number == SIGINT ? "SIGINT" : "SIGTERM", run.lines_done(),
                     run.line_count(), members);
        return 128 + signal_number;
    }
    set_stop_cooperative(false);
    const Band band = run.band();

    BandPicture picture = band_picture(band, compartment);
    if (with_observed) {
        picture.observed = observed_marks(observed, band.central.lines, band.central.settings.time_step);
    }
    write_study_outputs(
        o, files,
        [&](DrawingSurface& surface, int left, int top, int right, int bottom) {
            draw_band_chart(surface, picture, left, top, right, bottom);
        },
        [&] { return band_csv(band); }, [&] { return band_table(band); },
        [&] { return band_json(band, compartment); });
    check_standard_output();
    return 0;
}

int fit_command(const CLI::App& command, const ScenarioOptions& scenario_options,
                const FitOptions& o)
{
    // Only --chart and --save-scenario are checked as outputs here; fit writes no CSV.
    check_outputs(command, {{"--chart", o.chart}, {"--save-scenario", o.save_scenario}}, o.summary,
                  o.json, o.chart, o.size);
    ChartFormat format = ChartFormat::png;
    chart_format_of(o.chart, format);
    int width = 0, height = 0;
    parse_size(o.size, width, height);

    FitRequest request;
    request.base = build_scenario(command, scenario_options);
    // The base scenario's settings, read without leaving them in force, give the observations'
    // reading and the fit's time span.
    const ScenarioSettings base = scenario_settings(request.base);
    request.observed = load_observed(command, o.observed, base);
    // The span is step_count times time_step: 200 steps of 0.5 give 100.
    add_fit_parameters(request, o.fit, "--fit", base.simulation.step_count * base.simulation.time_step);

    std::unique_ptr<OutputFile> chart, saved;
    if (!o.chart.empty()) chart = std::make_unique<OutputFile>("chart", o.chart);
    if (!o.save_scenario.empty() && o.save_scenario != "-") {
        saved = std::make_unique<OutputFile>("scenario file", o.save_scenario);
    }
    set_stop_cooperative(true);
    FitRun run(request);
    // Progress is shown only when stderr is a terminal, so redirected stderr gets no carriage
    // returns.
    const bool progress = isatty(STDERR_FILENO) != 0;
    while (!run.advance()) {
        // Checked after each step that did not finish the fit; the leading newline ends a progress
        // line left on the terminal.
        if (stop_signal_received() != 0) {
            const int signal_number = stop_signal_received();
            std::fprintf(stderr, "%svaldoric-cli: stopped by %s; nothing was written\n",
                         progress ? "\n" : "", signal_number == SIGINT ? "SIGINT" : "SIGTERM");
            return 128 + signal_number;
        }
        if (progress) {
            // The carriage return rewrites the same line at each step.
            std::fprintf(stderr, "\rfitting: step %d of %d", run.steps_done(), run.steps());
            std::fflush(stderr);
        }
    }
    if (progress) {
        // Spaces then another carriage return blank out the progress line before any output.
        std::fputs("\r                                        \r", stderr);
    }
    set_stop_cooperative(false);
    const FitResult result = run.result();

    // Made from the fitted run's settings, so the saved scenario holds the fitted values.
    const std::string scenario_text =
        o.save_scenario.empty() ? ""
                                : write_scenario(result.run.all_settings(), result.scenario.mode,
                                                 result.scenario.name, result.scenario.description);
    if (chart) {
        // The fitted run drawn as run draws it, in the view of what was
        // observed.
        apply_scenario(result.scenario);
        run_simulation(result.scenario.mode, RunOutput{});
        // Care observations are drawn in the care view, any other kind over the curves.
        const ChartView view = is_of_care(request.observed.kind) ? ChartView::care : ChartView::curves;
        write_picture_file(*chart, format, width, height,
                           [&](DrawingSurface& surface, int left, int top, int right, int bottom) {
                               draw_run_view(surface, result.run, view, &request.observed, left, top,
                                             right, bottom);
                           });
    }
    if (saved) {
        write_text_file(*saved, scenario_text);
    } else if (o.save_scenario == "-") {
        std::fputs(scenario_text.c_str(), stdout);
    }
    // The fit table is printed with --summary, or when no chart, saved scenario or JSON was asked
    // for.
    if (o.summary || (o.chart.empty() && o.save_scenario.empty() && !o.json)) {
        std::fputs(fit_table(request, result).c_str(), stdout);
    }
    if (o.json) {
        std::fputs(fit_json(request, result).c_str(), stdout);
    }
    check_standard_output();
    return 0;
}
