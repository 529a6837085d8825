// Settings of the answers beyond the model's own: the population and the
// calendar the figures are given in, and the hospital care that rides on
// the run. The model itself still runs per 100K on day numbers; with these
// at their defaults every output is what it was without them. Plain
// records like SimulationSettings, one per thread as it is.
#pragma once

#include <cmath>

#include "engine/simulation_settings.h"

// The population the scenario is about, and the date of day 0.
struct PlannerSettingsRecord {
    double population;      // persons, a whole number from 1 to MAX_POPULATION
    bool dated;             // a start date is set
    long long start_day;    // its days since 1970-01-01
};

constexpr double DEFAULT_POPULATION = 100000.0;
constexpr double MAX_POPULATION = 1e10;
inline constexpr PlannerSettingsRecord DEFAULT_PLANNER_SETTINGS = {DEFAULT_POPULATION, false, 0};

// Beds from a day on (a change of capacity). NaN beds: not given.
struct CareCapacity {
    double from;           // days; NaN: this change is not used
    double hospital_beds;  // ward beds for the population
    double icu_beds;
};
constexpr int CARE_CAPACITY_CHANGES = 4;

// Hospital and ICU care as outcome states of the run: of the newly
// infectious a fraction waits (mean admission_delay days) for a bed, then
// stays in a ward bed or, a fraction of them, in intensive care.
struct CareSettingsRecord {
    bool enabled;
    double hospital_fraction;  // of the newly infectious, 0 to 1
    double admission_delay;    // days, > 0
    double hospital_stay;      // days in a ward bed, > 0
    double icu_fraction;       // of admissions, 0 to 1
    double icu_stay;           // days, > 0
    double hospital_beds;      // for the population from day 0; NaN: not given
    double icu_beds;
    CareCapacity changes[CARE_CAPACITY_CHANGES];
};

inline constexpr CareSettingsRecord DEFAULT_CARE_SETTINGS = {
    false, 0.02, 7.0, 8.0, 0.2, 10.0, NAN, NAN,
    {{NAN, NAN, NAN}, {NAN, NAN, NAN}, {NAN, NAN, NAN}, {NAN, NAN, NAN}},
};

extern PER_THREAD_RECORD PlannerSettingsRecord PlannerSettings;
extern PER_THREAD_RECORD CareSettingsRecord CareSettings;

// Every setting of a scenario: the model's and the answers'.
struct ScenarioSettings {
    SimulationSettingsRecord simulation;
    PlannerSettingsRecord planner;
    CareSettingsRecord care;
};

inline constexpr ScenarioSettings DEFAULT_SCENARIO_SETTINGS = {
    DEFAULT_SIMULATION_SETTINGS, DEFAULT_PLANNER_SETTINGS, DEFAULT_CARE_SETTINGS};

// The records as they are now, and back.
ScenarioSettings current_settings();
void restore_settings(const ScenarioSettings& settings);

// Persons of the population for a value per 100K.
inline double in_persons(double per_100k, const PlannerSettingsRecord& planner)
{
    return planner.population == DEFAULT_POPULATION
               ? per_100k
               : (per_100k * planner.population) / MODEL_POPULATION;
}
