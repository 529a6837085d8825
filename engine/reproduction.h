// The reproduction number in force and the growth it gives, line by line:
// R(t) = R_0 (1 - reduction in force) S(t) / 100000, and the growth rate
// r(t) of the linearised E-I subsystem at that S and transmission rate, the
// larger root of r^2 + (sigma + gamma) r + sigma gamma (1 - R(t)) = 0, with
// sigma = 1 / latent period and gamma = 1 / infectious period. Only
// correctly rounded operations (sqrt among them), so every build gives the
// same bits.
#pragma once

#include "engine/simulation_settings.h"

// ln 2, correctly rounded.
constexpr double LN_2 = 0.6931471805599453;

// The reduction in force on a data line with this on_flag (0 none, 1 to 3
// a window, 9 the intermittent reduction).
double reduction_in_force(const SimulationSettingsRecord& settings, int on_flag);

// R(t) for susceptibles S under the reduction given.
double reproduction_number(const SimulationSettingsRecord& settings, double reduction, double S);

// r(t) per day for that R(t): (sqrt((sigma - gamma)^2 + 4 sigma gamma R) -
// (sigma + gamma)) / 2.
double growth_rate(const SimulationSettingsRecord& settings, double rt);

// Days for the infections to double at growth rate r (r > 0), or to halve
// (r < 0, given as a positive number); NaN for r = 0 or not a number.
double doubling_days(double r);
