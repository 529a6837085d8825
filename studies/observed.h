// Observed cases from a CSV file: a header, then one row per observation,
// "day,count" (day 0 is the run's t = 0) or "date,count" (ISO dates, day 0
// the given date or the first one). Counts become persons per 100K, and are
// compared either with I at that day (prevalence: infectious now) or with
// the new infectious of that day, (I + R)(day) - (I + R)(day - 1)
// (incidence), read from the data lines at whole days.
#pragma once

#include <string>
#include <vector>

#include "chart/observed_marks.h"
#include "engine/care_model.h"
#include "engine/outcome_settings.h"

// The largest observed-data file read.
constexpr std::size_t MAX_OBSERVED_BYTES = 1 << 20;

// What the counts are: infectious on the day (compared with I), newly
// infectious that day, admissions that day, ward or ICU beds occupied on
// the day (the last three need the scenario's care settings).
enum class ObservedKind { prevalence, incidence, admissions, ward, icu };

// The kind's name as --kind takes it.
const char* observed_kind_name(ObservedKind kind);
// A count of a whole day's flow (incidence, admissions): of whole days from
// day 1, the growth of a cumulative state over the day.
bool is_daily_flow(ObservedKind kind);
// A count the care states give (admissions, ward, icu).
bool is_of_care(ObservedKind kind);

struct ObservedOptions {
    ObservedKind kind = ObservedKind::prevalence;
    double population = 0.0;  // persons; 0: the counts are per 100K already
    std::string day0;         // an ISO date for date rows; empty: the first date
    // day0 is the scenario's start date (not given for the file): rows of
    // day numbers are then read as they are.
    bool day0_from_start_date = false;
};

// The population observed counts are of, as ObservedOptions takes it: the
// scenario's, or 0 (per 100K already) at the default of 100000.
double observed_population(const PlannerSettingsRecord& planner);

struct Observation {
    double day;
    double value;  // per 100K
    int line;      // in the file, for messages
};

struct ObservedData {
    std::vector<Observation> rows;
    ObservedKind kind = ObservedKind::prevalence;
    std::string source;
};

// "prevalence", "incidence", "admissions", "ward" or "icu"; false for
// anything else.
bool observed_kind_of(const std::string& text, ObservedKind& kind);

// Reads the file's text. t_max is the run's span: a day beyond it has no
// model value. Throws ScenarioError "SOURCE:LINE: ..." on a field that is not
// a number or date, a negative count, days not increasing (or repeated), a
// day beyond t_max, a count above the population (100000 without one), an
// empty file or one over MAX_OBSERVED_BYTES, a date before day 0; and, for
// incidence, a day that is not a whole day from 1 on, for prevalence one
// that is not on a data line.
ObservedData read_observed(const std::string& text, const std::string& source,
                           const ObservedOptions& options, double t_max, double time_step);

// The model's value that an observation is compared with, from the state at
// every data line (lines[k] at t = k time_step): NaN when the day has no
// line.
double model_value(const std::vector<SeirState>& lines, double time_step, ObservedKind kind,
                   double day);
// With the care states of every line too (the care kinds need them; NaN
// without).
double model_value(const std::vector<SeirState>& lines, const std::vector<CareLine>& care,
                   double time_step, ObservedKind kind, double day);

// The observations as markers over a chart of the run with these lines, with
// the model's incidence at whole days when they are of incidence.
ObservedMarks observed_marks(const ObservedData& data, const std::vector<SeirState>& lines,
                             double time_step);
// With the care states of every line, for the care kinds; scale turns the
// values per 100K into the chart's (persons of the population for the care
// chart).
ObservedMarks observed_marks(const ObservedData& data, const std::vector<SeirState>& lines,
                             const std::vector<CareLine>& care, double time_step, double scale);
