#include "engine/number_text.h"

#include <cstdio>

void format_shortest(char* text, int capacity, double value)
{
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, static_cast<std::size_t>(capacity), "%.*g", precision, value);
        double back = 0.0;
        if (std::sscanf(text, "%lf", &back) == 1 && back == value) {
            return;
        }
    }
}

std::string shortest_text(double value)
{
    char text[32];
    format_shortest(text, sizeof text, value);
    return text;
}
