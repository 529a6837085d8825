// Hospital care as outcome states that ride on the SEIR run: of the flow
// into I, f = sigma E, a fraction h waits for a bed (mean delay d), then is
// admitted to a ward bed or, a fraction c of admissions, to intensive care,
// each left after a mean stay (exponential delays throughout):
//   W' = h f - W / d
//   H' = (1 - c) W / d - H / Lh
//   C' = c W / d - C / Lc
//   A' = W / d            (cumulative admissions)
// They are integrated in the same RK4 step as S, E, I and R (one augmented
// system), and nothing reads them back: the SEIR part of every step is bit
// for bit what it is without them.
#pragma once

#include <array>

#include "engine/outcome_settings.h"

constexpr int CARE_STATES = 4;  // W, H, C, A, per 100K
enum CareState { CARE_WAITING, CARE_WARD, CARE_ICU, CARE_ADMITTED };
using CareLine = std::array<double, CARE_STATES>;

// The rates the care states read, derived from CareSettings when a run
// starts (as ModelRates from SimulationSettings).
struct CareRatesRecord {
    double need_bed;    // h
    double admission;   // 1 / d
    double icu_share;   // c
    double ward_leave;  // 1 / Lh
    double icu_leave;   // 1 / Lc
};

extern PER_THREAD_RECORD CareRatesRecord CareRates;

// Sets CareRates from CareSettings.
void start_care_rates();

// The care states' derivatives at SEIR values y and care values care.
void care_derivatives(const double* y, const double* care, double* dcare);

// One RK4 step of the augmented system: S, E, I and R exactly as rk4_step
// with seir_derivatives advances them, the care states beside them.
void rk4_step_with_care(double& t, double* y, double* care, double h);
