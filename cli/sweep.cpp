/*
 * Runs a parameter sweep over scenario settings. Each --vary text becomes an axis holding every
 * one of its values as text. Each combination is decoded from a single number into a scenario,
 * run, and turned into one CSV row of varied texts and summary figures. run_sweep first applies
 * the base and each value on its own, then picks the shard's combinations. Threads claim those
 * combinations through an atomic counter and fill a vector kept in combination order. The header
 * and all rows are written only once every row is done.
 */
#include "cli/sweep.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "cli/cli_error.h"
#include "engine/run_summary_text.h"
#include "dialogs/dialog_pattern.h"
#include "engine/run_summary.h"
#include "scenario/settings_table.h"

namespace {

constexpr long long MAX_SWEEP_SIZE = 100000000;

[[noreturn]] void refuse(const std::string& message)
{
    throw CliError(EXIT_USAGE, message);
}

// The whole text must be one decimal number.
bool read_number(const std::string& text, double& value)
{
    return !text.empty() &&
           decimal_number_length(text.c_str()) == static_cast<int>(text.size()) &&
           parse_decimal(text.c_str(), value);
}

// The base scenario with one combination's texts typed over it.
Scenario combination_scenario(const SweepRequest& request, long long combination)
{
    Scenario scenario = request.base;
    // Decodes the combination as a mixed-radix number whose last axis varies fastest: with axes of
    // 3 and 4 values, combination 7 gives index 7 % 4 = 3 on the last axis, then 7 / 4 = 1 and
    // index 1 % 3 = 1 on the first.
    for (std::size_t a = request.axes.size(); a-- > 0;) {
        const SweepAxis& axis = request.axes[a];
        const long long count = static_cast<long long>(axis.texts.size());
        const std::string& text = axis.texts[static_cast<std::size_t>(combination % count)];
        combination /= count;
        scenario.texts[axis.key] = ScenarioText{text, axis.origin};
    }
    return scenario;
}

void show_progress(long long done, long long total)
{
    constexpr int WIDTH = 40;
    const int filled = total > 0 ? static_cast<int>(done * WIDTH / total) : WIDTH;
    // %.*s prints the first filled characters of the hash string and %*s pads the rest with
    // spaces, so the bar is always WIDTH wide; the leading carriage return draws over the previous
    // bar.
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %lld/%lld", filled,
                 "########################################", WIDTH - filled, "",
                 total > 0 ? static_cast<int>(done * 100 / total) : 100, done, total);
    std::fflush(stderr);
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
    // colon is refused as well.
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
    // A negative quotient means STEP points away from STOP, as in 0:1:-0.1; START equal to STOP
    // gives a quotient of zero and a single value.
    if (step == 0 || (stop - start) / step < 0) {
        refuse(origin + ": STEP must be non-zero and lead from START to STOP");
    }
    // A little slack, so that 0:1:0.1 ends at 1 despite rounding.
    const double steps = std::floor((stop - start) / step + 1e-9);
    // The negated comparison also refuses an infinite or NaN quotient, for which steps <
    // MAX_SWEEP_SIZE is false.
    if (!(steps < MAX_SWEEP_SIZE)) {
        refuse(origin + ": more than " + std::to_string(MAX_SWEEP_SIZE) + " values");
    }
    // steps + 1 texts are made, both ends included: 0:1:0.25 gives steps 4 and the five values 0,
    // 0.25, 0.5, 0.75, 1.
    for (long long k = 0; k <= static_cast<long long>(steps); ++k) {
        // Typed as a person would type the value: 0.1 * 3 is "0.3".
        char typed[40];
        std::snprintf(typed, sizeof typed, "%.15g", start + static_cast<double>(k) * step);
        axis.texts.emplace_back(typed);
    }
    return axis;
}

}  // namespace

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

void parse_shard(const std::string& text, int& index, int& count)
{
    int k = 0, n = 0;
    char end = 0;
    // sscanf returns 3 when anything follows N, since %c then matches a character, so trailing
    // text is refused; it returns fewer than 2 when a number is missing.
    if (std::sscanf(text.c_str(), "%d/%d%c", &k, &n, &end) != 2 || n < 1 || k < 1 || k > n) {
        refuse("--shard " + text + ": expects K/N with 1 <= K <= N");
    }
    index = k - 1;
    count = n;
}

long long sweep_size(const SweepRequest& request)
{
    long long size = 1;
    for (const SweepAxis& axis : request.axes) {
        size *= static_cast<long long>(axis.texts.size());
    }
    return size;
}

std::string sweep_header(const SweepRequest& request)
{
    std::string header;
    for (const SweepAxis& axis : request.axes) {
        header += axis.key + ",";
    }
    const SummaryFigures names = summary_figures(RunSummary{}, request.base.mode);
    for (std::size_t n = 0; n < names.size(); ++n) {
        header += (n > 0 ? "," : "") + names[n].first;
    }
    return header;
}

std::string sweep_row(const SweepRequest& request, long long combination)
{
    const Scenario scenario = combination_scenario(request, combination);
    apply_scenario(scenario);
    RunSummary summary = start_run_summary(SimulationSettings.time_step);
    run_simulation(scenario.mode, RunOutput{nullptr, nullptr, add_to_run_summary, &summary});

    std::string row;
    for (const SweepAxis& axis : request.axes) {
        row += scenario.texts.at(axis.key).text + ",";
    }
    const SummaryFigures figures = summary_figures(summary, scenario.mode);
    for (std::size_t n = 0; n < figures.size(); ++n) {
        row += (n > 0 ? "," : "") + figure_text(figures[n].second, false);
    }
    return row;
}

void run_sweep(const SweepRequest& request, std::FILE* out)
{
    // Every value on its own first: a refused one stops the sweep before
    // any row is computed, with the option that gave it.
    apply_scenario(request.base);
    for (const SweepAxis& axis : request.axes) {
        for (const std::string& text : axis.texts) {
            Scenario single = request.base;
            single.texts[axis.key] = ScenarioText{text, axis.origin + ": value"};
            apply_scenario(single);
        }
    }

    const long long total = sweep_size(request);
    std::vector<long long> combinations;
    // Shard index k of n takes combinations k, k + n, k + 2n and so on: index 1 of 3 over 7 rows
    // takes 1 and 4.
    for (long long c = request.shard_index; c < total; c += request.shard_count) {
        combinations.push_back(c);
    }
    // rows is indexed by position in combinations rather than by finishing order, so the output
    // keeps sweep order whichever thread computed a row.
    std::vector<std::string> rows(combinations.size());
    std::atomic<long long> next{0};
    std::atomic<long long> done{0};
    auto work = [&]() {
        // The post-increment of next hands each position to exactly one thread; a thread leaves
        // once the counter passes the end.
        for (long long n; (n = next++) < static_cast<long long>(combinations.size());) {
            rows[static_cast<std::size_t>(n)] = sweep_row(request, combinations[n]);
            ++done;
        }
    };
    std::vector<std::thread> workers;
    // t starts at 1 because the calling thread runs work itself below, so threads counts it; a
    // count of 1 or less starts no extra thread.
    for (int t = 1; t < request.threads; ++t) {
        workers.emplace_back(work);
    }
    if (request.progress) {
        // The progress thread polls the shared done counter every 100 ms until it reaches the row
        // count; the bar is drawn once more after the joins, so it ends at the full count.
        std::thread progress([&]() {
            while (done < static_cast<long long>(rows.size())) {
                show_progress(done, static_cast<long long>(rows.size()));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        progress.join();
        show_progress(done, static_cast<long long>(rows.size()));
        std::fputc('\n', stderr);
    } else {
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
    }

    std::fprintf(out, "%s\n", sweep_header(request).c_str());
    for (const std::string& row : rows) {
        std::fprintf(out, "%s\n", row.c_str());
    }
}
