// What a sweep is: its axes, its size and shards, its identity, header and
// rows.
#include <sched.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/cli_error.h"
#include "cli/stop_signal.h"
#include "cli/sweep.h"
#include "cli/whole_number.h"
#include "dialogs/dialog_pattern.h"
#include "engine/number_text.h"
#include "engine/run_summary.h"
#include "engine/run_summary_text.h"
#include "scenario/scenario_file.h"
#include "studies/care_figures.h"
#include "studies/planner_figures.h"
#include "scenario/settings_table.h"

namespace {

[[noreturn]] void refuse(const std::string& message)
{
    throw CliError(EXIT_USAGE, message);
}

// The whole text must be one decimal number.
bool read_number(const std::string& text, double& value)
{
    // The measured number length must equal the whole text's length, so a text with anything after
    // the number is refused.
    return !text.empty() &&
           decimal_number_length(text.c_str()) == static_cast<int>(text.size()) &&
           parse_decimal(text.c_str(), value);
}

// Reads "KEY=START:STOP:STEP": START, START + STEP, ... up to STOP
// (included when the steps meet it).
SweepAxis parse_vary(const std::string& text)
{
    const std::string origin = "--vary " + text;
    const std::string::size_type equals = text.find('=');
    if (equals == std::string::npos) {
        refuse(origin + ": expects KEY=START:STOP:STEP");
    }
    SweepAxis axis;
    axis.key = text.substr(0, equals);
    axis.origin = origin;
    const SettingRow* row = find_setting(axis.key);
    if (row == nullptr || row->chart_only) {
        refuse(origin + ": \"" + axis.key + "\" is not a setting a sweep can vary "
               "(see --help for the keys)");
    }
    const std::string range = text.substr(equals + 1);
    // colon2 stays npos when the first colon is missing, so one test covers both cases; a third
    // colon is refused too.
    const std::string::size_type colon1 = range.find(':');
    const std::string::size_type colon2 =
        colon1 == std::string::npos ? colon1 : range.find(':', colon1 + 1);
    double start = 0, stop = 0, step = 0;
    if (colon2 == std::string::npos || range.find(':', colon2 + 1) != std::string::npos ||
        !read_number(range.substr(0, colon1), start) ||
        !read_number(range.substr(colon1 + 1, colon2 - colon1 - 1), stop) ||
        !read_number(range.substr(colon2 + 1), step)) {
        refuse(origin + ": expects KEY=START:STOP:STEP with three decimal numbers");
    }
    // A negative quotient means STEP leads away from STOP; START equal to STOP gives one value.
    if (step == 0 || (stop - start) / step < 0) {
        refuse(origin + ": STEP must be non-zero and lead from START to STOP");
    }
    // A little slack, so that 0:1:0.1 ends at 1 despite rounding.
    const double steps = std::floor((stop - start) / step + 1e-9);
    // One axis may have no more values than the whole sweep may have rows; the negated comparison
    // also refuses an infinite or NaN quotient.
    if (!(steps < static_cast<double>(MAX_SWEEP_ROWS))) {
        refuse(origin + ": more than " + std::to_string(MAX_SWEEP_ROWS) + " values");
    }
    axis.start = start;
    axis.step = step;
    // count is steps + 1, so both ends are included: 0:1:0.25 gives steps 4 and count 5. Only
    // start, step and count are kept; SweepAxis::text makes each value when it is asked for.
    axis.count = static_cast<unsigned long long>(steps) + 1;
    return axis;
}

// The base scenario with one combination's texts typed over it.
Scenario combination_scenario(const SweepRequest& request, unsigned long long combination)
{
    Scenario scenario = request.base;
    // Mixed-radix decoding with the last axis fastest: for axes of 3 and 4 values, combination 7
    // gives index 3 on the last and index 1 on the first.
    for (std::size_t a = request.axes.size(); a-- > 0;) {
        const SweepAxis& axis = request.axes[a];
        const unsigned long long count = axis.count;
        scenario.texts[axis.key] = ScenarioText{axis.text(combination % count), axis.origin};
        combination /= count;
    }
    return scenario;
}

// FNV-1a, 64 bits: enough to tell one sweep's tables from another's.
std::uint64_t fingerprint(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

}  // namespace

std::string SweepAxis::text(unsigned long long k) const
{
    // Typed as a person would type the value: 0.1 * 3 is "0.3".
    char typed[40];
    // Each value is computed as start + k * step rather than as a running sum, so rounding does
    // not build up along a long axis; 15 significant digits then hide the remaining binary error.
    std::snprintf(typed, sizeof typed, "%.15g", start + static_cast<double>(k) * step);
    return typed;
}

void add_sweep_axis(SweepRequest& request, const std::string& text)
{
    SweepAxis axis = parse_vary(text);
    for (const SweepAxis& earlier : request.axes) {
        if (earlier.key == axis.key) {
            refuse(axis.origin + ": " + axis.key + " is varied twice");
        }
    }
    // Varying an intervention's setting asks for that intervention.
    const InterventionMode mode = find_setting(axis.key)->intervention;
    if (mode != MODE_NONE) {
        set_intervention(request.base, mode, axis.origin);
    }
    request.axes.push_back(axis);
}

void parse_shard(const std::string& text, long long& index, long long& count)
{
    const std::string::size_type slash = text.find('/');
    long long k = 0, n = 0;
    // parse_whole_number bounds each side to 1..MAX_SHARDS, and K > N is refused afterwards: 3/2
    // fails, while 2/3 gives index 1 and count 3.
    if (slash == std::string::npos || !parse_whole_number(text.substr(0, slash), 1, MAX_SHARDS, k) ||
        !parse_whole_number(text.substr(slash + 1), 1, MAX_SHARDS, n) || k > n) {
        refuse("--shard " + text + ": expects K/N with 1 <= K <= N <= " +
               std::to_string(MAX_SHARDS));
    }
    index = k - 1;
    count = n;
}

unsigned long long sweep_size(const SweepRequest& request)
{
    unsigned long long size = 1;
    for (const SweepAxis& axis : request.axes) {
        // __builtin_mul_overflow catches a product beyond unsigned long long before it wraps, and
        // each partial product is also checked against MAX_SWEEP_ROWS: axes of 10^6 and 10^6
        // values are refused at the second, since 10^12 exceeds the limit.
        if (__builtin_mul_overflow(size, axis.count, &size) ||
            size > MAX_SWEEP_ROWS) {
            refuse("the sweep has more than " + std::to_string(MAX_SWEEP_ROWS) +
                   " rows: vary fewer values, or split it into several sweeps");
        }
    }
    return size;
}

unsigned long long shard_size(const SweepRequest& request)
{
    const unsigned long long total = sweep_size(request);
    const unsigned long long index = static_cast<unsigned long long>(request.shard_index);
    const unsigned long long count = static_cast<unsigned long long>(request.shard_count);
    // Counts the rows r with r % count == index: with 10 rows, shard index 2 of 4 gives (10 - 2 +
    // 3) / 4 = 2 rows (rows 2 and 6); an index at or past the total gives 0.
    return total > index ? (total - index + count - 1) / count : 0;
}

void check_sweep_values(const SweepRequest& request)
{
    apply_scenario(request.base);
    unsigned long long values = 0;
    for (const SweepAxis& axis : request.axes) {
        values += axis.count;
    }
    // Beyond MAX_CHECKED_VALUES only the base has been checked; each varied value then first meets
    // apply_scenario in its own row.
    if (values > MAX_CHECKED_VALUES) {
        return;
    }
    for (const SweepAxis& axis : request.axes) {
        for (unsigned long long k = 0; k < axis.count; ++k) {
            const std::string text = axis.text(k);
            // The stop signal is tested before each value, so a signal recorded in cooperative
            // mode ends a long check early.
            if (stop_signal_received() != 0) {
                return;  // the sweep is stopping
            }
            Scenario single = request.base;
            single.texts[axis.key] = ScenarioText{text, axis.origin + ": value"};
            apply_scenario(single);
        }
    }
}

std::string sweep_identity(const SweepRequest& request, long long shard_index,
                           long long shard_count)
{
    // The base scenario as the dialogs stored it, and every typed value.
    apply_scenario(request.base);
    std::string what = write_scenario(current_settings(), request.base.mode, "", "");
    for (const SweepAxis& axis : request.axes) {
        what += axis.key + "=" + axis.text(0) + ";" + shortest_text(axis.step) + ";" +
                std::to_string(axis.count) + "\n";
    }
    char line[160];
    // %016 PRIx64 writes the id as 16 zero-padded hex digits, the form read_identity reads back
    // with %16[0-9a-f].
    std::snprintf(line, sizeof line, "# valdoric-cli sweep: id %016" PRIx64 ", rows %llu, shard %lld/%lld",
                  fingerprint(what), sweep_size(request), shard_index + 1, shard_count);
    return line;
}

std::string sweep_header(const SweepRequest& request)
{
    std::string header = "row,";
    for (const SweepAxis& axis : request.axes) {
        header += axis.key + "," + axis.key + ".used,";
    }
    // The figure names come from an empty RunSummary, since only names are taken here; the mode
    // decides which figures there are.
    const SummaryFigures names = summary_figures(RunSummary{}, request.base.mode);
    for (const auto& figure : names) {
        header += figure.first + ",";
    }
    header += "finite";
    // With a population or a start date, the figures in the planner's units.
    return header + (planner_given(request.base) ? planner_csv_header() : "") +
           (request.base.care ? care_csv_header() : "");
}

std::string sweep_row(const SweepRequest& request, unsigned long long combination)
{
    const Scenario scenario = combination_scenario(request, combination);
    // Both flags are read from the base rather than from the combination, so every row has the
    // same columns as sweep_header.
    const bool planner = planner_given(request.base), care = request.base.care;
    ComparedRun run{};
    if (planner || care) {
        // When planner or care figures are wanted, run_scenario does the run; apply_scenario
        // follows so that current_settings() below reads this combination's stored values.
        run = run_scenario(NamedScenario{"", scenario});
        apply_scenario(scenario);
    } else {
        apply_scenario(scenario);
        run.summary = start_run_summary(SimulationSettings.time_step);
        run_simulation(scenario.mode, RunOutput{nullptr, nullptr, add_to_run_summary, &run.summary});
    }
    const RunSummary& summary = run.summary;

    std::string row = std::to_string(combination) + ",";
    for (const SweepAxis& axis : request.axes) {
        // Typed, and as stored after the dialogs' corrections (a window
        // start raised to the window before, T_max in whole steps).
        row += scenario.texts.at(axis.key).text + "," +
               shortest_text(find_setting(axis.key)->stored(current_settings())) + ",";
    }
    for (const auto& figure : summary_figures(summary, scenario.mode)) {
        row += figure_text(figure.second, false) + ",";
    }
    row += summary.finite ? "true" : "false";
    return row + (planner ? planner_csv_fields(run) : "") + (care ? care_csv_fields(run) : "");
}

int default_thread_count()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the affinity cannot be read, the count falls back to 1, and a count of zero also becomes
    // 1.
    int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    cpus = cpus > 0 ? cpus : 1;
    // SLURM_CPUS_PER_TASK is tried first. The first variable holding a whole number from 1 to 4096
    // wins, capped at the affinity count: 8 given with 4 CPUs allowed gives 4. A missing or
    // invalid value falls through to the next name.
    for (const char* name : {"SLURM_CPUS_PER_TASK", "SLURM_CPUS_ON_NODE"}) {
        long long given = 0;
        const char* value = std::getenv(name);
        if (value != nullptr && parse_whole_number(value, 1, 4096, given)) {
            return given < cpus ? static_cast<int>(given) : cpus;
        }
    }
    return cpus;
}
