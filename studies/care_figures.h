// A run's hospital care in the planner's units: admissions per day, ward
// and ICU occupancy in persons of the population, and against each capacity
// (ward beds, ICU beds) the peak and its day, the first day over capacity,
// the days over it and the excess bed-days. Days over capacity and excess
// bed-days are counted at whole days, as the day table gives them: a day is
// over when its occupancy is above the beds of that day, and its excess is
// occupancy minus beds for one day.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chart/care_chart.h"
#include "studies/comparison.h"

// The beds of the ward (or ICU) in force on a day: those from day 0,
// changed by every change of capacity from its day on (a change that
// leaves a count empty keeps the one before). NaN: there are none.
double beds_on_day(const CareSettingsRecord& care, bool icu, double day);

struct CapacityFigures {
    double peak;            // persons, the largest occupancy of any line
    double peak_day;        // its t
    bool has_capacity;      // beds are given (on some day)
    double first_day_over;  // NaN when never
    double days_over;       // whole days over capacity
    double excess_bed_days;
};

CapacityFigures capacity_figures(const ComparedRun& run, bool icu);

// Everyone admitted by the end of the run, in persons.
double total_admissions(const ComparedRun& run);

// The care figures as (name, JSON value), as CSV (names and a run's
// values, each after a comma), and as lines of the summary table.
std::vector<std::pair<std::string, std::string>> care_json_fields(const ComparedRun& run);
std::string care_csv_header();
std::string care_csv_fields(const ComparedRun& run);
std::string care_table_lines(const ComparedRun& run);

// The care chart of the run.
CarePicture care_picture(const ComparedRun& run);
