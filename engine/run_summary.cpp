#include "engine/run_summary.h"

#include <cmath>

RunSummary start_run_summary(double time_step)
{
    RunSummary summary{};
    summary.time_step = time_step;
    summary.finite = true;
    return summary;
}

namespace {

void count_step_flag(RunSummary& summary, int on_flag)
{
    if (on_flag != ON_FLAG_NONE) {
        ++summary.steps_reduced;
    }
    if (on_flag != summary.last_step_flag) {
        ++summary.switches;
    }
    summary.last_step_flag = on_flag;
}

}  // namespace

void add_to_run_summary(void* context, int /*index*/, double t, int on_flag,
                        const double state[MAX_EQUATIONS])
{
    RunSummary& summary = *static_cast<RunSummary*>(context);
    const bool first = summary.line_count == 0;
    if (first) {
        summary.initial_s = state[0];
    }
    // The first line starts the peaks; a later NaN never compares greater.
    if (first || state[2] > summary.peak_infectious) {
        summary.peak_infectious = state[2];
        summary.peak_day = t;
    }
    if (first || state[1] > summary.peak_exposed) {
        summary.peak_exposed = state[1];
    }
    summary.final_state = values_to_state(state);
    for (int k = 0; k < MAX_EQUATIONS; ++k) {
        summary.finite = summary.finite && std::isfinite(state[k]);
    }
    // The final line repeats the last step's flag and is no step of its
    // own, so a line's flag counts only once a later line has come.
    if (!first) {
        count_step_flag(summary, summary.latest_flag);
    }
    summary.latest_flag = on_flag;
    ++summary.line_count;
}

double attack_rate(const RunSummary& summary)
{
    return (summary.initial_s - summary.final_state.S) / MODEL_POPULATION;
}

double days_under_reduction(const RunSummary& summary)
{
    return summary.steps_reduced * summary.time_step;
}
