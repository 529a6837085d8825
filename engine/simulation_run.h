// One complete calculation: rates from the settings, the trajectory over
// step_count steps into ResultTable, and every step into "temp.dat".
#pragma once

#include "engine/simulation_settings.h"

constexpr int RUN_OK = 0;
constexpr int RUN_DATA_FILE_FAILED = 1;  // trajectory computed, file not (fully) written
constexpr int RUN_REFUSED = 2;  // unusable period or step_count above MAX_STEP_COUNT: nothing done

// on_flag values besides the window numbers 1 to 3.
constexpr int ON_FLAG_NONE = 0;
constexpr int ON_FLAG_INTERMITTENT = 9;

// mode is MODE_NONE, MODE_ONE_TIME or MODE_INTERMITTENT.
int run_simulation(InterventionMode mode);

// The reduction in force for a step that starts at t with infectious count
// I: sets ModelRates.transmission_rate and returns the new on_flag (0 none,
// 1 to 3 a one-time window, 9 the intermittent reduction).
int decide_transmission(InterventionMode mode, double t, double I, int on_flag);
