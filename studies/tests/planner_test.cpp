// The answers in the planner's units against their own formulas worked from
// the run's data lines: R(t), the growth rate and the doubling time at every
// line, the first day R(t) is below one, and the day table in persons of the
// population with its dates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scenario/scenario_file.h"
#include "studies/planner_figures.h"

namespace {

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Case {
    const char* toml;
    double r0, latent, infectious;
    double reduction_of_flag[10];  // by on_flag
};

// R_0 (1 - reduction) S / 100000, and the larger root of r^2 + (s + g) r +
// s g (1 - R) = 0 written as (sqrt((s - g)^2 + 4 s g R) - (s + g)) / 2.
double rt_of(const Case& c, int flag, double S)
{
    return ((c.r0 * (1.0 - c.reduction_of_flag[flag])) * S) / 100000.0;
}

double growth_of(const Case& c, double rt)
{
    const double s = 1.0 / c.latent, g = 1.0 / c.infectious;
    return (std::sqrt((s - g) * (s - g) + (4.0 * (s * g)) * rt) - (s + g)) / 2.0;
}

const Case CASES[] = {
    {"r0 = 2.7\nlatent = 3.5\ninfectious = 6\n", 2.7, 3.5, 6, {}},
    {"r0 = 3.1\n[[one_time]]\nreduction = 0.6\nfrom = 20\nto = 50\n[[one_time]]\nreduction = 0.25\nfrom = 60\nto = 80\n",
     3.1, 4.6, 5, {0, 0.6, 0.25, 0, 0, 0, 0, 0, 0, 0}},
    {"r0 = 2.5\n[intermittent]\nreduction = 0.8\non = 150\noff = 40\n", 2.5, 4.6, 5,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.8}},
    {"r0 = 0.9\n", 0.9, 4.6, 5, {}},
};

ComparedRun run_of(const std::string& toml)
{
    return run_scenario(NamedScenario{"case", read_scenario(toml, "case.toml")});
}

TEST(Planner, RtAndGrowthAtEveryLineAreTheirFormulasOfTheDataLines)
{
    for (const Case& c : CASES) {
        const ComparedRun run = run_of(c.toml);
        const std::vector<double> rt = rt_of_lines(run);
        ASSERT_EQ(rt.size(), run.lines.size());
        ASSERT_EQ(run.flags.size(), run.lines.size());
        for (std::size_t j = 0; j < rt.size(); ++j) {
            const double expected = rt_of(c, run.flags[j], run.lines[j].S);
            ASSERT_TRUE(same_bits(rt[j], expected)) << c.toml << " line " << j;
        }
        // The day table's texts read back as the same doubles.
        const std::string table = day_table_csv(run);
        std::size_t begin = table.find('\n') + 1;
        for (std::size_t day = 0; begin < table.size(); ++day) {
            const std::size_t end = table.find('\n', begin);
            std::vector<std::string> f;
            for (std::size_t at = begin;;) {
                const std::size_t comma = table.find(',', at);
                if (comma == std::string::npos || comma > end) {
                    f.push_back(table.substr(at, end - at));
                    break;
                }
                f.push_back(table.substr(at, comma - at));
                at = comma + 1;
            }
            ASSERT_EQ(f.size(), 10u) << table.substr(begin, end - begin);
            const std::size_t j = 4 * day;
            const double R = rt_of(c, run.flags[j], run.lines[j].S);
            const double r = growth_of(c, R);
            EXPECT_EQ(std::strtod(f[0].c_str(), nullptr), static_cast<double>(day));
            EXPECT_TRUE(same_bits(std::strtod(f[5].c_str(), nullptr),
                                  day == 0 ? 0.0
                                           : (run.lines[j].I + run.lines[j].R) -
                                                 (run.lines[j - 4].I + run.lines[j - 4].R)) ||
                        (day == 0 && f[5].empty()))
                << day;
            EXPECT_TRUE(same_bits(std::strtod(f[6].c_str(), nullptr), R)) << day;
            EXPECT_TRUE(same_bits(std::strtod(f[7].c_str(), nullptr), r)) << day;
            // Doubling where r > 0, halving where r < 0, as ln 2 / |r|.
            EXPECT_EQ(f[8].empty(), !(r > 0)) << day;
            EXPECT_EQ(f[9].empty(), !(r < 0)) << day;
            if (r != 0) {
                EXPECT_TRUE(same_bits(std::strtod((r > 0 ? f[8] : f[9]).c_str(), nullptr),
                                      0.6931471805599453 / std::fabs(r)))
                    << day;
            }
            begin = end + 1;
        }
        // The growth rate's sign is that of R(t) - 1 away from one, and near
        // the exact root it is what long double arithmetic of the textbook
        // form gives, to the rounding of sigma + gamma.
        for (std::size_t j = 0; j < rt.size(); j += 17) {
            const long double s = 1.0L / c.latent, g = 1.0L / c.infectious, R = rt[j];
            const long double b = s + g;
            const long double exact = (-b + std::sqrt(b * b - 4 * s * g * (1 - R))) / 2;
            EXPECT_NEAR(static_cast<double>(exact), growth_of(c, rt[j]),
                        8 * (std::nextafter(static_cast<double>(b), INFINITY) - static_cast<double>(b)))
                << j;
        }
    }
}

TEST(Planner, RtIsBelowOneFromTheFirstWholeDayWhereItHolds)
{
    for (const Case& c : CASES) {
        const ComparedRun run = run_of(c.toml);
        double expected = NAN;
        for (std::size_t j = 0; j < run.lines.size(); j += 4) {
            if (rt_of(c, run.flags[j], run.lines[j].S) < 1.0) {
                expected = static_cast<double>(j / 4);
                break;
            }
        }
        const double got = rt_below_one_day(run);
        EXPECT_TRUE(same_bits(got, expected) || (std::isnan(got) && std::isnan(expected))) << c.toml;
    }
    EXPECT_EQ(rt_below_one_day(run_of("r0 = 0.9\n")), 0.0);
    // R_0 = 1.0 exactly: R(t) = S(0) / 100000 < 1 from day 0 on.
    EXPECT_EQ(rt_below_one_day(run_of("r0 = 1\n")), 0.0);
    // A span too short for the peak: never below one.
    EXPECT_TRUE(std::isnan(rt_below_one_day(run_of("r0 = 3\nt_max = 20\n"))));
    // Nobody infected and R_0 = 1: R(t) is exactly one (not below it) at
    // every line, the growth rate exactly zero, so neither a doubling nor
    // a halving time is given.
    const ComparedRun still = run_of("r0 = 1\nt_max = 3\n[initial]\nE = 0\nI = 0\nR = 0\n");
    EXPECT_TRUE(std::isnan(rt_below_one_day(still)));
    const std::string table = day_table_csv(still);
    for (const char* row : {"\n1,100000,0,0,0,0,1,0,,\n", "\n3,100000,0,0,0,0,1,0,,\n"}) {
        EXPECT_NE(table.find(row), std::string::npos) << table;
    }
}

TEST(Planner, TheDayTableIsInPersonsOfThePopulationWithDates)
{
    const ComparedRun run = run_of("population = 250000\nstart_date = 2028-02-27\nt_max = 5\n");
    const std::string table = day_table_csv(run);
    EXPECT_EQ(table.rfind("day,date,S,E,I,R,new_infectious,rt,growth_rate,doubling_days,halving_days\n", 0), 0u);
    // 2028 is a leap year: day 2 is 29 February.
    for (const char* row : {"\n0,2028-02-27,", "\n2,2028-02-29,", "\n3,2028-03-01,", "\n5,2028-03-03,"}) {
        EXPECT_NE(table.find(row), std::string::npos) << row;
    }
    const std::string first = table.substr(table.find("\n0,") + 1);
    EXPECT_EQ(first.rfind("0,2028-02-27,249997.5,2.5,0,0,,", 0), 0u) << first;
    const std::size_t at = table.find("\n3,2028-03-01,") + 14;
    EXPECT_TRUE(same_bits(std::strtod(table.c_str() + at, nullptr),
                          (run.lines[12].S * 250000.0) / 100000.0));
    EXPECT_EQ(planner_json_fields(run)[0].second, "250000");
    EXPECT_EQ(planner_json_fields(run)[2].first, "peak_date");
    // A day's date: none far beyond the calendar's years, nor without a
    // start date.
    PlannerSettingsRecord dated = DEFAULT_PLANNER_SETTINGS;
    dated.dated = true;
    dated.start_day = 0;  // 1970-01-01
    EXPECT_EQ(date_of_day(dated, 31.5), "1970-02-01");
    EXPECT_EQ(date_of_day(dated, -1), "1969-12-31");
    EXPECT_EQ(date_of_day(dated, 2e7), "");
    EXPECT_EQ(date_of_day(dated, -2e7), "");
    EXPECT_EQ(date_of_day(DEFAULT_PLANNER_SETTINGS, 3), "");
    // Without a start date there is no date column; at the default
    // population the values are per 100K as they are.
    const ComparedRun plain = run_of("t_max = 5\n");
    EXPECT_EQ(day_table_csv(plain).rfind("day,S,E,I,R,", 0), 0u);
    EXPECT_NE(day_table_csv(plain).find("\n0,99999,1,0,0,,"), std::string::npos);
}

}  // namespace
