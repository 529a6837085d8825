/*
 * Holds this thread's planner and care records, starting from their defaults, and copies all three
 * settings records out as one ScenarioSettings and back in.
 */
#include "engine/outcome_settings.h"

PER_THREAD_RECORD PlannerSettingsRecord PlannerSettings = DEFAULT_PLANNER_SETTINGS;
PER_THREAD_RECORD CareSettingsRecord CareSettings = DEFAULT_CARE_SETTINGS;

ScenarioSettings current_settings()
{
    return ScenarioSettings{SimulationSettings, PlannerSettings, CareSettings};
}

void restore_settings(const ScenarioSettings& settings)
{
    SimulationSettings = settings.simulation;
    PlannerSettings = settings.planner;
    CareSettings = settings.care;
}
