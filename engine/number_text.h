// The shortest text of a double that reads back as the same double, for
// every place that must show a value without changing it.
#pragma once

#include <string>

// The shortest "%g" form ("0.1", "2.5", "1e+300"); infinities and NaNs as
// printf shows them. capacity counts the NUL; 32 is always enough.
void format_shortest(char* text, int capacity, double value);
std::string shortest_text(double value);

// The same by fmt's formatting (used where the C++ library has no
// to_chars for doubles); false for infinities, NaNs and a capacity below
// 32. Only where fmt's headers are.
bool format_shortest_with_fmt(char* text, int capacity, double value);

// The whole text read as a finite double (the forms strtod reads); false
// for an empty text, one with anything after the number, or an infinity or
// NaN.
bool read_finite(const std::string& text, double& value);
