#include "engine/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

// Where the C++ library cannot write a double in its shortest form (the
// page's WebAssembly library), fmt's header-only formatting does: shortest
// digits and "%.*g" alike exact, and many times quicker there than printf
// and strtod searching for them.
#if __has_include(<fmt/format.h>)
#define FMT_HEADER_ONLY
#include <fmt/format.h>
#define VALDORIC_HAVE_FMT 1
#endif

namespace {

// "%.*g" of value into text, and whether it reads back as value. Where the
// library has them, to_chars and from_chars do the same as snprintf and a
// correct strtod (the standard defines them so), several times faster; and
// on Windows correctly, where mingw's sscanf rounds some long numbers
// wrongly and its strtod some next to a power of two.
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

#ifdef VALDORIC_HAVE_FMT
bool format_shortest_with_fmt(char* text, int capacity, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // A power of two has a narrower gap below than above: there the closest
    // text of the fewest digits need not read back, and the search decides.
    const bool power_of_two = (bits & 0x000fffffffffffffULL) == 0 && (bits & 0x7ff0000000000000ULL) > 0x0010000000000000ULL;
    if (!std::isfinite(value) || capacity < 32 || power_of_two) {
        return false;
    }
    char* out = text;
    if (std::signbit(value)) {
        *out++ = '-';
    }
    if (value == 0.0) {
        std::strcpy(out, "0");
        return true;
    }
    // fmt's shortest text that reads back ("1200", "0.003", "1e+300"): its
    // significant digits, from the first not zero to the last, are as few
    // as any text's, and they are those of "%.*g" with that many digits
    // (the gaps either side of the value being equal, the closest text of
    // that many digits lies within them too).
    char shortest[40];
    char* const end = fmt::format_to_n(shortest, sizeof shortest - 1, "{}", std::fabs(value)).out;
    *end = '\0';  // atoi reads the exponent up to here
    const char* const begin = shortest;
    const char* const e = std::find(begin, static_cast<const char*>(end), 'e');
    const char* const point = std::find(begin, e, '.');
    const char* const first = std::find_if(begin, e, [](char c) { return c >= '1' && c <= '9'; });
    std::string digits;
    for (const char* c = first; c < e; ++c) {
        if (*c != '.') {
            digits += *c;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const int precision = static_cast<int>(digits.size());
    // The exponent of the first digit, as "%e" writes it.
    const int exponent = (e != end ? std::atoi(e + 1) : 0) +
                         (first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point));
    if (exponent >= precision && exponent < 17) {
        // Whole numbers below 1e17 read better without an exponent: 200, not
        // 2e+02. Such a number is whole, and shown whole.
        const auto whole = fmt::format_to_n(out, 24, "{}", static_cast<unsigned long long>(std::fabs(value)));
        *whole.out = '\0';
    } else if (exponent < -4 || exponent >= precision) {
        std::string scientific = digits.substr(0, 1);
        if (precision > 1) {
            scientific += "." + digits.substr(1);
        }
        const auto written = fmt::format_to_n(out, 32, "{}e{}{:02d}", scientific, exponent < 0 ? '-' : '+',
                                              exponent < 0 ? -exponent : exponent);
        *written.out = '\0';
    } else if (exponent >= 0) {
        std::string fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
        if (precision > exponent + 1) {
            fixed += "." + digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
        std::strcpy(out, fixed.c_str());
    } else {
        std::strcpy(out, ("0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits).c_str());
    }
    return true;
}
#endif

void format_shortest(char* text, int capacity, double value)
{
#if defined(VALDORIC_HAVE_FMT) && !defined(__cpp_lib_to_chars)
    if (format_shortest_with_fmt(text, capacity, value)) {
        return;
    }
#endif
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
