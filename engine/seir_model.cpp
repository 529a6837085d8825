#include "engine/seir_model.h"

#include <cstdio>

#include "engine/simulation_settings.h"

// Stage s is evaluated at tt += time_fraction * h, weighted by weight in the
// result, and its derivative moves the starting state by stage_fraction * h
// to form the input of stage s + 1.
const double rk4_time_fractions[4] = {0.0, 0.5, 0.0, 0.5};
const double rk4_weights[4] = {0.1666666666666667, 0.3333333333333333,
                               0.3333333333333333, 0.1666666666666667};
const double rk4_stage_fractions[4] = {0.5, 0.5, 1.0, 0.0};

void seir_derivatives(const double* y, double /*t*/, double* dydt, int /*m*/)
{
    const double beta = ModelRates.transmission_rate;
    const double gamma = ModelRates.recovery_rate;
    const double sigma = ModelRates.progression_rate;
    const double S = y[0];
    const double E = y[1];
    const double I = y[2];

    // The grouping is deliberate: results must match bit for bit on
    // every build, so each product is formed in a fixed order.
    dydt[0] = ((-beta) * S) * I;
    dydt[1] = ((beta * S) * I) - (sigma * E);
    dydt[2] = (sigma * E) - (gamma * I);
    dydt[3] = gamma * I;
}

double rk4_time_after_step(double t, double h)
{
    for (int s = 0; s < 4; ++s) {
        t = rk4_stage_time(s, h, t);
    }
    return t;
}

void rk4_step(double& t, double* y, double h, int m, DerivativeFunction f)
{
    if (m > MAX_EQUATIONS) {
        std::printf("m exceed %d !\n", MAX_EQUATIONS);
        return;
    }
    double tt = t;
    double y0[MAX_EQUATIONS];
    double ys[MAX_EQUATIONS];
    double k[MAX_EQUATIONS];
    for (int i = 0; i < m; ++i) {
        y0[i] = y[i];
        ys[i] = y[i];
    }
    for (int s = 0; s < 4; ++s) {
        tt = rk4_stage_time(s, h, tt);
        f(ys, tt, k, m);
        for (int i = 0; i < m; ++i) {
            y[i] = ((rk4_weights[s] * h) * k[i]) + y[i];
            ys[i] = ((rk4_stage_fractions[s] * h) * k[i]) + y0[i];
        }
    }
    t = tt;
}
