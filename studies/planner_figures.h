// A run's answers in the planner's units: R(t) and the growth it gives at
// every line, the first day R(t) is below one, a table of whole days in
// persons of the population (with dates when there is a start date), and
// the summary's figures in persons.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chart/rt_chart.h"
#include "studies/comparison.h"

// R(t) at every line of the run, from its S and the reduction in force.
std::vector<double> rt_of_lines(const ComparedRun& run);

// The first whole day whose line has R(t) < 1; NaN when there is none.
double rt_below_one_day(const ComparedRun& run);

// A day of the run as a date text ("2027-03-10"), or "" without a start
// date or for a day that is not a number.
std::string date_of_day(const PlannerSettingsRecord& planner, double day);

// One row per whole day: day, date (with a start date), S, E, I, R and the
// newly infectious of the day in persons of the population, rt,
// growth_rate, doubling_days and halving_days (each empty where it does not
// apply).
std::string day_table_csv(const ComparedRun& run);

// The summary's figures in the planner's units, as (name, JSON value) in
// order: population, the peak of I in persons and its date, the first day
// of R(t) below one and its date.
std::vector<std::pair<std::string, std::string>> planner_json_fields(const ComparedRun& run);
// The same as CSV: the names after a comma each ("," + name ...), and a
// run's values (empty where JSON has null).
std::string planner_csv_header();
// Fields (name, JSON value) as CSV values, each after a comma: texts
// without their quotes, null as empty.
std::string json_fields_as_csv(const std::vector<std::pair<std::string, std::string>>& fields);
std::string planner_csv_fields(const ComparedRun& run);
// The same as lines of the summary table.
std::string planner_table_lines(const ComparedRun& run);

// The R(t) chart of the run.
RtPicture rt_picture(const ComparedRun& run);

// A picture of the run's lines on its time axis: the step, the axis of its
// settings and the dates of its start date.
template <typename Picture>
void put_on_time_axis(Picture& picture, const ComparedRun& run)
{
    picture.time_step = run.settings.time_step;
    picture.x_min = run.settings.x_min;
    picture.x_max = run.settings.x_max;
    picture.planner = run.planner;
}
