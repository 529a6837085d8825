#include "studies/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <dlib/optimization/optimization_bobyqa.h>
#include <dlib/optimization/optimization_line_search.h>

#include <cstddef>  // emscripten's libc++ needs it before Boost's headers
#include <boost/random/sobol.hpp>

#include "engine/number_text.h"
#include "engine/run_summary_text.h"
#include "engine/run_summary.h"
#include "engine/simulation_run.h"
#include "scenario/settings_table.h"
#include "studies/band.h"
#include "studies/fit_objective.h"
#include "studies/portable_log.h"

namespace {

// Steps of bisection for each end of an interval, within one cell of the
// profile's grid: the end is then known to a billionth of the bounds' width.
constexpr int BISECTIONS = 24;
// Points of each profile's grid from bound to bound.
constexpr int PROFILE_POINTS = 25;
// How widely the search looks before it closes in. A smooth measure needs
// a few starts; with an intermittent intervention the measure jumps
// wherever a switch moves by a step, and has a local minimum in nearly
// every piece between jumps: many more points are screened, more of the
// best start a search, and each search ends with a compass search that
// walks along the jumps.
struct SearchEffort {
    int screen_per_setting;   // Sobol points screened per fitted setting
    std::size_t starts;       // the best of them (apart) that start a search
    bool compass;             // each search ends with a compass search
    int zoom_levels;          // screens around the fit after the first
    double zoom_halves[2];    // their half widths on the unit cube
};
constexpr SearchEffort SMOOTH_EFFORT = {48, 3, false, 0, {0.0, 0.0}};
constexpr SearchEffort JUMPING_EFFORT = {1024, 12, true, 2, {1.0 / 16, 1.0 / 128}};
// How far apart (on the unit cube, in every coordinate's largest
// difference) the screened starts lie.
constexpr double SCREEN_APART = 0.01;
// How often a better point met by a profile may restart the profiles.
constexpr int MOST_RESTARTS = 12;
// How closely the optimisers close in (on the unit cube): the fit itself,
// and the other settings at each point of a profile.
constexpr double FIT_TOLERANCE = 1e-10;
constexpr double PROFILE_TOLERANCE = 1e-8;

using Column = dlib::matrix<double, 0, 1>;

void default_bounds(const SettingRow& row, double& low, double& high)
{
    const std::string unit = row.unit;
    if (std::string(row.key) == "r0") {
        low = 0.1, high = 20.0;
    } else if (unit == "fraction") {
        low = 0.0, high = 1.0;
    } else if (unit == "days") {
        low = 0.1, high = 60.0;
    } else {
        low = 0.0, high = 1000.0;
    }
}

}  // namespace

void add_fit_parameters(FitRequest& request, const std::string& text, const std::string& origin,
                        double span)
{
    (void)span;  // every setting that can be fitted has bounds of its own
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type end = text.find(',', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const std::string::size_type equals = item.find('=');
        FitParameter parameter{item.substr(0, equals), 0.0, 0.0};
        const std::string refusal = varied_key_refusal(parameter.key);
        if (!refusal.empty()) {
            throw ScenarioError(origin + ": " + refusal);
        }
        for (const FitParameter& given : request.parameters) {
            if (given.key == parameter.key) {
                throw ScenarioError(origin + ": \"" + shown_text(parameter.key) + "\" is given twice");
            }
        }
        const SettingRow* row = find_setting(parameter.key);
        if (row->acts_in_steps != nullptr) {
            throw ScenarioError(origin + ": \"" + parameter.key + "\" cannot be fitted: " +
                                row->acts_in_steps +
                                ", so the fit's measure is flat between steps and jumps at "
                                "them, which the search cannot rank; give it in the scenario "
                                "and fit the other settings, or compare a few of its values "
                                "with sweep or compare");
        }
        if (row->care && row->optional) {
            throw ScenarioError(origin + ": \"" + parameter.key +
                                "\" cannot be fitted: beds change the figures over capacity, "
                                "not the run that the observations are compared with");
        }
        default_bounds(*row, parameter.low, parameter.high);
        if (equals != std::string::npos) {
            const std::string bounds = item.substr(equals + 1);
            const std::string::size_type colon = bounds.find(':');
            if (colon == std::string::npos ||
                !read_finite(bounds.substr(0, colon), parameter.low) ||
                !read_finite(bounds.substr(colon + 1), parameter.high)) {
                throw ScenarioError(origin + ": expected KEY or KEY=LOW:HIGH, not \"" +
                                    shown_text(item) + "\"");
            }
        }
        if (!(parameter.low < parameter.high) ||
            !std::isfinite(parameter.high - parameter.low)) {
            throw ScenarioError(origin + ": the bounds of \"" + parameter.key +
                                "\" must have the low one below the high one");
        }
        if (row->intervention != MODE_NONE) {
            set_intervention(request.base, row->intervention, origin);
        }
        request.parameters.push_back(parameter);
        if (request.parameters.size() > static_cast<std::size_t>(MAX_FIT_PARAMETERS)) {
            throw ScenarioError(origin + ": at most " + std::to_string(MAX_FIT_PARAMETERS) +
                                " settings are fitted at once");
        }
    }
}

namespace {

// The least sum over the free coordinates (the others held at u), from u;
// u is left at the best point seen. Only the objective's runs are counted.
double minimise(FitObjective& objective, std::vector<double>& u, const std::vector<bool>& free,
                double tolerance)
{
    std::vector<std::size_t> index;
    for (std::size_t j = 0; j < u.size(); ++j) {
        if (free[j]) {
            index.push_back(j);
        }
    }
    std::vector<double> best_point = u;
    double least = objective.sse(u);
    const auto at = [&](const std::vector<double>& point) {
        const double value = objective.sse(point);
        if (value < least) {
            least = value;
            best_point = point;
        }
        return value;
    };
    if (index.size() == 1) {
        std::vector<double> point = u;
        double start = u[index[0]];
        try {
            dlib::find_min_single_variable(
                [&](double x) {
                    point[index[0]] = x;
                    return at(point);
                },
                start, 0.0, 1.0, tolerance, 400, std::max(tolerance * 1e3, 1e-4));
        } catch (const dlib::optimize_single_variable_failure&) {
            // The best point seen stands.
        }
    } else if (index.size() >= 2) {
        const long n = static_cast<long>(index.size());
        Column x(n), lower(n), upper(n);
        for (long k = 0; k < n; ++k) {
            x(k) = std::min(std::max(u[index[static_cast<std::size_t>(k)]], 0.0), 1.0);
            lower(k) = 0.0;
            upper(k) = 1.0;
        }
        std::vector<double> point = u;
        try {
            dlib::find_min_bobyqa(
                [&](const Column& v) {
                    for (long k = 0; k < n; ++k) {
                        point[index[static_cast<std::size_t>(k)]] = v(k);
                    }
                    return at(point);
                },
                x, 2 * n + 1, lower, upper, 0.1, tolerance, 4000);
        } catch (const dlib::bobyqa_failure&) {
            // The best point seen stands.
        }
    }
    u = best_point;
    return least;
}

// Steps along each coordinate from u while any is better, halving the step
// when none is: slower than BOBYQA on a smooth measure, but it walks along
// the jumps where a switch of an intermittent intervention moves by a
// step, which stop a search that models the measure as smooth. u is left at
// the best point; least is its sum.
double compass_polish(FitObjective& objective, std::vector<double>& u, double least)
{
    for (double step = 1.0 / 32; step > 1e-9; step *= 0.5) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (std::size_t j = 0; j < u.size(); ++j) {
                for (const double sign : {-1.0, 1.0}) {
                    std::vector<double> next = u;
                    next[j] = std::min(1.0, std::max(0.0, u[j] + sign * step));
                    if (next[j] == u[j]) {
                        continue;
                    }
                    const double value = objective.sse(next);
                    if (value < least) {
                        least = value;
                        u = next;
                        moved = true;
                    }
                }
            }
        }
    }
    return least;
}

// The parameters in the table's order, so that the order they are given in
// changes nothing; order[k] is where the k-th given one went.
FitRequest in_table_order(const FitRequest& request, std::vector<std::size_t>& order)
{
    const auto row_index = [](const std::string& key) {
        return static_cast<std::size_t>(find_setting(key) - setting_rows().data());
    };
    std::vector<std::size_t> sorted(request.parameters.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        sorted[k] = k;
    }
    std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return row_index(request.parameters[a].key) < row_index(request.parameters[b].key);
    });
    FitRequest ordered = request;
    order.assign(sorted.size(), 0);
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        ordered.parameters[k] = request.parameters[sorted[k]];
        order[sorted[k]] = k;
    }
    return ordered;
}

}  // namespace

struct FitRun::State {
    explicit State(const FitRequest& given) : request(given), objective(in_table_order(given, order)) {}

    FitRequest request;               // as given
    std::vector<std::size_t> order;   // given parameter k is objective's order[k]
    FitObjective objective;           // the parameters in the table's order
    std::size_t dims = 0;
    SearchEffort effort = SMOOTH_EFFORT;

    enum class Phase { screen, starts, profiles, done };
    Phase phase = Phase::screen;
    std::vector<std::vector<double>> starts;  // in the unit cube
    std::size_t next_start = 0;
    int zoom = 0;  // screens done
    std::vector<double> best_u;
    double best = FIT_REFUSED;
    int restarts = 0;
    int steps_done = 0;

    // The walk of one profile: setting j from the fit towards one bound
    // over the grid's points, then a bisection of the end.
    struct Walk {
        std::size_t j = 0;
        bool upper = false;
        std::vector<double> grid;             // the values still to visit
        std::vector<double> previous;         // the optimum at the last point
        double inside_u = 0.0;                // the farthest point of the fit's piece
        std::vector<double> inside_point;
        bool outside_seen = false;
        double outside_u = 0.0;               // the nearest point beyond the piece
        bool split = false;
        int bisections = 0;
    };
    Walk walk;
    std::vector<FitInterval> intervals;  // in the table's order

    double statistic(double sse_v) const
    {
        const double n = static_cast<double>(objective.request().observed.rows.size());
        return best > 0 ? n * portable_log(sse_v / best) : (sse_v <= 0 ? 0.0 : INFINITY);
    }

    bool within(double sse_v) const
    {
        return statistic(sse_v) <= PROFILE_THRESHOLD;
    }

    // The least sum with setting j held at v: the others fitted again from
    // the previous point of the walk (which is close), and, when that
    // leaves v beyond the threshold, from the fit as well, so that a
    // local minimum never puts a point outside. point is left at the
    // optimum.
    double profile(std::size_t j, double v, std::vector<double>& point)
    {
        std::vector<bool> free(dims, true);
        free[j] = false;
        point[j] = v;
        double least = minimise(objective, point, free, PROFILE_TOLERANCE);
        if (!within(least) && dims > 1) {
            std::vector<double> again = best_u;
            again[j] = v;
            const double other = minimise(objective, again, free, PROFILE_TOLERANCE);
            if (other < least) {
                least = other;
                point = again;
            }
        }
        return least;
    }

    // A profile point better than the fit: it becomes the fit (fitted
    // again from there), and the profiles start again. True when so.
    bool adopt_if_better(double least, const std::vector<double>& point)
    {
        if (!(least < best) || restarts >= MOST_RESTARTS) {
            return false;
        }
        ++restarts;
        best_u = point;
        best = minimise(objective, best_u, std::vector<bool>(dims, true), FIT_TOLERANCE);
        if (effort.compass) {
            best = compass_polish(objective, best_u, best);
        }
        start_profiles();
        return true;
    }

    void start_profiles()
    {
        intervals.assign(dims, FitInterval{});
        phase = Phase::profiles;
        start_walk(0, false);
    }

    void start_walk(std::size_t j, bool upper)
    {
        walk = Walk{};
        walk.j = j;
        walk.upper = upper;
        walk.previous = best_u;
        walk.inside_u = best_u[j];
        walk.inside_point = best_u;
        // The grid's points beyond the fit, nearest first.
        for (int k = 0; k < PROFILE_POINTS; ++k) {
            const double g = upper ? static_cast<double>(k) / (PROFILE_POINTS - 1)
                                   : static_cast<double>(PROFILE_POINTS - 1 - k) / (PROFILE_POINTS - 1);
            if (upper ? g > best_u[j] : g < best_u[j]) {
                walk.grid.push_back(g);
            }
        }
        std::reverse(walk.grid.begin(), walk.grid.end());  // taken from the back
    }

    // One point of the walk, or one step of the bisection of its end.
    void walk_step()
    {
        Walk& w = walk;
        if (!w.grid.empty()) {
            const double v = w.grid.back();
            w.grid.pop_back();
            std::vector<double> point = w.previous;
            const double least = profile(w.j, v, point);
            if (adopt_if_better(least, point)) {
                return;
            }
            w.previous = point;
            if (within(least)) {
                if (w.outside_seen) {
                    w.split = true;
                } else {
                    w.inside_u = v;
                    w.inside_point = point;
                }
            } else if (!w.outside_seen) {
                w.outside_seen = true;
                w.outside_u = v;
            }
            if (!w.grid.empty() || w.outside_seen) {
                return;
            }
        } else if (w.outside_seen && w.bisections < BISECTIONS) {
            ++w.bisections;
            const double middle = w.inside_u + (w.outside_u - w.inside_u) * 0.5;
            std::vector<double> point = w.inside_point;
            const double least = profile(w.j, middle, point);
            if (adopt_if_better(least, point)) {
                return;
            }
            if (within(least)) {
                w.inside_u = middle;
                w.inside_point = point;
            } else {
                w.outside_u = middle;
            }
            if (w.bisections < BISECTIONS) {
                return;
            }
        }
        finish_walk();
    }

    void finish_walk()
    {
        const Walk& w = walk;
        FitInterval& interval = intervals[w.j];
        (w.upper ? interval.high : interval.low) = objective.value_of(w.j, w.inside_u);
        (w.upper ? interval.high_at_bound : interval.low_at_bound) = !w.outside_seen;
        interval.split = interval.split || w.split;
        if (!w.upper) {
            start_walk(w.j, true);
        } else if (w.j + 1 < dims) {
            start_walk(w.j + 1, false);
        } else {
            phase = Phase::done;
        }
    }

    // Sobol points over a box of the cube (the whole cube first, then boxes
    // around the fit that shrink), the best of them starting searches: a
    // basin the grid misses is then seen.
    void screen()
    {
        const double half = zoom == 0 ? 0.5 : effort.zoom_halves[zoom - 1];
        boost::random::sobol sequence(dims);
        std::vector<std::pair<double, std::vector<double>>> screened;
        const int count = effort.screen_per_setting * static_cast<int>(dims);
        for (int k = 0; k < count; ++k) {
            std::vector<double> u(dims);
            for (std::size_t j = 0; j < dims; ++j) {
                const double centre = zoom == 0 ? 0.5 : best_u[j];
                const double x = centre + half * (2.0 * (static_cast<double>(sequence()) * 0x1p-64) - 1.0);
                u[j] = std::min(1.0, std::max(0.0, x));
            }
            screened.emplace_back(objective.sse(u), u);
        }
        std::stable_sort(screened.begin(), screened.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The best points, each apart from those taken before it, so that
        // the starts are in different basins.
        std::vector<std::vector<double>> taken;
        for (const auto& [value, u] : screened) {
            if (taken.size() >= effort.starts || !(value < FIT_REFUSED)) {
                break;
            }
            bool apart = true;
            for (const std::vector<double>& other : taken) {
                double far = 0.0;
                for (std::size_t j = 0; j < dims; ++j) {
                    far = std::max(far, std::fabs(u[j] - other[j]));
                }
                apart = apart && far >= SCREEN_APART * half * 2.0;
            }
            if (apart) {
                taken.push_back(u);
                starts.push_back(u);
            }
        }
        ++zoom;
        phase = Phase::starts;
    }

    void search_from_next_start()
    {
        if (next_start < starts.size()) {
            std::vector<double> u = starts[next_start++];
            double least = minimise(objective, u, std::vector<bool>(dims, true), FIT_TOLERANCE);
            if (effort.compass) {
                least = compass_polish(objective, u, least);
            }
            // Ties go to the earlier start, so the result never depends on
            // more than the order of the starts.
            if (least < best) {
                best = least;
                best_u = u;
            }
            return;
        }
        if (!(best < FIT_REFUSED)) {
            throw ScenarioError(
                "no values within the bounds give a run that stays in the range of numbers, so "
                "there is nothing to fit: narrow the bounds of " + keys_text());
        }
        if (zoom <= effort.zoom_levels) {
            phase = Phase::screen;
            return;
        }
        start_profiles();
    }

    std::string keys_text() const
    {
        std::string keys;
        for (const FitParameter& p : objective.request().parameters) {
            keys += (keys.empty() ? "" : ", ") + p.key;
        }
        return keys;
    }
};

bool measure_jumps(const FitRequest& request)
{
    return request.base.mode == MODE_INTERMITTENT;
}

FitRun::FitRun(const FitRequest& request)
{
    const std::size_t dims = request.parameters.size();
    if (dims == 0) {
        throw ScenarioError("a fit needs at least one setting to fit (--fit KEYS)");
    }
    if (request.observed.rows.empty()) {
        throw ScenarioError("a fit needs observations");
    }
    const ScenarioSettings saved = current_settings();
    state_ = std::make_unique<State>(request);
    State& s = *state_;
    s.dims = dims;
    s.effort = measure_jumps(request) ? JUMPING_EFFORT : SMOOTH_EFFORT;
    try {
        // Every bound must be accepted on its own.
        for (std::size_t j = 0; j < s.dims; ++j) {
            for (const double u : {0.0, 1.0}) {
                std::vector<double> point(s.dims, 0.5);
                point[j] = u;
                apply_scenario(s.objective.scenario_at(point));
            }
        }
    } catch (...) {
        restore_settings(saved);
        throw;
    }
    restore_settings(saved);
    // Starts: a grid over the cube, finer for fewer settings, then the
    // screen's best.
    const int per = s.dims == 1 ? 5 : s.dims == 2 ? 3 : 2;
    std::size_t count = 1;
    for (std::size_t j = 0; j < s.dims; ++j) {
        count *= static_cast<std::size_t>(per);
    }
    for (std::size_t k = 0; k < count; ++k) {
        std::vector<double> u(s.dims);
        std::size_t rest = k;
        for (std::size_t j = 0; j < s.dims; ++j) {
            u[j] = (static_cast<double>(rest % per) + 0.5) / per;
            rest /= per;
        }
        s.starts.push_back(u);
    }
}

FitRun::~FitRun() = default;

int FitRun::steps() const
{
    const State& s = *state_;
    // The screen, the starts, and each profile's grid with its bisections.
    const int profiles = static_cast<int>(s.dims) * (PROFILE_POINTS + 2 * BISECTIONS);
    return std::max(s.steps_done + 1,
                    (1 + s.effort.zoom_levels) * (1 + static_cast<int>(s.effort.starts)) +
                        static_cast<int>(s.starts.size()) + profiles);
}

int FitRun::steps_done() const
{
    return state_->steps_done;
}

bool FitRun::advance()
{
    State& s = *state_;
    if (s.phase == State::Phase::done) {
        return true;
    }
    const ScenarioSettings saved = current_settings();
    const ModelRatesRecord saved_rates = ModelRates;
    try {
        switch (s.phase) {
        case State::Phase::screen: s.screen(); break;
        case State::Phase::starts: s.search_from_next_start(); break;
        case State::Phase::profiles: s.walk_step(); break;
        case State::Phase::done: break;
        }
    } catch (...) {
        restore_settings(saved);
        ModelRates = saved_rates;
        throw;
    }
    ++s.steps_done;
    restore_settings(saved);
    ModelRates = saved_rates;
    return s.phase == State::Phase::done;
}

FitResult FitRun::result() const
{
    const State& s = *state_;
    FitResult result;
    result.sse = s.best;
    result.rmse = std::sqrt(s.best / static_cast<double>(s.request.observed.rows.size()));
    result.runs = s.objective.runs();
    const ScenarioSettings saved = current_settings();
    result.scenario = s.objective.scenario_at(s.best_u);
    result.run = run_scenario(NamedScenario{"fitted", result.scenario});
    for (std::size_t k = 0; k < s.request.parameters.size(); ++k) {
        result.values.push_back(
            find_setting(s.request.parameters[k].key)->stored(result.run.all_settings()));
        result.intervals.push_back(s.intervals[s.order[k]]);
    }
    restore_settings(saved);
    return result;
}

FitResult run_fit(const FitRequest& request)
{
    FitRun run(request);
    while (!run.advance()) {
    }
    return run.result();
}

std::string fit_json(const FitRequest& request, const FitResult& result)
{
    std::string json = "{\n  \"observations\": " + std::to_string(request.observed.rows.size()) +
                       ",\n  \"kind\": \"" +
                       observed_kind_name(request.observed.kind) +
                       "\",\n  \"sse\": " + figure_text(result.sse, true) +
                       ",\n  \"rmse\": " + figure_text(result.rmse, true) +
                       ",\n  \"runs\": " + std::to_string(result.runs) +
                       ",\n  \"measure_jumps\": " + (measure_jumps(request) ? "true" : "false") +
                       ",\n  \"fitted\": [";
    for (std::size_t j = 0; j < request.parameters.size(); ++j) {
        const FitInterval& i = result.intervals[j];
        json += std::string(j > 0 ? "," : "") + "\n    {\"key\": " +
                json_string(request.parameters[j].key) +
                ", \"value\": " + figure_text(result.values[j], true) +
                ", \"low\": " + figure_text(i.low, true) + ", \"high\": " + figure_text(i.high, true) +
                ", \"low_at_bound\": " + (i.low_at_bound ? "true" : "false") +
                ", \"high_at_bound\": " + (i.high_at_bound ? "true" : "false") +
                ", \"split\": " + (i.split ? "true" : "false") + "}";
    }
    return json + "\n  ]\n}\n";
}

std::string fit_table(const FitRequest& request, const FitResult& result)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "Fit to %zu observations (%s): RMSE of log(1 + x) %.6g, %ld model runs\n",
                  request.observed.rows.size(),
                  observed_kind_name(request.observed.kind),
                  result.rmse, result.runs);
    std::string table = line;
    std::snprintf(line, sizeof line, "%-24s %12s %12s %12s\n", "setting", "fitted", "95% low",
                  "95% high");
    table += line;
    for (std::size_t j = 0; j < request.parameters.size(); ++j) {
        const FitInterval& i = result.intervals[j];
        std::snprintf(line, sizeof line, "%-24s %12.6g %11.6g%s %11.6g%s%s\n",
                      request.parameters[j].key.c_str(), result.values[j], i.low,
                      i.low_at_bound ? "*" : " ", i.high, i.high_at_bound ? "*" : " ",
                      i.split ? " ~" : "");
        table += line;
    }
    bool any_bound = false, any_split = false;
    for (const FitInterval& i : result.intervals) {
        any_bound = any_bound || i.low_at_bound || i.high_at_bound;
        any_split = any_split || i.split;
    }
    if (any_bound) {
        table += "* the interval reaches the search bound: the data do not set this end\n";
    }
    if (any_split) {
        table += "~ values beyond the interval fit within the threshold too: the set is not one\n"
                 "  piece, and this is the piece that holds the fit\n";
    }
    if (measure_jumps(request)) {
        table += "With an intermittent intervention the measure jumps wherever a switch moves by\n"
                 "a step, so it has many local minima: this is the best fit of a wide search, and\n"
                 "values close to it may fit a little better.\n";
    }
    return table;
}
