/*
 * Computes an uncertainty band: many runs of one scenario, each with the ranged settings set from
 * a grid or a Sobol sequence, summarised line by line as seven quantiles per quantity. BandRun's
 * constructor checks the ranges, runs the central scenario and prepares every member. Each advance
 * then steps all members a block of up to eight lines in parallel and ranks their values into
 * figures. When the last line is done, take_summary also ranks the run summaries and frees the
 * per-member buffers. band() copies out the result, and the text functions render it as CSV, JSON,
 * a table or a picture.
 */
#include "studies/band.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include <cstddef>  // emscripten's libc++ needs it before Boost's headers
#include <boost/random/sobol.hpp>

#include "engine/number_text.h"
#include "engine/reproduction.h"
#include "engine/run_summary_text.h"
#include "engine/run_summary.h"
#include "engine/simulation_run.h"
#include "dialogs/outcome_dialogs.h"
#include "scenario/settings_table.h"
#include "studies/planner_figures.h"

// Probabilities of the seven figures, in the order of BAND_FIGURE_NAMES; 0 and 1 give the smallest
// and largest member exactly, because quantile_of then needs no interpolation.
const double BAND_PROBABILITIES[BAND_FIGURES] = {0.0, 0.05, 0.25, 0.5, 0.75, 0.95, 1.0};
const char* const BAND_FIGURE_NAMES[BAND_FIGURES] = {"min", "p5",  "p25", "median",
                                                     "p75", "p95", "max"};

namespace {

// Lines computed between two takings of the figures: the buffer of values
// holds this many lines of every member.
constexpr int BLOCK_LINES = 8;
// Column letters for the compartment figures in band_csv, in the order of a line's compartments.
const char* const COMPARTMENT_LETTERS[MAX_EQUATIONS] = {"S", "E", "I", "R"};
// Names of the summary rows, in take_summary's order; the fifth appears only when the band has
// R(t).
const char* const SUMMARY_NAMES[5] = {"peak_infectious", "peak_day", "attack_rate",
                                      "days_under_reduction", "rt_below_one_day"};

// Maps take_summary's index to a summary figure: 0 is the peak, 1 its day, 2 the attack rate, and
// 3 (or any higher index) the days under reduction.
double summary_value(const RunSummary& summary, int k)
{
    switch (k) {
    case 0: return summary.peak_infectious;
    case 1: return summary.peak_day;
    case 2: return attack_rate(summary);
    default: return days_under_reduction(summary);
    }
}

// NaNs after every number, all alike.
bool ranks_before(double a, double b)
{
    // NaNs compare equal to each other and after every number, which keeps std::sort's ordering
    // strict and weak.
    if (std::isnan(b)) {
        return !std::isnan(a);
    }
    return a < b;
}

// A double as an integer of the same order: numbers by value (-0 just
// below +0), every NaN after +infinity. Integers compare faster than
// doubles with NaNs set apart, and ranking is most of a band's work.
std::int64_t rank_key(double v)
{
    // INT64_MAX stays above every number's key, since positive infinity's bits are below it.
    if (std::isnan(v)) {
        return INT64_MAX;
    }
    std::int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // With the sign bit set, bits is INT64_MIN plus the magnitude, so the result is minus the
    // magnitude minus one: -0.0 gives -1, just below +0.0's 0, and larger magnitudes give lower
    // keys.
    return bits < 0 ? INT64_MIN - bits - 1 : bits;  // negatives in reverse
}

// Linear-interpolation quantile over n ranked values read through at(i): h = (n-1)p. For n = 4 and
// p = 0.5, h = 1.5, giving at(1) + 0.5 * (at(2) - at(1)). With n = 5 and p = 0.25, h = 1 and at(1)
// is returned as it is. An empty set gives NaN.
template <typename At>
double quantile_of(std::size_t n, At at, double p)
{
    if (n == 0) {
        return NAN;
    }
    const double h = static_cast<double>(n - 1) * p;
    const double floor_h = std::floor(h);
    const std::size_t lo = static_cast<std::size_t>(floor_h);
    const double fraction = h - floor_h;
    const double a = at(lo);
    // The lo + 1 test covers p = 1, where lo is the last index.
    if (fraction == 0.0 || lo + 1 >= n) {
        return a;
    }
    const double b = at(lo + 1);
    // NaNs rank last, so a quantile that touches one is reported as NaN rather than interpolated.
    if (std::isnan(a) || std::isnan(b)) {
        return NAN;
    }
    if (a == b) {
        return a;  // also for infinities, where b - a is not a number
    }
    return a + fraction * (b - a);
}

// Expects values already sorted with NaNs last, as take_summary provides.
BandFigures figures_of_sorted(const std::vector<double>& sorted)
{
    BandFigures figures;
    for (int k = 0; k < BAND_FIGURES; ++k) {
        figures[static_cast<std::size_t>(k)] = band_quantile(sorted, BAND_PROBABILITIES[k]);
    }
    return figures;
}

// The base scenario with the ranged settings at the given values.
Scenario member_scenario(const BandRequest& request, const std::vector<double>& values,
                         const std::string& which)
{
    // Each ranged setting's text gets its value in shortest form. Its origin is the range's origin
    // plus which, so a refused value points at the --range and, for members, the member number.
    // values needs one entry per range.
    Scenario scenario = request.base;
    for (std::size_t j = 0; j < request.ranges.size(); ++j) {
        scenario.texts[request.ranges[j].key] =
            ScenarioText{shortest_text(values[j]), request.ranges[j].origin + which};
    }
    return scenario;
}

std::vector<double> middles(const BandRequest& request)
{
    std::vector<double> values;
    for (const BandRange& range : request.ranges) {
        // Written as low plus half the width, a width that add_band_range has already checked is
        // finite.
        values.push_back(range.low + (range.high - range.low) * 0.5);
    }
    return values;
}

// Runs part(first, last) over [0, count) split into threads contiguous
// parts, the first on this thread; rethrows the error of the earliest part.
template <typename Part>
void in_parts(int threads, unsigned long long count, Part part)
{
    // Each part k takes [count*k/n, count*(k+1)/n): count 10 on 3 threads gives [0,3), [3,6) and
    // [6,10). part is shared by reference among the threads, so it must be callable concurrently.
    const unsigned long long n = static_cast<unsigned long long>(std::max(threads, 1));
    // With one thread or fewer than two items, everything runs here, and an exception propagates
    // directly.
    if (n == 1 || count < 2) {
        part(0ULL, count);
        return;
    }
    std::vector<std::exception_ptr> errors(n);
    std::vector<std::thread> workers;
    for (unsigned long long k = 1; k < n; ++k) {
        workers.emplace_back([&, k] {
            try {
                part(count * k / n, count * (k + 1) / n);
            } catch (...) {
                errors[k] = std::current_exception();
            }
        });
    }
    try {
        part(0ULL, count / n);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    // Every worker is joined before any error is rethrown, so no thread outlives the captured
    // locals.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

}  // namespace

// Returns why key may not be ranged, or an empty string when it may: the key must be known, must
// change the run rather than the chart or the planner's units, and cannot be the span, because all
// members must share one line count.
std::string varied_key_refusal(const std::string& key)
{
    const SettingRow* row = find_setting(key);
    if (row == nullptr) {
        return "no setting has the key \"" + key + "\"";
    }
    if (row->chart_only) {
        return "\"" + key + "\" only changes the chart, not the run; it cannot be varied";
    }
    if (key == "t_max") {
        return "the span cannot be varied (every run must have the same lines)";
    }
    if (row->dialog == &planner_dialog) {
        return "\"" + key + "\" only changes the units of the answers, not the run; it cannot be varied";
    }
    return "";
}

void add_band_range(BandRequest& request, const std::string& text, const std::string& origin)
{
    // The colon is sought only after the '=', and a second colon after it is refused:
    // "beta=0.2:0.4" gives key "beta" and ends "0.2" and "0.4".
    const std::size_t equals = text.find('=');
    const std::size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || colon == std::string::npos ||
        text.find(':', colon + 1) != std::string::npos) {
        throw ScenarioError(origin + ": expected KEY=LOW:HIGH");
    }
    BandRange range;
    range.key = text.substr(0, equals);
    range.origin = origin;
    const std::string refusal = varied_key_refusal(range.key);
    if (!refusal.empty()) {
        throw ScenarioError(origin + ": " + refusal);
    }
    // Not null here, because varied_key_refusal has already refused an unknown key.
    const SettingRow* row = find_setting(range.key);
    for (const BandRange& given : request.ranges) {
        if (given.key == range.key) {
            throw ScenarioError(origin + ": \"" + range.key + "\" has a range already");
        }
    }
    const std::string ends[2] = {text.substr(equals + 1, colon - equals - 1),
                                 text.substr(colon + 1)};
    double values[2];
    for (int k = 0; k < 2; ++k) {
        if (!read_finite(ends[k], values[k])) {
            throw ScenarioError(origin + ": \"" + ends[k] + "\" is not a finite number");
        }
    }
    range.low = values[0];
    range.high = values[1];
    // Equal ends are allowed and give every member the same value.
    if (!(range.low <= range.high)) {
        throw ScenarioError(origin + ": the low end is above the high end");
    }
    // Ends such as -1e308 and 1e308 are each finite, but their difference overflows to infinity,
    // which would spoil every value computed from low + width * fraction.
    if (!std::isfinite(range.high - range.low)) {
        throw ScenarioError(origin + ": the range is too wide to divide");
    }
    // A setting that belongs to an intervention switches the base scenario to that intervention.
    // This is the last step that can fail, so a refused range never reaches request.ranges.
    if (row->intervention != MODE_NONE) {
        set_intervention(request.base, row->intervention, origin);
    }
    request.ranges.push_back(range);
}

// Checks the design's limits and returns the number of members: the sample count for Sobol, or
// points raised to the number of ranges for a grid.
unsigned long long band_member_count(const BandRequest& request)
{
    if (request.ranges.empty()) {
        throw ScenarioError("a band needs at least one --range");
    }
    const std::string limit = std::to_string(MAX_BAND_MEMBERS);
    if (request.design == BandDesign::sobol) {
        if (request.count < 1 || request.count > MAX_BAND_MEMBERS) {
            throw ScenarioError("--samples must be from 1 to " + limit + ", not " +
                                std::to_string(request.count));
        }
        if (request.ranges.size() > BOOST_RANDOM_SOBOL_MAX_DIMENSION) {
            throw ScenarioError("Sobol's design takes at most 3667 ranges");
        }
        return request.count;
    }
    if (request.count < 2) {
        throw ScenarioError("--points must be at least 2 (both ends of every range), not " +
                            std::to_string(request.count));
    }
    unsigned long long members = 1;
    for (std::size_t j = 0; j < request.ranges.size(); ++j) {
        // Dividing before multiplying keeps the product from overflowing. For example, 10 points
        // on 3 ranges is 1000 members, which is allowed only if MAX_BAND_MEMBERS is at least that.
        if (request.count > MAX_BAND_MEMBERS / members) {
            throw ScenarioError("a grid of " + std::to_string(request.count) + " points on " +
                                std::to_string(request.ranges.size()) +
                                " ranges has more than " + limit +
                                " members; give fewer points or use --samples");
        }
        members *= request.count;
    }
    return members;
}

// Gives member m's value for each range. Results depend only on the request and m, so threads may
// compute any member in any order.
std::vector<double> band_member_values(const BandRequest& request, unsigned long long m)
{
    const std::size_t d = request.ranges.size();
    std::vector<double> values(d);
    if (request.design == BandDesign::sobol) {
        // A fresh sequence per call, skipping the m earlier points of d draws each, gives the m-th
        // Sobol point.
        boost::random::sobol sequence(d);
        sequence.discard(static_cast<boost::uintmax_t>(m) * d);
        for (std::size_t j = 0; j < d; ++j) {
            const BandRange& range = request.ranges[j];
            const double u = static_cast<double>(sequence()) * 0x1p-64;
            // A 64-bit draw near its top converts to 2^64 as a double, making u exactly 1, so it
            // is pinned to the high end.
            values[j] = u >= 1.0 ? range.high : range.low + (range.high - range.low) * u;
        }
        return values;
    }
    const unsigned long long k = request.count;
    // Reads m as digits in base count, with the last range varying fastest. With 3 points on two
    // ranges, m = 5 gives index 2 (the high end) for the last range and index 1 (the middle) for
    // the first.
    for (std::size_t j = d; j-- > 0;) {
        const BandRange& range = request.ranges[j];
        const unsigned long long index = m % k;
        m /= k;
        // The last point is set to high itself, so rounding in low + width * 1 cannot miss the
        // end.
        values[j] = index + 1 == k ? range.high
                                   : range.low + (range.high - range.low) *
                                                     (static_cast<double>(index) /
                                                      static_cast<double>(k - 1));
    }
    return values;
}

double band_quantile(const std::vector<double>& sorted, double p)
{
    return quantile_of(sorted.size(), [&](std::size_t k) { return sorted[k]; }, p);
}

// What the members need between two advances.
struct BandRun::State {
    // One member's copy of the globals that a run uses, kept between advances so each member
    // resumes where it stopped.
    struct Member {
        SimulationSettingsRecord settings;
        ModelRatesRecord rates;
        RunProgress progress;
        RunSummary summary;
        double rt_below_one = NAN;  // the first whole day with R(t) < 1
    };
    // A member's value at a line, and which member it is, for ranking.
    struct Ranked {
        // Member indexes are stored as 32 bits, as the constructor casts them.
        std::int64_t key;  // rank_key of the value
        std::uint32_t member;
    };

    BandRequest request;
    InterventionMode mode = MODE_NONE;
    unsigned long long members = 0;
    int line_count = 0;
    int lines_done = 0;
    // Atomic because member threads in the constructor may latch it at the same time.
    std::atomic<bool> stopped{false};

    // Polls the request's callback and latches a stop, so later calls stay stopped without asking
    // again.
    bool stop_asked()
    {
        if (request.stop_requested != nullptr && request.stop_requested()) {
            stopped = true;
        }
        return stopped;
    }
    std::vector<Member> runs;
    // Per line of the current block, the members with a non-finite compartment; advance reads and
    // zeroes each count after the members' threads are joined.
    std::atomic<unsigned long long> block_not_finite[BLOCK_LINES] = {};
    unsigned long long members_not_finite = 0;
    // Holds only the current block, at most BLOCK_LINES lines, and is overwritten on every
    // advance.
    std::vector<double> block;              // [line][compartment][member]
    int quantities = MAX_EQUATIONS;            // with R(t), one more
    // Kept between lines and blocks so that take_figures starts from a nearly sorted order.
    std::vector<Ranked> order[BAND_QUANTITIES];  // the members by value at the latest line
    std::vector<BandLine> lines;
    std::vector<std::pair<std::string, BandFigures>> summary;
    ComparedRun central;

    double& value_at(int line, int compartment, std::size_t member)
    {
        // Offsets are (line * quantities + compartment) * members + member. With 4 quantities and
        // 100 members, value_at(2, 1, 7) is element 907.
        return block[(static_cast<std::size_t>(line) * static_cast<std::size_t>(quantities) +
                      static_cast<std::size_t>(compartment)) *
                         members +
                     member];
    }

    // Steps members [first, last) through count lines from lines_done, recording each line's state
    // before the step. Line step_count, the last of line_count, is recorded but never stepped.
    void advance_members(std::size_t first, std::size_t last, int count)
    {
        const int step_count = runs.empty() ? 0 : runs[0].settings.step_count;
        for (std::size_t m = first; m < last; ++m) {
            Member& run = runs[m];
            // The stepping functions work on these globals, so each member's settings and rates
            // are loaded before it is stepped.
            SimulationSettings = run.settings;
            ModelRates = run.rates;
            RunProgress& p = run.progress;
            for (int b = 0; b < count; ++b) {
                const int line = lines_done + b;
                if (line < step_count) {
                    decide_step(mode, p);
                }
                bool finite = true;
                for (int c = 0; c < MAX_EQUATIONS; ++c) {
                    value_at(b, c, m) = p.state[c];
                    finite = finite && std::isfinite(p.state[c]);
                }
                if (!finite) {
                    block_not_finite[b].fetch_add(1, std::memory_order_relaxed);
                }
                if (quantities > MAX_EQUATIONS) {
                    const double rt = reproduction_number(
                        run.settings, reduction_in_force(run.settings, p.on_flag), p.state[0]);
                    value_at(b, MAX_EQUATIONS, m) = rt;
                    if (line % 4 == 0 && std::isnan(run.rt_below_one) && rt < 1.0) {
                        run.rt_below_one = static_cast<double>(line / 4);
                    }
                }
                add_to_run_summary(&run.summary, line, p.t, p.on_flag, p.state);
                // Only member 0 writes a line's time, so parallel parts never write the same
                // field; every member shares the time step.
                if (m == 0) {
                    lines[static_cast<std::size_t>(line)].t = p.t;
                }
                if (line < step_count) {
                    advance_step(p, false);
                }
            }
            // Rates changed by the steps are kept with the member for its next advance.
            run.rates = ModelRates;
        }
    }

    // Ranks the members by their values at each line of the block: the
    // order changes little from one line to the next, so the latest order
    // sorted by insertion costs about one pass; where curves cross a lot
    // a full sort takes over.
    void take_figures(int compartment, int count)
    {
        std::vector<Ranked>& ranked = order[compartment];
        const auto before = [](const Ranked& a, const Ranked& b) { return a.key < b.key; };
        for (int b = 0; b < count; ++b) {
            for (Ranked& r : ranked) {
                r.key = rank_key(value_at(b, compartment, r.member));
            }
            std::size_t moves = 0;
            // For 1000 members, insertion sort may shift entries 4064 times before the full sort
            // takes over. The +64 leaves room for small bands.
            const std::size_t budget = 4 * ranked.size() + 64;
            for (std::size_t i = 1; i < ranked.size() && moves <= budget; ++i) {
                const Ranked r = ranked[i];
                std::size_t j = i;
                // NaN values get INT64_MAX as key, so they settle at the end, where quantile_of
                // reports any figure touching them as NaN.
                while (j > 0 && r.key < ranked[j - 1].key) {
                    ranked[j] = ranked[j - 1];
                    --j;
                }
                moves += i - j;
                ranked[j] = r;
            }
            if (moves > budget) {
                std::sort(ranked.begin(), ranked.end(), before);
            }
            // Each quantity has its own order and writes only its own figures, so quantities can
            // be ranked on separate threads.
            BandLine& line = lines[static_cast<std::size_t>(lines_done + b)];
            BandFigures& figures = compartment < MAX_EQUATIONS ? line.compartments[compartment] : line.rt;
            for (int k = 0; k < BAND_FIGURES; ++k) {
                figures[static_cast<std::size_t>(k)] = quantile_of(
                    ranked.size(),
                    [&](std::size_t i) { return value_at(b, compartment, ranked[i].member); },
                    BAND_PROBABILITIES[k]);
            }
        }
    }

    // Runs once, after the last line. It counts members with a non-finite summary and turns each
    // summary figure into the seven quantiles.
    void take_summary()
    {
        for (const Member& run : runs) {
            members_not_finite += run.summary.finite ? 0 : 1;
        }
        std::vector<double> values(members);
        for (int k = 0; k < (quantities > MAX_EQUATIONS ? 5 : 4); ++k) {
            for (std::size_t m = 0; m < members; ++m) {
                // A member whose R(t) never went below 1 keeps NaN, which ranks after every day.
                values[m] = k < 4 ? summary_value(runs[m].summary, k) : runs[m].rt_below_one;
            }
            std::sort(values.begin(), values.end(), ranks_before);
            summary.emplace_back(SUMMARY_NAMES[k], figures_of_sorted(values));
        }
        // The members are no longer needed; the band is.
        std::vector<Member>().swap(runs);
        std::vector<double>().swap(block);
        for (auto& ranked : order) {
            std::vector<Ranked>().swap(ranked);
        }
    }
};

BandRun::BandRun(const BandRequest& request) : state_(new State)
{
    State& s = *state_;
    s.request = request;
    s.mode = request.base.mode;
    s.members = band_member_count(request);
    // Applying and running scenarios changes the global settings and rates, so both are saved and
    // restored on success and on failure.
    const ScenarioSettings saved = current_settings();
    const ModelRatesRecord saved_rates = ModelRates;
    try {
        // The central run first: a base scenario the dialogs refuse is
        // reported as such, before any member.
        s.central = run_scenario(NamedScenario{"central run",
                                               member_scenario(request, middles(request), "")});
        // Each end of every range on its own, so that a refused end is named
        // before the members are made.
        for (std::size_t j = 0; j < request.ranges.size(); ++j) {
            // Each end is applied with every other range at its middle. With d ranges that is 2d
            // checks, and any refusal names the range's origin.
            for (const double end : {request.ranges[j].low, request.ranges[j].high}) {
                std::vector<double> values = middles(request);
                values[j] = end;
                apply_scenario(member_scenario(request, values, ""));
            }
        }
        // One line per step plus the starting state. A negative step count still gives one line.
        s.line_count = std::max(s.central.settings.step_count, 0) + 1;
        s.runs.resize(s.members);
        in_parts(request.threads, s.members, [&](unsigned long long first, unsigned long long last) {
            for (unsigned long long m = first; m < last; ++m) {
                // Polled once every 1024 members. After a stop, the members not yet prepared stay
                // default, and advance refuses to run.
                if (m % 1024 == 0 && s.stop_asked()) {
                    return;
                }
                apply_scenario(member_scenario(request, band_member_values(request, m),
                                               " (member " + std::to_string(m + 1) + ")"));
                State::Member& run = s.runs[m];
                // The settings are captured after apply_scenario, and the rates after start_run,
                // so each member keeps what both produced.
                run.settings = SimulationSettings;
                if (!start_run(run.progress)) {
                    throw ScenarioError("member " + std::to_string(m + 1) +
                                        ": the settings cannot be run");
                }
                run.rates = ModelRates;
                run.summary = start_run_summary(SimulationSettings.time_step);
            }
        });
    } catch (...) {
        restore_settings(saved);
        ModelRates = saved_rates;
        throw;
    }
    restore_settings(saved);
    ModelRates = saved_rates;
    s.quantities = request.with_rt ? BAND_QUANTITIES : MAX_EQUATIONS;
    s.block.resize(static_cast<std::size_t>(BLOCK_LINES) * static_cast<std::size_t>(s.quantities) *
                   s.members);
    s.lines.resize(static_cast<std::size_t>(s.line_count));
    for (int q = 0; q < s.quantities; ++q) {
        std::vector<State::Ranked>& ranked = s.order[q];
        ranked.resize(s.members);
        for (std::size_t m = 0; m < s.members; ++m) {
            // Ranks start as the identity order; the first take_figures sorts them.
            ranked[m] = State::Ranked{0, static_cast<std::uint32_t>(m)};
        }
    }
}

BandRun::~BandRun() = default;

int BandRun::line_count() const
{
    return state_->line_count;
}

int BandRun::lines_done() const
{
    return state_->lines_done;
}

// Advances up to max_lines lines (at least one) in blocks of up to BLOCK_LINES. Returns whether
// every line is done. With 801 lines and max_lines 20, one call does blocks of 8, 8 and 4.
bool BandRun::advance(int max_lines)
{
    State& s = *state_;
    if (s.stopped) {
        return false;
    }
    const ScenarioSettings saved = current_settings();
    const ModelRatesRecord saved_rates = ModelRates;
    int left = std::max(max_lines, 1);
    while (left > 0 && s.lines_done < s.line_count && !s.stop_asked()) {
        const int count = std::min({left, BLOCK_LINES, s.line_count - s.lines_done});
        in_parts(s.request.threads, s.members, [&](unsigned long long first, unsigned long long last) {
            s.advance_members(first, last, count);
        });
        // exchange(0) moves each count into its line and clears it for the next block.
        for (int b = 0; b < count; ++b) {
            s.lines[static_cast<std::size_t>(s.lines_done + b)].not_finite =
                s.block_not_finite[b].exchange(0);
        }
        // Ranking runs only after all members have stepped, since each quantity reads every
        // member's values for the block.
        in_parts(s.request.threads, static_cast<unsigned long long>(s.quantities),
                 [&](unsigned long long first, unsigned long long last) {
                     for (unsigned long long c = first; c < last; ++c) {
                         s.take_figures(static_cast<int>(c), count);
                     }
                 });
        s.lines_done += count;
        left -= count;
        if (s.lines_done == s.line_count) {
            s.take_summary();
        }
    }
    restore_settings(saved);
    ModelRates = saved_rates;
    return s.lines_done == s.line_count;
}

bool BandRun::stopped() const
{
    return state_->stopped;
}

Band BandRun::band() const
{
    const State& s = *state_;
    Band band;
    band.request = s.request;
    band.members = s.members;
    band.time_step = s.central.settings.time_step;
    band.lines = s.lines;
    band.summary = s.summary;
    band.central = s.central;
    band.members_not_finite = s.members_not_finite;
    return band;
}

// Each advance asks for every remaining line. The loop stops when the band is complete or a stop
// has been requested.
Band run_band(const BandRequest& request)
{
    BandRun run(request);
    while (!run.advance(run.line_count()) && !run.stopped()) {
    }
    return run.band();
}

std::string band_ranges_text(const BandRequest& request)
{
    std::string text;
    for (const BandRange& range : request.ranges) {
        text += (text.empty() ? "" : ", ") + range.key + " " + shortest_text(range.low) + " to " +
                shortest_text(range.high);
    }
    return text;
}

std::string band_csv(const Band& band)
{
    const PlannerSettingsRecord& planner = band.central.planner;
    // Columns are index, t, an optional date, seven figures per compartment, the not-finite count,
    // and seven R(t) figures when the band has them. For example, S_min, S_p5 and so on.
    std::string csv = planner.dated ? "index,t,date" : "index,t";
    for (const char* letter : COMPARTMENT_LETTERS) {
        for (const char* name : BAND_FIGURE_NAMES) {
            csv += std::string(",") + letter + "_" + name;
        }
    }
    csv += ",not_finite";
    if (band.request.with_rt) {
        for (const char* name : BAND_FIGURE_NAMES) {
            csv += std::string(",rt_") + name;
        }
    }
    csv += "\n";
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        const BandLine& line = band.lines[j];
        csv += std::to_string(j) + "," + shortest_text(line.t);
        if (planner.dated) {
            csv += "," + date_of_day(planner, line.t);
        }
        for (const BandFigures& figures : line.compartments) {
            for (const double v : figures) {
                csv += "," + shortest_text(v);
            }
        }
        csv += "," + std::to_string(line.not_finite);
        if (band.request.with_rt) {
            for (const double v : line.rt) {
                csv += "," + shortest_text(v);
            }
        }
        csv += "\n";
    }
    return csv;
}

namespace {


std::string json_figures(const BandFigures& figures)
{
    std::string json = "{";
    for (int k = 0; k < BAND_FIGURES; ++k) {
        json += std::string(k > 0 ? ", " : "") + "\"" + BAND_FIGURE_NAMES[k] +
                "\": " + figure_text(figures[static_cast<std::size_t>(k)], true);
    }
    return json + "}";
}

}  // namespace

// Writes the band's settings, ranges, summary and central figures, and one quantity's figures per
// line with the central run's value beside them. The quantity index is clamped: without R(t), 9
// becomes 3.
std::string band_json(const Band& band, int compartment)
{
    const int c = std::max(0, std::min(band.request.with_rt ? QUANTITY_RT : 3, compartment));
    const PlannerSettingsRecord& planner = band.central.planner;
    // R(t) of the central run is computed once, and only when it is the quantity shown.
    const std::vector<double> central_rt = c == QUANTITY_RT ? rt_of_lines(band.central) : std::vector<double>();
    std::string json = "{\n  \"members\": " + std::to_string(band.members) + ",\n  \"design\": \"" +
                       (band.request.design == BandDesign::grid ? "grid" : "sobol") +
                       "\",\n  \"members_not_finite\": " + std::to_string(band.members_not_finite) +
                       ",\n  \"ranges\": [";
    for (std::size_t j = 0; j < band.request.ranges.size(); ++j) {
        const BandRange& range = band.request.ranges[j];
        json += std::string(j > 0 ? ", " : "") + "{\"key\": " + json_string(range.key) +
                ", \"low\": " + figure_text(range.low, true) + ", \"high\": " + figure_text(range.high, true) +
                "}";
    }
    json += "],\n  \"summary\": {";
    for (std::size_t k = 0; k < band.summary.size(); ++k) {
        json += std::string(k > 0 ? "," : "") + "\n    " + json_string(band.summary[k].first) +
                ": " + json_figures(band.summary[k].second);
    }
    const RunSummary& central = band.central.summary;
    json += "\n  },\n  \"central\": {\"peak_infectious\": " +
            figure_text(central.peak_infectious, true) +
            ", \"peak_day\": " + figure_text(central.peak_day, true) +
            ", \"attack_rate\": " + figure_text(attack_rate(central), true) +
            ", \"days_under_reduction\": " + figure_text(days_under_reduction(central), true) +
            "},\n  \"compartment\": \"" + quantity_letter(c) + "\",\n  \"lines\": [";
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        const BandFigures& figures = c == QUANTITY_RT ? band.lines[j].rt : band.lines[j].compartments[c];
        json += std::string(j > 0 ? "," : "") + "\n    {\"t\": " + figure_text(band.lines[j].t, true);
        if (planner.dated) {
            json += ", \"date\": \"" + date_of_day(planner, band.lines[j].t) + "\"";
        }
        for (int k = 0; k < BAND_FIGURES; ++k) {
            json += std::string(", \"") + BAND_FIGURE_NAMES[k] +
                    "\": " + figure_text(figures[static_cast<std::size_t>(k)], true);
        }
        // Lines beyond the central run's own lines show NaN for the central value.
        const double central_value = j >= band.central.lines.size() ? NAN
                                     : c == QUANTITY_RT             ? central_rt[j]
                                                                    : state_value(band.central.lines[j], c);
        json += ", \"central\": " + figure_text(central_value, true) + "}";
    }
    return json + "\n  ]\n}\n";
}

// One row per summary figure, with the central run's value in the last column.
std::string band_table(const Band& band)
{
    char line[256];
    std::snprintf(line, sizeof line, "Band of %llu runs (%s): ", band.members,
                  band.request.design == BandDesign::grid ? "grid" : "Sobol points");
    std::string table = line + band_ranges_text(band.request) + "\n";
    std::snprintf(line, sizeof line, "%-22s %10s %10s %10s %10s %10s %10s %10s %10s\n", "figure",
                  "min", "P5", "P25", "median", "P75", "P95", "max", "central");
    table += line;
    const RunSummary& c = band.central.summary;
    const double central[5] = {c.peak_infectious, c.peak_day, attack_rate(c),
                               days_under_reduction(c), rt_below_one_day(band.central)};
    for (std::size_t k = 0; k < band.summary.size(); ++k) {
        const BandFigures& f = band.summary[k].second;
        std::snprintf(line, sizeof line, "%-22s", band.summary[k].first.c_str());
        table += line;
        for (const double figure : f) {
            table += " " + table_number(figure, 10, 6, "", 'g');
        }
        // central has five entries, and the k < 5 test gives NaN for any later row.
        table += " " + table_number(k < 5 ? central[k] : NAN, 10, 6, "", 'g') + "\n";
    }
    if (band.members_not_finite > 0) {
        std::snprintf(line, sizeof line,
                      "not finite: %llu of the %llu runs left the range of numbers (an overflow to\n"
                      "infinity or an undefined value); the figures count them as they are\n",
                      band.members_not_finite, band.members);
        table += line;
    }
    return table;
}

// Collects one quantity's figures per line with the central run's series, clamped as in band_json.
// The axes come from the central run's settings.
BandPicture band_picture(const Band& band, int compartment)
{
    BandPicture picture;
    picture.compartment = std::max(0, std::min(band.request.with_rt ? QUANTITY_RT : 3, compartment));
    picture.planner = band.central.planner;
    for (const BandLine& line : band.lines) {
        picture.lines.push_back(picture.compartment == QUANTITY_RT ? line.rt
                                                                   : line.compartments[picture.compartment]);
    }
    if (picture.compartment == QUANTITY_RT) {
        picture.central = rt_of_lines(band.central);
    } else {
        for (const SeirState& state : band.central.lines) {
            picture.central.push_back(state_value(state, picture.compartment));
        }
    }
    picture.time_step = band.time_step;
    picture.ranges = band_ranges_text(band.request);
    picture.members = band.members;
    picture.axis_given = false;
    // rfind at position 0 tests for a prefix: any base text whose key starts with "axis." marks
    // the axes as given.
    for (const auto& given : band.request.base.texts) {
        picture.axis_given = picture.axis_given || given.first.rfind("axis.", 0) == 0;
    }
    const SimulationSettingsRecord& s = band.central.settings;
    picture.x_min = s.x_min;
    picture.x_max = s.x_max;
    picture.y_min = s.y_min;
    picture.y_max = s.y_max;
    return picture;
}
