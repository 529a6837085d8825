// The natural logarithm from IEEE arithmetic alone (+, -, *, / and the
// exact frexp), so that the native build and the page compute the same bits:
// the C libraries' log and log1p differ in the last bit between glibc and
// the page's libc, and a fit follows whatever its sums say.
#pragma once

// log(x) for x > 0, within a few units in the last place; NaN for x < 0 or
// NaN, -infinity for 0, infinity for infinity.
double portable_log(double x);

// log(1 + x), accurate for small x too.
double portable_log1p(double x);
