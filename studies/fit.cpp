#include "studies/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <dlib/optimization/optimization_bobyqa.h>
#include <dlib/optimization/optimization_line_search.h>

#include "engine/number_text.h"
#include "engine/run_summary_text.h"
#include "engine/run_summary.h"
#include "engine/simulation_run.h"
#include "scenario/settings_table.h"
#include "studies/band.h"
#include "studies/portable_log.h"

namespace {

// What a candidate the dialogs refuse (or a run that leaves the numbers)
// counts: worse than any real fit, and finite, as the optimisers need.
constexpr double REFUSED = 1e30;
// Steps of bisection for each end of an interval: the end is then known to
// a ten-millionth of the bounds' width.
constexpr int BISECTIONS = 24;
// How closely the optimisers close in (on the unit cube): the fit itself,
// and the other settings at each point of a profile.
constexpr double FIT_TOLERANCE = 1e-10;
constexpr double PROFILE_TOLERANCE = 1e-7;

using Column = dlib::matrix<double, 0, 1>;

void default_bounds(const SettingRow& row, double span, double& low, double& high)
{
    const std::string unit = row.unit;
    if (std::string(row.key) == "r0") {
        low = 0.1, high = 20.0;
    } else if (unit == "fraction") {
        low = 0.0, high = 1.0;
    } else if (unit == "days") {
        low = row.intervention == MODE_ONE_TIME ? 0.0 : 0.1;
        high = row.intervention == MODE_ONE_TIME ? span : 60.0;
    } else if (row.intervention == MODE_INTERMITTENT) {
        low = 0.0, high = MODEL_POPULATION;
    } else {
        low = 0.0, high = 1000.0;
    }
}

}  // namespace

void add_fit_parameters(FitRequest& request, const std::string& text, const std::string& origin,
                        double span)
{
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
                throw ScenarioError(origin + ": \"" + parameter.key + "\" is given twice");
            }
        }
        const SettingRow* row = find_setting(parameter.key);
        default_bounds(*row, span, parameter.low, parameter.high);
        if (equals != std::string::npos) {
            const std::string bounds = item.substr(equals + 1);
            const std::string::size_type colon = bounds.find(':');
            if (colon == std::string::npos ||
                !read_finite(bounds.substr(0, colon), parameter.low) ||
                !read_finite(bounds.substr(colon + 1), parameter.high)) {
                throw ScenarioError(origin + ": expected KEY or KEY=LOW:HIGH, not \"" + item + "\"");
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

struct FitRun::State {
    FitRequest request;
    std::size_t dims = 0;
    long runs = 0;
    std::vector<std::vector<double>> starts;  // in the unit cube
    int step = 0;
    int total_steps = 0;
    std::vector<double> best_u;
    double best = REFUSED;
    std::vector<FitInterval> intervals;
    int last_line = 0;
    std::vector<SeirState> lines;

    double value_of(std::size_t j, double u) const
    {
        const FitParameter& p = request.parameters[j];
        return u >= 1.0 ? p.high : p.low + (p.high - p.low) * u;
    }

    Scenario scenario_at(const std::vector<double>& u) const
    {
        Scenario scenario = request.base;
        for (std::size_t j = 0; j < dims; ++j) {
            scenario.texts[request.parameters[j].key] =
                ScenarioText{shortest_text(value_of(j, u[j])), "--fit " + request.parameters[j].key};
        }
        return scenario;
    }

    // The sum of squares at a point of the unit cube: the run goes only as
    // far as the last observation.
    double sse(const std::vector<double>& u)
    {
        ++runs;
        try {
            apply_scenario(scenario_at(u));
        } catch (const ScenarioError&) {
            return REFUSED;
        }
        RunProgress progress;
        if (!start_run(progress)) {
            return REFUSED;
        }
        const int mode = request.base.mode;
        const int steps = std::min(last_line, std::max(SimulationSettings.step_count, 0));
        lines.resize(static_cast<std::size_t>(steps) + 1);
        for (int i = 0; i < steps; ++i) {
            decide_step(mode, progress);
            lines[static_cast<std::size_t>(i)] = values_to_state(progress.state);
            advance_step(progress, false);
        }
        lines[static_cast<std::size_t>(steps)] = values_to_state(progress.state);
        const double h = SimulationSettings.time_step;
        double sum = 0.0;
        for (const Observation& o : request.observed.rows) {
            const double model = model_value(lines, h, request.observed.kind, o.day);
            const double d = portable_log1p(o.value) - portable_log1p(std::max(model, 0.0));
            sum += d * d;
        }
        return std::isfinite(sum) ? sum : REFUSED;
    }

    // The least sum over the free coordinates (the others held at u), from
    // u; u is left at the best point seen.
    double minimise(std::vector<double>& u, const std::vector<bool>& free, double tolerance)
    {
        std::vector<std::size_t> index;
        for (std::size_t j = 0; j < dims; ++j) {
            if (free[j]) {
                index.push_back(j);
            }
        }
        std::vector<double> best_point = u;
        double least = sse(u);
        const auto at = [&](const std::vector<double>& point) {
            const double value = sse(point);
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
                // BOBYQA starts rho_begin inside the bounds at least.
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

    // The least sum with coordinate j held at v, the others fitted again
    // from where the profile's last point had them (the best fit at
    // first), which is close by.
    std::vector<double> profile_from;
    double profile(std::size_t j, double v)
    {
        std::vector<double> u = profile_from;
        u[j] = v;
        std::vector<bool> free(dims, true);
        free[j] = false;
        const double least = minimise(u, free, PROFILE_TOLERANCE);
        profile_from = u;
        return least;
    }

    void find_interval_end(std::size_t j, bool upper)
    {
        const double n = static_cast<double>(request.observed.rows.size());
        // Inside when n ln(SSE / SSE_min) <= the threshold (a perfect fit
        // has only itself inside).
        const auto within = [&](double sse_v) {
            return best > 0 ? n * portable_log(sse_v / best) <= PROFILE_THRESHOLD : sse_v <= 0;
        };
        FitInterval& interval = intervals[j];
        const double bound = upper ? 1.0 : 0.0;
        double inside = best_u[j];
        double end_u = bound;
        bool at_bound = false;
        profile_from = best_u;
        if (within(profile(j, bound))) {
            at_bound = true;
        } else {
            double outside = bound;
            profile_from = best_u;
            for (int k = 0; k < BISECTIONS; ++k) {
                const double middle = inside + (outside - inside) * 0.5;
                (within(profile(j, middle)) ? inside : outside) = middle;
            }
            end_u = inside;
        }
        (upper ? interval.high : interval.low) = value_of(j, end_u);
        (upper ? interval.high_at_bound : interval.low_at_bound) = at_bound;
    }
};

FitRun::FitRun(const FitRequest& request) : state_(new State)
{
    State& s = *state_;
    s.request = request;
    s.dims = request.parameters.size();
    if (s.dims == 0) {
        throw ScenarioError("a fit needs at least one setting to fit (--fit KEYS)");
    }
    if (request.observed.rows.empty()) {
        throw ScenarioError("a fit needs observations");
    }
    const SimulationSettingsRecord saved = SimulationSettings;
    try {
        // The base scenario and every bound must be accepted on their own.
        apply_scenario(request.base);
        s.last_line = static_cast<int>(request.observed.rows.back().day /
                                       SimulationSettings.time_step);
        for (std::size_t j = 0; j < s.dims; ++j) {
            for (const double u : {0.0, 1.0}) {
                std::vector<double> point(s.dims, 0.5);
                point[j] = u;
                apply_scenario(s.scenario_at(point));
            }
        }
    } catch (...) {
        SimulationSettings = saved;
        throw;
    }
    SimulationSettings = saved;
    // Starts: a grid over the cube, finer for fewer settings.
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
    s.intervals.resize(s.dims);
    s.total_steps = static_cast<int>(s.starts.size() + 2 * s.dims);
}

FitRun::~FitRun() = default;

int FitRun::steps() const
{
    return state_->total_steps;
}

int FitRun::steps_done() const
{
    return state_->step;
}

bool FitRun::advance()
{
    State& s = *state_;
    if (s.step >= s.total_steps) {
        return true;
    }
    const SimulationSettingsRecord saved = SimulationSettings;
    const ModelRatesRecord saved_rates = ModelRates;
    const std::size_t starts = s.starts.size();
    const std::size_t k = static_cast<std::size_t>(s.step);
    if (k < starts) {
        std::vector<double> u = s.starts[k];
        const double least = s.minimise(u, std::vector<bool>(s.dims, true), FIT_TOLERANCE);
        // Ties go to the earlier start, so the result never depends on more
        // than the order of the grid.
        if (least < s.best) {
            s.best = least;
            s.best_u = u;
        }
    } else {
        const std::size_t end = k - starts;
        if (s.best_u.empty()) {
            s.best_u = s.starts[0];
        }
        s.find_interval_end(end / 2, end % 2 == 1);
    }
    ++s.step;
    SimulationSettings = saved;
    ModelRates = saved_rates;
    return s.step >= s.total_steps;
}

FitResult FitRun::result() const
{
    const State& s = *state_;
    FitResult result;
    result.sse = s.best;
    result.rmse = std::sqrt(s.best / static_cast<double>(s.request.observed.rows.size()));
    result.runs = s.runs;
    result.intervals = s.intervals;
    const SimulationSettingsRecord saved = SimulationSettings;
    result.scenario = s.scenario_at(s.best_u);
    result.run = run_scenario(NamedScenario{"fitted", result.scenario});
    for (const FitParameter& p : s.request.parameters) {
        result.values.push_back(find_setting(p.key)->stored(result.run.settings));
    }
    SimulationSettings = saved;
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
                       (request.observed.kind == ObservedKind::prevalence ? "prevalence"
                                                                           : "incidence") +
                       "\",\n  \"sse\": " + figure_text(result.sse, true) +
                       ",\n  \"rmse\": " + figure_text(result.rmse, true) +
                       ",\n  \"runs\": " + std::to_string(result.runs) + ",\n  \"fitted\": [";
    for (std::size_t j = 0; j < request.parameters.size(); ++j) {
        const FitInterval& i = result.intervals[j];
        json += std::string(j > 0 ? "," : "") + "\n    {\"key\": " +
                json_string(request.parameters[j].key) +
                ", \"value\": " + figure_text(result.values[j], true) +
                ", \"low\": " + figure_text(i.low, true) + ", \"high\": " + figure_text(i.high, true) +
                ", \"low_at_bound\": " + (i.low_at_bound ? "true" : "false") +
                ", \"high_at_bound\": " + (i.high_at_bound ? "true" : "false") + "}";
    }
    return json + "\n  ]\n}\n";
}

std::string fit_table(const FitRequest& request, const FitResult& result)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "Fit to %zu observations (%s): RMSE of log(1 + x) %.6g, %ld model runs\n",
                  request.observed.rows.size(),
                  request.observed.kind == ObservedKind::prevalence ? "prevalence" : "incidence",
                  result.rmse, result.runs);
    std::string table = line;
    std::snprintf(line, sizeof line, "%-24s %12s %12s %12s\n", "setting", "fitted", "95% low",
                  "95% high");
    table += line;
    for (std::size_t j = 0; j < request.parameters.size(); ++j) {
        const FitInterval& i = result.intervals[j];
        std::snprintf(line, sizeof line, "%-24s %12.6g %11.6g%s %11.6g%s\n",
                      request.parameters[j].key.c_str(), result.values[j], i.low,
                      i.low_at_bound ? "*" : " ", i.high, i.high_at_bound ? "*" : " ");
        table += line;
    }
    bool any_bound = false;
    for (const FitInterval& i : result.intervals) {
        any_bound = any_bound || i.low_at_bound || i.high_at_bound;
    }
    if (any_bound) {
        table += "* the interval reaches the search bound: the data do not set this end\n";
    }
    return table;
}
