/*
 * Chooses calendar-aligned ticks for a time axis counted in days from a run's start. date_ticks
 * turns the axis ends into absolute day numbers and tries each STEPS entry from the finest to the
 * coarsest. For each step it asks ticks_of for the aligned dates in range and takes the first step
 * whose ticks are few enough and whose labels fit the room. label_of formats each tick by the
 * step's unit, and the ticks are returned relative to start_day.
 */
#include "chart/date_ticks.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/calendar.h"

namespace {

using namespace std::chrono;

enum class Unit { days, weeks, months, years };

struct Step {
    Unit unit;
    int count;
};

// From the finest step to the coarsest.
constexpr Step STEPS[] = {
    {Unit::days, 1},   {Unit::days, 2},    {Unit::weeks, 1},   {Unit::weeks, 2},
    {Unit::months, 1}, {Unit::months, 2},  {Unit::months, 3},  {Unit::months, 6},
    {Unit::years, 1},  {Unit::years, 2},   {Unit::years, 5},   {Unit::years, 10},
    {Unit::years, 20}, {Unit::years, 50},  {Unit::years, 100}, {Unit::years, 200},
    {Unit::years, 500}, {Unit::years, 1000},
};

long long days_of(const year_month_day& date)
{
    return sys_days{date}.time_since_epoch().count();
}

std::string label_of(long long days, Unit unit)
{
    const year_month_day date{sys_days{std::chrono::days{days}}};
    char text[32];
    if (unit == Unit::years) {
        std::snprintf(text, sizeof text, "%04d", static_cast<int>(date.year()));
    } else if (unit == Unit::months) {
        std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()));
    } else {
        return iso_date(days);
    }
    return text;
}

// The dates (days since 1970-01-01) of a step's ticks from first to last,
// stopping once there are more than limit.
std::vector<long long> ticks_of(Step step, long long first, long long last, std::size_t limit)
{
    std::vector<long long> ticks;
    const auto add = [&](long long day) {
        if (day >= first && day <= last) {
            ticks.push_back(day);
        }
        // True stops the walk: once past last, or once more than limit ticks are held, so a fine
        // step on a long axis stops at limit + 1 instead of listing every day.
        return day > last || ticks.size() > limit;
    };
    if (step.unit == Unit::days || step.unit == Unit::weeks) {
        // Weeks begin on Mondays (1970-01-05 was one).
        const long long period = step.unit == Unit::days ? step.count : 7LL * step.count;
        const long long origin = step.unit == Unit::days ? 0 : 4;
        // Moves back to the last aligned day at or before first, also for negative first: period
        // 7, origin 4, first 10 gives (6 % 7 + 7) % 7 = 6, so day 4.
        long long day = first - ((first - origin) % period + period) % period;
        while (!add(day)) {
            day += period;
        }
        return ticks;
    }
    const year_month_day start{sys_days{std::chrono::days{first}}};
    if (step.unit == Unit::months) {
        int y = static_cast<int>(start.year());
        unsigned m = static_cast<unsigned>(start.month());
        // Aligns to months 1, 1 + count, ...: count 3 and month 5 give 5 - (4 % 3) = 4, so ticks
        // fall in months 1, 4, 7 and 10.
        m -= (m - 1) % static_cast<unsigned>(step.count);
        while (!add(days_of(year{y} / month{m} / 1))) {
            m += static_cast<unsigned>(step.count);
            if (m > 12) {
                m -= 12;
                ++y;
            }
        }
        return ticks;
    }
    int y = static_cast<int>(start.year());
    // Aligns to a multiple of count, also for negative years, by the same double modulo as the day
    // case.
    y -= ((y % step.count) + step.count) % step.count;
    while (!add(days_of(year{y} / January / 1))) {
        y += step.count;
    }
    return ticks;
}

}  // namespace

std::vector<DateTick> date_ticks(double x_min, double x_max, long long start_day, double room)
{
    std::vector<DateTick> result;
    // Dates of the proleptic Gregorian calendar that chrono holds.
    if (!(x_min <= x_max) || !std::isfinite(x_min) || !std::isfinite(x_max) ||
        std::fabs(x_min) > 3e6 || std::fabs(x_max) > 3e6) {
        // NaN fails x_min <= x_max, so it also returns no ticks here.
        return result;
    }
    // Only whole days inside the axis: x_min 0.5 and x_max 10.2 give the run's days 1 to 10.
    const long long first = start_day + static_cast<long long>(std::ceil(x_min));
    const long long last = start_day + static_cast<long long>(std::floor(x_max));
    for (const Step& step : STEPS) {
        const std::vector<long long> ticks = ticks_of(step, first, last, MAX_DATE_TICKS);
        // Label lengths per unit: a year takes 4 characters, a year and month 7, a full date 10;
        // each also takes 2 characters of gap, so 7 month ticks need 63 of room.
        const double length = step.unit == Unit::years ? 4 : step.unit == Unit::months ? 7 : 10;
        if (ticks.size() <= static_cast<std::size_t>(MAX_DATE_TICKS) &&
            static_cast<double>(ticks.size()) * (length + 2) <= room) {
            for (const long long day : ticks) {
                result.push_back(DateTick{static_cast<double>(day - start_day), label_of(day, step.unit)});
            }
            return result;
        }
    }
    // Empty when no step fits the room.
    return result;
}
