/*
 * Converts between 'YYYY-MM-DD' texts and counts of days since 1970-01-01 through std::chrono's
 * civil calendar. looks_like_date checks only the shape, read_iso_date also requires that the date
 * exists, and iso_date prints a count back.
 */
#include "engine/calendar.h"

#include <chrono>
#include <cstdio>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

bool looks_like_date(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (const int k : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!is_digit(text[static_cast<std::size_t>(k)])) {
            return false;
        }
    }
    return true;
}

bool read_iso_date(const std::string& text, long long& days)
{
    if (!looks_like_date(text)) {
        return false;
    }
    // Decimal value of digits already checked by looks_like_date: '03' gives 3.
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t k = at; k < at + length; ++k) {
            value = value * 10 + (text[k] - '0');
        }
        return value;
    };
    const std::chrono::year_month_day date{std::chrono::year{number(0, 4)},
                                           std::chrono::month{static_cast<unsigned>(number(5, 2))},
                                           std::chrono::day{static_cast<unsigned>(number(8, 2))}};
    // Rejects a month over 12, a month or day of 00, and a day the month lacks, such as
    // 2027-02-30.
    if (!date.ok()) {
        return false;
    }
    // sys_days counts from 1970-01-01: 1970-01-02 gives 1 and 1969-12-31 gives -1.
    days = std::chrono::sys_days{date}.time_since_epoch().count();
    return true;
}

std::string iso_date(long long days)
{
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{days}}};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}
