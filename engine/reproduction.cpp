/*
 * Turns a line's on_flag into the reduction in force, then into R(t), its growth rate and doubling
 * days, from the settings passed in.
 */
#include "engine/reproduction.h"

#include <cmath>

#include "engine/simulation_run.h"

double reduction_in_force(const SimulationSettingsRecord& settings, int on_flag)
{
    // Flags 1 to 3 select one_time_windows[0] to [2]; any other flag besides 9 gives 0.
    if (on_flag >= 1 && on_flag <= ONE_TIME_WINDOW_COUNT) {
        return settings.one_time_windows[on_flag - 1].reduction;
    }
    return on_flag == ON_FLAG_INTERMITTENT ? settings.intermittent_reduction : 0.0;
}

double reproduction_number(const SimulationSettingsRecord& settings, double reduction, double S)
{
    return ((settings.r0 * (1.0 - reduction)) * S) / MODEL_POPULATION;
}

double growth_rate(const SimulationSettingsRecord& settings, double rt)
{
    // The rates as the run derives them.
    const double sigma = 1.0 / settings.latent_period;
    const double gamma = 1.0 / settings.infectious_period;
    const double difference = sigma - gamma;
    // With both periods at 5 days, sigma = gamma = 0.2, so at rt = 1 the discriminant is 0.16, its
    // root 0.4, and r = 0.
    const double discriminant = (difference * difference) + ((4.0 * (sigma * gamma)) * rt);
    return (std::sqrt(discriminant) - (sigma + gamma)) / 2.0;
}

double doubling_days(double r)
{
    if (!(r != 0.0) || std::isnan(r)) {
        return NAN;
    }
    return LN_2 / std::fabs(r);
}
