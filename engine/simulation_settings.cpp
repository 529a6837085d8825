/*
 * Defines the records: the settings start at their defaults, and the rates and the trajectory
 * start at zero.
 */
#include "engine/simulation_settings.h"

PER_THREAD_RECORD SimulationSettingsRecord SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
PER_THREAD_RECORD ModelRatesRecord ModelRates = {0.0, 0.0, 0.0, 0.0};
PER_THREAD_RECORD SeirState ResultTable[MAX_STEP_COUNT] = {};
