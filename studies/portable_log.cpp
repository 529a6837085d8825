#include "studies/portable_log.h"

#include <cmath>

namespace {

// ln 2 in two parts: k * LN2_HIGH is exact for every exponent k.
constexpr double LN2_HIGH = 6.93147180369123816490e-01;
constexpr double LN2_LOW = 1.90821492927058770002e-10;
constexpr double SQRT_HALF = 0.70710678118654752440;

}  // namespace

double portable_log(double x)
{
    if (std::isnan(x) || x < 0) {
        return NAN;
    }
    if (x == 0) {
        return -INFINITY;
    }
    if (std::isinf(x)) {
        return x;
    }
    int k = 0;
    double m = std::frexp(x, &k);  // x = m 2^k, m in [0.5, 1)
    if (m < SQRT_HALF) {
        m *= 2;
        --k;
    }
    // log m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172: the series
    // s + s^3/3 + s^5/5 + ... has converged to the last bit after 12 terms.
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double sum = 0.0;
    for (int n = 25; n >= 3; n -= 2) {
        sum = (sum + 1.0 / n) * s2;
    }
    const double log_m = 2 * s + 2 * s * sum;
    return (k * LN2_HIGH + (log_m + k * LN2_LOW));
}

double portable_log1p(double x)
{
    const double u = 1.0 + x;
    if (u == 1.0) {
        return x;  // log(1 + x) = x to the last bit
    }
    // log(u) scaled by how far u - 1 is from x (Goldberg's correction for
    // the rounding of 1 + x).
    return portable_log(u) * (x / (u - 1.0));
}
