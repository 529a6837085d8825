// One complete calculation: rates from the settings, the trajectory over
// step_count steps into ResultTable, and every step into "temp.dat".
#pragma once

#include <cstdio>

#include "engine/care_model.h"
#include "engine/intervention_rules.h"
#include "engine/simulation_settings.h"

constexpr int RUN_OK = 0;
constexpr int RUN_DATA_FILE_FAILED = 1;  // trajectory computed, file not (fully) written
constexpr int RUN_REFUSED = 2;  // unusable period or step_count above MAX_STEP_COUNT: nothing done


// Called with every data line's values, the final line included, as the
// run writes it (or would write it, when there is no file).
using DataLineObserver = void (*)(void* context, int index, double t, int on_flag,
                                  const double state[MAX_EQUATIONS]);
// Called with every line's care states (W, H, C, A) after its data line,
// when the care outputs are asked for.
using CareLineObserver = void (*)(void* context, int index, const double care[]);

// Where a run puts its lines besides ResultTable. With neither a path nor a
// stream there is no data file.
struct RunOutput {
    const char* data_file_path;  // created or truncated
    std::FILE* data_stream;      // or an open stream, flushed and left open
    DataLineObserver observer;   // may be null
    void* observer_context;
    // Computes every step even where the state is known to stay as it is
    // (for comparing the two, in tests and benchmarks).
    bool every_step = false;
    CareLineObserver care_observer = nullptr;  // called only with care
};

// A run in progress, for a caller that advances many runs side by side (one
// record each, with SimulationSettings and ModelRates set to the run's own
// before each call). run_simulation is made of the same calls.
struct RunProgress {
    double t;
    double state[MAX_EQUATIONS];
    double care[CARE_STATES];  // W, H, C, A when CareSettings.enabled
    int on_flag;          // of the latest decided step
    bool at_rest;         // the latest step left the state as it was
    double rate_at_rest;  // the transmission rate of that step
};

// Sets ModelRates from SimulationSettings (and CareRates from CareSettings
// when care is asked for) and the state to the initial one, the care states
// empty; false (nothing done) when the settings cannot be run.
bool start_run(RunProgress& progress);

// Decides the reduction in force for the next step (progress.on_flag, the
// flag of the data line at progress.t) and sets the transmission rate.
void decide_step(InterventionMode mode, RunProgress& progress);

// Advances the state (and the care states, with care) by one step under the
// decided rate. every_step as in RunOutput.
void advance_step(RunProgress& progress, bool every_step);

// mode is MODE_NONE, MODE_ONE_TIME or MODE_INTERMITTENT. Writes
// RUN_DATA_FILE_NAME in the working directory.
int run_simulation(InterventionMode mode);
int run_simulation(InterventionMode mode, const RunOutput& output);

// The reduction in force for a step that starts at t with infectious count
// I: sets ModelRates.transmission_rate and returns the new on_flag (0 none,
// 1 to 3 a one-time window, 9 the intermittent reduction).
int decide_transmission(InterventionMode mode, double t, double I, int on_flag);

