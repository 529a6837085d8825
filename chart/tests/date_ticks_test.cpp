// Date ticks worked out on a calendar: a tick on the axis's last day is
// kept, months roll over into the next year through December, labels are
// spaced by their length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/date_ticks.h"

namespace {

std::vector<std::string> labels_of(double x_max, long long start_day)
{
    std::vector<std::string> labels;
    for (const DateTick& tick : date_ticks(0.0, x_max, start_day)) {
        labels.push_back(tick.label);
    }
    return labels;
}

TEST(DateTicks, TicksAreOnTheCalendarsMonthsWithinTheRoom)
{
    // Days since 1970-01-01 of 2027-01-01 and 2027-11-01.
    const long long jan_2027 = 20819, nov_2027 = 21123;
    // 2027-01-01 to 2028-01-01 (365 days): every other month, the last
    // tick on the axis's last day.
    EXPECT_EQ(labels_of(365, jan_2027),
              (std::vector<std::string>{"2027-01", "2027-03", "2027-05", "2027-07", "2027-09",
                                        "2027-11", "2028-01"}));
    // Each label takes its 7 characters and 2 more: 7 labels need 63, in
    // less room the ticks are every three months.
    EXPECT_EQ(date_ticks(0, 365, jan_2027, 63).size(), 7u);
    EXPECT_EQ(date_ticks(0, 365, jan_2027, 62).size(), 5u);
    // No ticks for an axis reaching beyond the calendar's years at either
    // end (about 8000 years from the start date).
    EXPECT_TRUE(date_ticks(-1e7, 10, jan_2027).empty());
    EXPECT_TRUE(date_ticks(0, 1e7, jan_2027).empty());
    // 2027-11-01 to 2028-02-29 (120 days): every month.
    EXPECT_EQ(labels_of(120, nov_2027),
              (std::vector<std::string>{"2027-11", "2027-12", "2028-01", "2028-02"}));
    // An axis from day 45 (2027-02-15) to 200 (2027-07-20): the months
    // that begin within it, each at its day of the run.
    std::vector<std::string> labels;
    std::vector<double> days;
    for (const DateTick& tick : date_ticks(45, 200, jan_2027)) {
        labels.push_back(tick.label);
        days.push_back(tick.day);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"2027-03", "2027-04", "2027-05", "2027-06", "2027-07"}));
    EXPECT_EQ(days, (std::vector<double>{59, 90, 120, 151, 181}));
    // An axis of one day (its ends alike, as the axis dialog takes them)
    // has that day's date; one whose ends are reversed has none.
    const std::vector<DateTick> one = date_ticks(5, 5, jan_2027);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].day, 5.0);
    EXPECT_EQ(one[0].label, "2027-01-06");
    EXPECT_TRUE(date_ticks(10, 5, jan_2027).empty());
}

// Twelve weeks from Friday 2027-01-01 need more than seven ticks a week:
// every other Monday then, 14 days apart, each labelled with its date.
TEST(DateTicks, TicksOfWeeksAreOnMondays)
{
    const long long jan_2027 = 20819;
    std::vector<std::string> labels;
    std::vector<double> days;
    for (const DateTick& tick : date_ticks(0, 84, jan_2027)) {
        labels.push_back(tick.label);
        days.push_back(tick.day);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"2027-01-04", "2027-01-18", "2027-02-01", "2027-02-15",
                                                "2027-03-01", "2027-03-15"}));
    EXPECT_EQ(days, (std::vector<double>{3, 17, 31, 45, 59, 73}));
    // Five weeks: every Monday.
    EXPECT_EQ(date_ticks(0, 35, jan_2027).size(), 5u);
    EXPECT_EQ(date_ticks(0, 35, jan_2027)[1].label, "2027-01-11");
}

}  // namespace
