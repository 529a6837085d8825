/*
 * Reads a command-line whole number in two passes: the text is trimmed of blanks at both ends and
 * must then be an optional sign followed by only digits, and only after that does strtoll convert
 * it and the range get checked. parse_size cuts "WxH" at its first 'x' and reads each half this
 * way, from 1 to 20000.
 */
#include "cli/whole_number.h"

#include <cerrno>
#include <cstdlib>

#include "cli/cli_error.h"

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool parse_whole_number(const std::string& text, long long min, long long max, long long& value)
{
    std::string::size_type begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) {
        ++begin;
    }
    while (end > begin && is_blank(text[end - 1])) {
        --end;
    }
    const std::string number = text.substr(begin, end - begin);
    // A leading sign makes digits 1, so "", "+" or " - " leave no digit after it and are refused.
    std::string::size_type digits = number.size() > 0 && (number[0] == '-' || number[0] == '+');
    if (digits == number.size()) {
        return false;
    }
    for (std::string::size_type n = digits; n < number.size(); ++n) {
        if (number[n] < '0' || number[n] > '9') {
            return false;
        }
    }
    errno = 0;
    const long long parsed = std::strtoll(number.c_str(), nullptr, 10);
    // errno is cleared first so an ERANGE here comes from this call; an overflowing text is
    // refused rather than clamped.
    if (errno == ERANGE || parsed < min || parsed > max) {
        return false;
    }
    value = parsed;
    return true;
}

void parse_size(const std::string& text, int& width, int& height)
{
    constexpr long long MOST = 20000;
    // Only the first 'x' splits, so "2x3x4" gives "3x4" as the height, which fails the digit
    // check.
    const std::string::size_type x = text.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !parse_whole_number(text.substr(0, x), 1, MOST, w) ||
        !parse_whole_number(text.substr(x + 1), 1, MOST, h)) {
        throw CliError(EXIT_USAGE, "--size " + text + ": expects WxH in pixels, 1 to 20000 each");
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}
