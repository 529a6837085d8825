// The reduction in force for a step, as a pure function of the rules it
// reads (the one-time windows, the intermittent reduction and its
// thresholds) and the base transmission rate: the run decides its steps by
// it, and so does each member of a band from rules of its own.
#pragma once

#include "engine/simulation_settings.h"

// on_flag values besides the window numbers 1 to 3.
constexpr int ON_FLAG_NONE = 0;
constexpr int ON_FLAG_INTERMITTENT = 9;

// Rules: anything with one_time_windows[3], intermittent_reduction,
// on_threshold and off_threshold (SimulationSettingsRecord among them).
// Returns the new on_flag and sets rate.
template <typename Rules>
int decide_for(const Rules& s, double base_rate, InterventionMode mode, double t, double I,
               int on_flag, double& rate)
{
    // Always from the base rate, so reductions never compound.
    const auto reduced = [&](double reduction) { return (1.0 - reduction) * base_rate; };
    if (mode == MODE_ONE_TIME) {
        for (int k = 0; k < ONE_TIME_WINDOW_COUNT; ++k) {
            const OneTimeWindow& window = s.one_time_windows[k];
            if (window.start > t) {
                continue;
            }
            if (t >= window.stop) {
                continue;
            }
            rate = reduced(window.reduction);
            return k + 1;
        }
        rate = base_rate;
        return ON_FLAG_NONE;
    }
    if (mode == MODE_INTERMITTENT) {
        // A switch with hysteresis: on at or above on_threshold, off again at
        // or below off_threshold. The step that switches it already runs in
        // its new state.
        if (on_flag == ON_FLAG_NONE && I >= s.on_threshold) {
            on_flag = ON_FLAG_INTERMITTENT;
        } else if (on_flag == ON_FLAG_INTERMITTENT && !(I > s.off_threshold)) {
            on_flag = ON_FLAG_NONE;
        }
        rate = on_flag == ON_FLAG_INTERMITTENT ? reduced(s.intermittent_reduction) : base_rate;
        return on_flag;
    }
    rate = base_rate;
    return ON_FLAG_NONE;
}

// The rules of one member of a band, as the settings hold them.
struct InterventionRules {
    OneTimeWindow one_time_windows[ONE_TIME_WINDOW_COUNT];
    double intermittent_reduction;
    double on_threshold;
    double off_threshold;
};

inline InterventionRules rules_of(const SimulationSettingsRecord& s)
{
    return InterventionRules{{s.one_time_windows[0], s.one_time_windows[1], s.one_time_windows[2]},
                             s.intermittent_reduction,
                             s.on_threshold,
                             s.off_threshold};
}
