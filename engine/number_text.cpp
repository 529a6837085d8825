#include "engine/number_text.h"

#include <cstdio>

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
}

std::string shortest_text(double value)
{
    char text[32];
    format_shortest(text, sizeof text, value);
    return text;
}
