#include "engine/number_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool reads_back(char* text, int capacity, int precision, double value)
{
    std::snprintf(text, static_cast<std::size_t>(capacity), "%.*g", precision, value);
    double back = 0.0;
    return std::sscanf(text, "%lf", &back) == 1 && back == value;
}

}  // namespace

void format_shortest(char* text, int capacity, double value)
{
    // A precision that reads back keeps doing so at every higher one, so
    // the shortest is found by halving the range 1 to 17.
    int low = 1;
    int high = 17;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (reads_back(text, capacity, middle, value)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    reads_back(text, capacity, low, value);
    // Whole numbers below 1e17 read better without an exponent: 200, not
    // 2e+02. One more digit per place keeps the value, as above.
    const char* e = std::strchr(text, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : -1;
    if (exponent >= low && exponent < 17) {
        reads_back(text, capacity, exponent + 1, value);
    }
}

std::string shortest_text(double value)
{
    char text[32];
    format_shortest(text, sizeof text, value);
    return text;
}
