#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "%.*g" of value into text, and whether it reads back as value. Where the
// library has them, to_chars and from_chars do the same as snprintf and
// strtod (the standard defines them so), several times faster. strtod, not
// sscanf: mingw's sscanf rounds some long numbers wrongly, its strtod does
// not.
bool reads_back(char* text, int capacity, int precision, double value)
{
#ifdef __cpp_lib_to_chars
    const std::to_chars_result written =
        std::to_chars(text, text + capacity - 1, value, std::chars_format::general, precision);
    if (written.ec == std::errc()) {
        *written.ptr = '\0';
        double back = 0.0;
        const std::from_chars_result read = std::from_chars(text, written.ptr, back);
        if (read.ec == std::errc() && read.ptr == written.ptr) {
            return back == value;
        }
    }
#endif
    std::snprintf(text, static_cast<std::size_t>(capacity), "%.*g", precision, value);
    char* end = nullptr;
    const double back = std::strtod(text, &end);
    return end != text && back == value;
}

}  // namespace

// The smallest "%.*g" precision that reads back as value, when the library
// can tell it quickly: no text has fewer significant digits than to_chars'
// shortest one, so when that many do for "%.*g", that is the answer. 0 when
// it cannot tell (the search then finds it).
int quick_shortest_precision(char* text, int capacity, double value)
{
#ifdef __cpp_lib_to_chars
    char digits[32];
    const std::to_chars_result shortest =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    if (shortest.ec != std::errc()) {
        return 0;
    }
    int precision = 0;
    for (const char* c = digits; c < shortest.ptr && *c != 'e'; ++c) {
        precision += *c >= '0' && *c <= '9';
    }
    return precision >= 1 && precision <= 17 && reads_back(text, capacity, precision, value)
               ? precision
               : 0;
#else
    (void)text;
    (void)capacity;
    (void)value;
    return 0;
#endif
}

void format_shortest(char* text, int capacity, double value)
{
    int low = quick_shortest_precision(text, capacity, value);
    if (low == 0) {
        // A precision that reads back keeps doing so at every higher one,
        // so the shortest is found by halving the range 1 to 17.
        low = 1;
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

bool read_finite(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}
