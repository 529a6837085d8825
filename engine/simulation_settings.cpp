#include "engine/simulation_settings.h"

SimulationSettingsRecord SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
ModelRatesRecord ModelRates = {0.0, 0.0, 0.0, 0.0};
SeirState ResultTable[MAX_STEP_COUNT] = {};
