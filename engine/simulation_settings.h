// The process-wide records of the simulation: every setting of the model,
// the interventions, the run and the chart scale; the rates the model reads;
// and the table of the last run's trajectory. They are plain globals, read
// and written directly by whoever needs them, on the one UI thread.
#pragma once

#include <cmath>

constexpr int MAX_STEP_COUNT = 40000;  // rows of ResultTable, cap of step_count
constexpr int MAX_EQUATIONS = 4;       // most equations rk4_step accepts

// One state of the model in persons per 100K, always in this order.
struct SeirState {
    double S;
    double E;
    double I;
    double R;
};

// A reduction of transmission in force while start <= t < stop.
struct OneTimeWindow {
    double reduction;
    double start;
    double stop;
};

using InterventionMode = int;
constexpr InterventionMode MODE_NOT_RUN = -1;
constexpr InterventionMode MODE_NONE = 0;
constexpr InterventionMode MODE_ONE_TIME = 1;
constexpr InterventionMode MODE_INTERMITTENT = 2;

constexpr int ONE_TIME_WINDOW_COUNT = 3;
constexpr double MODEL_POPULATION = 100000.0;

struct SimulationSettingsRecord {
    int equation_count;
    int step_count;
    int intervention_mode;
    double r0;
    double latent_period;      // days
    double infectious_period;  // days
    OneTimeWindow one_time_windows[ONE_TIME_WINDOW_COUNT];
    double intermittent_reduction;
    double on_threshold;   // I at or above which the reduction switches on
    double off_threshold;  // I at or below which it switches off
    double time_step;      // days
    SeirState initial_state;
    const char* compartment_names[MAX_EQUATIONS];
    int chart_width;   // logical units
    int chart_height;  // logical units
    double x_min;
    double x_max;
    double y_min;
    double y_max;
};

struct ModelRatesRecord {
    double base_transmission_rate;
    double transmission_rate;
    double recovery_rate;
    double progression_rate;
};

inline constexpr SimulationSettingsRecord DEFAULT_SIMULATION_SETTINGS = {
    4,             // equation_count
    800,           // step_count: 200 days of 0.25 day
    MODE_NOT_RUN,  // intervention_mode
    2.5,           // r0
    4.6,           // latent_period
    5.0,           // infectious_period
    {{0.8, 10.0, 70.0}, {0.0, 70.0, 70.0}, {0.0, 70.0, 70.0}},
    0.8,    // intermittent_reduction
    350.0,  // on_threshold
    50.0,   // off_threshold
    0.25,   // time_step
    {99999.0, 1.0, 0.0, 0.0},
    {"Susceptible", "Exposed", "Infectious", "Recovered"},
    2000,    // chart_width
    1000,    // chart_height
    0.0,     // x_min
    200.0,   // x_max
    0.0,     // y_min
    1000.0,  // y_max
};

// A sweep of the command-line program runs scenarios on several threads at
// once, each on records of its own. The window program has one thread, and
// its build keeps them plain globals.
#ifdef _WIN32
#define PER_THREAD_RECORD
#else
#define PER_THREAD_RECORD thread_local
#endif

extern PER_THREAD_RECORD SimulationSettingsRecord SimulationSettings;
extern PER_THREAD_RECORD ModelRatesRecord ModelRates;
extern PER_THREAD_RECORD SeirState ResultTable[MAX_STEP_COUNT];

// A state as the array of values the stepper works on, and back.
inline void state_to_values(const SeirState& state, double values[MAX_EQUATIONS])
{
    values[0] = state.S;
    values[1] = state.E;
    values[2] = state.I;
    values[3] = state.R;
}

inline SeirState values_to_state(const double values[MAX_EQUATIONS])
{
    return SeirState{values[0], values[1], values[2], values[3]};
}

// A period (days) the model can turn into a rate: finite, and with a finite
// reciprocal, so zero and subnormal periods are out.
inline bool usable_period(double days)
{
    // Zero is tested apart, so that no division by zero is ever made.
    return std::isfinite(days) && days != 0.0 && std::isfinite(1.0 / days);
}

// Value k of a state, in the order S, E, I, R.
inline double state_value(const SeirState& state, int k)
{
    switch (k) {
    case 0: return state.S;
    case 1: return state.E;
    case 2: return state.I;
    default: return state.R;
    }
}
