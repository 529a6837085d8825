/*
 * Adds hospital care to the SEIR integration. start_care_rates turns CareSettings into rates and
 * must run before care_derivatives uses them. rk4_step_with_care then advances the SEIR and care
 * states together in one fourth-order step, with the care fed by progression_rate times y[1].
 */
#include "engine/care_model.h"

#include "engine/seir_model.h"

PER_THREAD_RECORD CareRatesRecord CareRates = {0.0, 0.0, 0.0, 0.0, 0.0};

void start_care_rates()
{
    const CareSettingsRecord& c = CareSettings;
    CareRates.need_bed = c.hospital_fraction;
    // A delay or stay becomes a rate as its reciprocal: a 2-day admission delay admits 0.5 of
    // those waiting per day.
    CareRates.admission = 1.0 / c.admission_delay;
    CareRates.icu_share = c.icu_fraction;
    CareRates.ward_leave = 1.0 / c.hospital_stay;
    CareRates.icu_leave = 1.0 / c.icu_stay;
}

void care_derivatives(const double* y, const double* care, double* dcare)
{
    const CareRatesRecord& r = CareRates;
    const double flow = ModelRates.progression_rate * y[1];
    const double admitted = care[CARE_WAITING] * r.admission;
    dcare[CARE_WAITING] = (r.need_bed * flow) - admitted;
    dcare[CARE_WARD] = ((1.0 - r.icu_share) * admitted) - (care[CARE_WARD] * r.ward_leave);
    dcare[CARE_ICU] = (r.icu_share * admitted) - (care[CARE_ICU] * r.icu_leave);
    // CARE_ADMITTED only accumulates admissions, a running total.
    dcare[CARE_ADMITTED] = admitted;
}

void rk4_step_with_care(double& t, double* y, double* care, double h)
{
    double tt = t;
    double y0[MAX_EQUATIONS], ys[MAX_EQUATIONS], k[MAX_EQUATIONS];
    double c0[CARE_STATES], cs[CARE_STATES], kc[CARE_STATES];
    for (int i = 0; i < MAX_EQUATIONS; ++i) {
        y0[i] = y[i];
        ys[i] = y[i];
    }
    for (int i = 0; i < CARE_STATES; ++i) {
        c0[i] = care[i];
        cs[i] = care[i];
    }
    for (int s = 0; s < 4; ++s) {
        tt = rk4_stage_time(s, h, tt);
        // The same calls and operations as rk4_step's for S, E, I and R.
        seir_derivatives(ys, tt, k, MAX_EQUATIONS);
        // Care uses the same stage state ys as the SEIR derivatives, so its flows follow each
        // stage of the step.
        care_derivatives(ys, cs, kc);
        for (int i = 0; i < MAX_EQUATIONS; ++i) {
            y[i] = ((rk4_weights[s] * h) * k[i]) + y[i];
            ys[i] = ((rk4_stage_fractions[s] * h) * k[i]) + y0[i];
        }
        for (int i = 0; i < CARE_STATES; ++i) {
            care[i] = ((rk4_weights[s] * h) * kc[i]) + care[i];
            cs[i] = ((rk4_stage_fractions[s] * h) * kc[i]) + c0[i];
        }
    }
    t = tt;
}
