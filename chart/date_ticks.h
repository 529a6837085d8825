// Where a time axis of dates puts its ticks: whole days, weeks, months or
// years, the first step that leaves at most MAX_DATE_TICKS ticks within the
// axis (as plotting libraries choose them) and whose labels fit the axis's
// room, each with its label.
#pragma once

#include <string>
#include <vector>

constexpr int MAX_DATE_TICKS = 7;

struct DateTick {
    double day;         // of the run (day 0 is the start date)
    std::string label;  // "2027-03-15", "2027-03" or "2027"
};

// The ticks from day x_min to day x_max of a run that starts on start_day
// (days since 1970-01-01), in order; none for an empty or unusable axis.
// room: the axis's length in characters of the labels' font; each label
// takes its length and two more.
std::vector<DateTick> date_ticks(double x_min, double x_max, long long start_day,
                                 double room = 1e9);
