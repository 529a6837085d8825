// The right-hand side of the SEIR model and a table-driven classical
// fourth-order Runge-Kutta step that knows nothing of the model.
#pragma once

// Fills dydt[0..m-1] from y and t; must not keep or change y.
using DerivativeFunction = void (*)(const double* y, double t, double* dydt, int m);

extern const double rk4_time_fractions[4];
extern const double rk4_weights[4];
extern const double rk4_stage_fractions[4];

// dS, dE, dI, dR from the rates in ModelRates; t and m are not used.
void seir_derivatives(const double* y, double t, double* dydt, int m);

// The time at stage s of a step, from the time of the stage before.
inline double rk4_stage_time(int s, double h, double t)
{
    return (rk4_time_fractions[s] * h) + t;
}

// The time rk4_step leaves after a step of length h from t, computed as it
// computes it.
double rk4_time_after_step(double t, double h);

// Advances t and y[0..m-1] by one step of length h. With m above
// MAX_EQUATIONS it prints a diagnostic and leaves t and y alone.
void rk4_step(double& t, double* y, double h, int m, DerivativeFunction f);
