/*
 * Checks the fourth-order Runge–Kutta stepper rk4_step and the SEIR right-hand side
 * seir_derivatives. One step from the default rates is checked to tolerances and to exact bits,
 * and the zero-transmission case is checked for exact stability. Further tests cover the refusal
 * of more than four equations, the time of each stage, and the convergence order on a harmonic
 * oscillator. The SEIR tests set the global ModelRates themselves before stepping.
 */
#include "engine/seir_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/simulation_settings.h"

namespace {

// Copies the double's bytes into an integer, so EXPECT_EQ compares exact bit patterns rather than
// values that merely compare equal; memcpy avoids aliasing a double as an integer.
std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void set_default_rates()
{
    // The recovery rate 0.2 is one over the 5-day infectious period and the last rate is one over
    // the 4.6-day latent period; 5e-6 equals 2.5 × 0.2 / 100000.
    ModelRates = {5e-6, 5e-6, 0.2, 1.0 / 4.6};
}

TEST(SeirStep, OneStepFromTheDefaults)
{
    set_default_rates();
    double t = 0.0;
    // Order is S, E, I, R for a population of 100000 with one exposed person.
    double y[4] = {99999.0, 1.0, 0.0, 0.0};
    rk4_step(t, y, 0.25, 4, seir_derivatives);

    EXPECT_EQ(t, 0.25);
    EXPECT_NEAR(y[0], 99998.99672, 5e-6);
    EXPECT_NEAR(y[1], 0.9503263, 5e-8);
    EXPECT_NEAR(y[2], 0.05164334, 5e-9);
    EXPECT_NEAR(y[3], 0.001313131, 5e-10);
    // The four derivatives cancel, so the total is conserved up to rounding.
    EXPECT_NEAR(y[0] + y[1] + y[2] + y[3], 100000.0, 1e-10);
    // To the last bit: the stored weights (1/6 rounded up, not 1/6) and the
    // order of the operations show in I.
    EXPECT_EQ(bits_of(y[0]), 0x40F869EFF28DBD85u);
    EXPECT_EQ(bits_of(y[1]), 0x3FEE6912C23184CAu);
    EXPECT_EQ(bits_of(y[2]), 0x3FAA70FECED6986Bu);
    EXPECT_EQ(bits_of(y[3]), 0x3F5583ABB2C8656Au);
}

TEST(SeirStep, WithoutTransmissionSusceptiblesStayExactly)
{
    ModelRates = {0.0, 0.0, 0.2, 0.5};
    double t = 3.0;
    double y[4] = {5000.0, 300.0, 200.0, 100.0};
    rk4_step(t, y, 0.25, 4, seir_derivatives);
    EXPECT_EQ(y[0], 5000.0);
    EXPECT_LT(y[1], 300.0);  // E only drains into I
    EXPECT_GT(y[3], 100.0);  // R only fills from I
}

TEST(Rk4Step, TooManyEquationsPrintsTheLimitAndChangesNothing)
{
    double t = 1.5;
    double y[5] = {1, 2, 3, 4, 5};
    // The refusal message goes to stdout, so it is captured to be compared.
    testing::internal::CaptureStdout();
    rk4_step(t, y, 0.25, 5, seir_derivatives);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "m exceed 4 !\n");
    EXPECT_EQ(t, 1.5);
    EXPECT_EQ(std::vector<double>(y, y + 5), (std::vector<double>{1, 2, 3, 4, 5}));
}

// Global because the derivative callback is a plain function pointer with no user-data argument,
// so the record can only reach the test through a global.
std::vector<double> seen_stage_times;

// Zero derivatives keep y still, so only the stage times are recorded.
void record_stage_time(const double* /*y*/, double t, double* dydt, int m)
{
    seen_stage_times.push_back(t);
    for (int i = 0; i < m; ++i) {
        dydt[i] = 0.0;
    }
}

TEST(Rk4Step, StagesAreEvaluatedAtStartMiddleMiddleEnd)
{
    seen_stage_times.clear();
    double t = 10.0;
    double y[1] = {0.0};
    rk4_step(t, y, 0.25, 1, record_stage_time);
    // With h = 0.25 the middle stages fall at 10 + 0.125, and the last at the step's end.
    EXPECT_EQ(seen_stage_times, (std::vector<double>{10.0, 10.125, 10.125, 10.25}));
    EXPECT_EQ(t, 10.25);
}

// y0' = y1, y1' = -y0: the solution from (1, 0) is (cos t, -sin t).
void harmonic(const double* y, double /*t*/, double* dydt, int /*m*/)
{
    dydt[0] = y[1];
    dydt[1] = -y[0];
}

// lround rather than truncation, so a quotient a hair below a whole number still gives the full
// count, e.g. 2.0 / 0.1 gives 20 steps.
double harmonic_error(double h, double span)
{
    double t = 0.0;
    double y[2] = {1.0, 0.0};
    const int steps = static_cast<int>(std::lround(span / h));
    for (int i = 0; i < steps; ++i) {
        rk4_step(t, y, h, 2, harmonic);
    }
    // The second component is compared with -sin, so adding sin gives its error.
    return std::hypot(y[0] - std::cos(span), y[1] + std::sin(span));
}

TEST(Rk4Step, ConvergesWithOrderFour)
{
    const double coarse = harmonic_error(0.1, 2.0);
    const double fine = harmonic_error(0.05, 2.0);
    // Halving h should cut a fourth-order error by 2^4 = 16, so the log2 of the ratio is near 4.
    const double order = std::log2(coarse / fine);
    EXPECT_GT(order, 3.8);
    EXPECT_LT(order, 4.2);
}

}  // namespace
