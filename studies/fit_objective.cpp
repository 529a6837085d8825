/*
 * Gives the fit its measure by running the model at a point of the unit cube. The constructor
 * applies the base scenario once, only to learn the data line of the last observation and whether
 * care is on, then puts the settings back. Each sse call writes the fitted values into a copy of
 * the base scenario as texts, applies it and runs only up to that line. It keeps the states and
 * care lines in reused buffers, then sums the squared log differences against the observations.
 */
#include "studies/fit_objective.h"

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "engine/simulation_run.h"
#include "studies/portable_log.h"

FitObjective::FitObjective(const FitRequest& request) : request_(request)
{
    // Saved first so that the dialogs are put back as they were on both paths, including when
    // apply_scenario throws.
    const ScenarioSettings saved = current_settings();
    try {
        apply_scenario(request.base);
    } catch (...) {
        restore_settings(saved);
        throw;
    }
    last_line_ = static_cast<int>(request.observed.rows.back().day / SimulationSettings.time_step);
    // Read while the base scenario is still applied; restore_settings below brings back the
    // earlier care setting.
    const bool care = CareSettings.enabled;
    restore_settings(saved);
    if (is_of_care(request.observed.kind) && !care) {
        throw ScenarioError(std::string("observations of ") + observed_kind_name(request.observed.kind) +
                            " are compared with the care outputs: give the scenario its care "
                            "settings (--care or a [care] table)");
    }
}

double FitObjective::value_of(std::size_t j, double u) const
{
    const FitParameter& p = request_.parameters[j];
    // At u of 1 or more the high bound is returned as stored, with no rounding from low + (high -
    // low) * 1. For bounds 0.1 to 20, u = 0.5 gives 10.05.
    return u >= 1.0 ? p.high : p.low + (p.high - p.low) * u;
}

Scenario FitObjective::scenario_at(const std::vector<double>& u) const
{
    Scenario scenario = request_.base;
    for (std::size_t j = 0; j < dims(); ++j) {
        // Each value goes in as its shortest text with the origin "--fit key", so it is parsed and
        // checked like a typed setting.
        scenario.texts[request_.parameters[j].key] =
            ScenarioText{shortest_text(value_of(j, u[j])), "--fit " + request_.parameters[j].key};
    }
    return scenario;
}

double FitObjective::sse(const std::vector<double>& u)
{
    // Counted before anything can refuse, so refused points count as runs too.
    ++runs_;
    try {
        apply_scenario(scenario_at(u));
    } catch (const ScenarioError&) {
        return FIT_REFUSED;
    }
    RunProgress progress;
    if (!start_run(progress)) {
        return FIT_REFUSED;
    }
    const int mode = request_.base.mode;
    // A negative step count counts as zero, and the run stops at the last observation's line even
    // when the scenario runs longer.
    const int steps = std::min(last_line_, std::max(SimulationSettings.step_count, 0));
    const bool care = CareSettings.enabled;
    // steps + 1 entries: the state before each step, then the state after the last one.
    lines_.resize(static_cast<std::size_t>(steps) + 1);
    care_lines_.resize(care ? lines_.size() : 0);
    for (int i = 0; i < steps; ++i) {
        decide_step(mode, progress);
        lines_[static_cast<std::size_t>(i)] = values_to_state(progress.state);
        if (care) {
            care_lines_[static_cast<std::size_t>(i)] = CareLine{progress.care[0], progress.care[1],
                                                                progress.care[2], progress.care[3]};
        }
        advance_step(progress, false);
    }
    lines_[static_cast<std::size_t>(steps)] = values_to_state(progress.state);
    if (care) {
        care_lines_[static_cast<std::size_t>(steps)] =
            CareLine{progress.care[0], progress.care[1], progress.care[2], progress.care[3]};
    }
    const double h = SimulationSettings.time_step;
    double sum = 0.0;
    for (const Observation& o : request_.observed.rows) {
        const double model = model_value(lines_, care_lines_, h, request_.observed.kind, o.day);
        // A negative model value counts as zero before the log. A day that model_value cannot
        // place gives NaN, which makes the sum NaN.
        const double d = portable_log1p(o.value) - portable_log1p(std::max(model, 0.0));
        sum += d * d;
    }
    // NaN, infinite or huge sums all become FIT_REFUSED, so the optimisers always get a finite
    // value.
    return std::isfinite(sum) && sum < FIT_REFUSED ? sum : FIT_REFUSED;
}
