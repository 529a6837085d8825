/*
 * Turns a compared run's lines into the planner's outputs: R(t) at each line, a CSV of whole days,
 * and summary figures as JSON pairs, CSV fields or table lines. Whole days are read from every
 * per_day-th data line, so line j is day j / per_day. planner_json_fields is the one list of
 * summary figures, and the CSV header and fields are both built from it, so their names and order
 * always agree. Dates come from date_of_day and are empty when the scenario has no start date.
 */
#include "studies/planner_figures.h"

#include <cmath>
#include <cstdio>

#include "engine/calendar.h"
#include "engine/number_text.h"
#include "engine/reproduction.h"
#include "engine/run_summary_text.h"
#include "studies/care_figures.h"

namespace {

// Data lines per day (4 of 0.25 day).
std::size_t lines_per_day(const ComparedRun& run)
{
    // Rounded to the nearest integer rather than truncated, so a step whose reciprocal is not
    // exact still gives a whole count (0.25 gives 4).
    return static_cast<std::size_t>(std::lround(1.0 / run.settings.time_step));
}

std::string csv_figure(double value)
{
    return figure_text(value, false);
}

std::string json_text(const std::string& text)
{
    // An empty text stands for no value and becomes null, which json_fields_as_csv turns back into
    // an empty field.
    return text.empty() ? "null" : "\"" + text + "\"";
}

// A day's care columns: the admissions of the day, the beds occupied and
// the beds there are, in persons (empty where there is nothing to give).
std::string care_day_fields(const ComparedRun& run, std::size_t j, std::size_t per_day)
{
    const PlannerSettingsRecord& planner = run.planner;
    const CareLine& care = run.care_lines[j];
    // Integer division gives the whole day: with 4 lines per day, j = 8 is day 2.
    const double day = static_cast<double>(j / per_day);
    std::string fields = ",";
    // Admissions of the day are the growth of cumulative CARE_ADMITTED over the last per_day
    // lines. Day 0 has no earlier day, so its field stays empty after the comma.
    if (j >= per_day) {
        fields += csv_figure(in_persons(care[CARE_ADMITTED] - run.care_lines[j - per_day][CARE_ADMITTED], planner));
    }
    fields += "," + csv_figure(in_persons(care[CARE_WARD], planner)) + "," +
              csv_figure(in_persons(care[CARE_ICU], planner)) + "," +
              csv_figure(beds_on_day(run.care, false, day)) + "," +
              csv_figure(beds_on_day(run.care, true, day));
    return fields;
}

}  // namespace

std::vector<double> rt_of_lines(const ComparedRun& run)
{
    std::vector<double> values(run.lines.size());
    for (std::size_t j = 0; j < run.lines.size(); ++j) {
        // A line past the end of flags counts as flag 0.
        const int flag = j < run.flags.size() ? run.flags[j] : 0;
        values[j] = reproduction_number(run.settings, reduction_in_force(run.settings, flag),
                                        run.lines[j].S);
    }
    return values;
}

double rt_below_one_day(const ComparedRun& run)
{
    const std::vector<double> rt = rt_of_lines(run);
    const std::size_t per_day = lines_per_day(run);
    // Only lines at whole days are tested. With 4 lines per day, the first hit at j = 12 gives day
    // 3.
    for (std::size_t j = 0; j < rt.size(); j += per_day) {
        if (rt[j] < 1.0) {
            return static_cast<double>(j / per_day);
        }
    }
    return NAN;
}

std::string date_of_day(const PlannerSettingsRecord& planner, double day)
{
    // NaN (rt_below_one_day's "never"), infinite days and days of magnitude over 1e7 give ""
    // before the cast to long long. floor puts day 2.75 on the start date plus 2.
    if (!planner.dated || !std::isfinite(day) || std::fabs(day) > 1e7) {
        return "";
    }
    return iso_date(planner.start_day + static_cast<long long>(std::floor(day)));
}

std::string day_table_csv(const ComparedRun& run)
{
    const PlannerSettingsRecord& planner = run.planner;
    std::string csv = planner.dated ? "day,date," : "day,";
    csv += "S,E,I,R,new_infectious,rt,growth_rate,doubling_days,halving_days";
    // Care columns are written only when there is a care line for every data line, so
    // care_lines[j] and care_lines[j - per_day] stay in range.
    const bool care = run.care.enabled && run.care_lines.size() == run.lines.size();
    csv += care ? ",admissions,ward,icu,ward_beds,icu_beds\n" : "\n";
    const std::vector<double> rt = rt_of_lines(run);
    const std::size_t per_day = lines_per_day(run);
    for (std::size_t j = 0; j < run.lines.size(); j += per_day) {
        const double day = static_cast<double>(j / per_day);
        const SeirState& s = run.lines[j];
        csv += shortest_text(day) + ",";
        if (planner.dated) {
            csv += date_of_day(planner, day) + ",";
        }
        for (const double v : {s.S, s.E, s.I, s.R}) {
            csv += csv_figure(in_persons(v, planner)) + ",";
        }
        // Day 0 has no previous day, so new_infectious stays empty; the comma before it was
        // already written after R.
        if (j >= per_day) {
            const SeirState& before = run.lines[j - per_day];
            csv += csv_figure(in_persons((s.I + s.R) - (before.I + before.R), planner));
        }
        const double r = growth_rate(run.settings, rt[j]);
        // doubling_days is given r for doubling when r > 0 and for halving when r < 0. When r is
        // 0, both fields are empty.
        csv += "," + csv_figure(rt[j]) + "," + csv_figure(r) + "," +
               (r > 0 ? csv_figure(doubling_days(r)) : "") + "," +
               (r < 0 ? csv_figure(doubling_days(r)) : "");
        if (care) {
            csv += care_day_fields(run, j, per_day);
        }
        csv += "\n";
    }
    return csv;
}

std::vector<std::pair<std::string, std::string>> planner_json_fields(const ComparedRun& run)
{
    const PlannerSettingsRecord& planner = run.planner;
    const double below = rt_below_one_day(run);
    return {
        {"population", figure_text(planner.population, true)},
        {"peak_infectious_persons", figure_text(in_persons(run.summary.peak_infectious, planner), true)},
        {"peak_date", json_text(date_of_day(planner, run.summary.peak_day))},
        {"rt_below_one_day", figure_text(below, true)},
        {"rt_below_one_date", json_text(date_of_day(planner, below))},
    };
}

std::string planner_csv_header()
{
    std::string header;
    // A default run is used only for its field names. Its lines are empty, so no day is read.
    for (const auto& field : planner_json_fields(ComparedRun{})) {
        header += "," + field.first;
    }
    return header;
}

std::string json_fields_as_csv(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string csv;
    for (const auto& field : fields) {
        const std::string& value = field.second;
        // null becomes an empty field, a quoted text loses its quotes, and a figure is kept as it
        // is.
        csv += "," + (value == "null" ? std::string()
                      : value.front() == '"' ? value.substr(1, value.size() - 2)
                                             : value);
    }
    return csv;
}

std::string planner_csv_fields(const ComparedRun& run)
{
    return json_fields_as_csv(planner_json_fields(run));
}

std::string planner_table_lines(const ComparedRun& run)
{
    const PlannerSettingsRecord& planner = run.planner;
    char text[512];
    std::string lines;
    std::snprintf(text, sizeof text, "population            %10.0f\n", planner.population);
    lines += text;
    const std::string peak_date = date_of_day(planner, run.summary.peak_day);
    std::snprintf(text, sizeof text, "peak I in persons     %10.2f%s%s\n",
                  in_persons(run.summary.peak_infectious, planner), peak_date.empty() ? "" : " on ",
                  peak_date.c_str());
    lines += text;
    const double below = rt_below_one_day(run);
    // NaN from rt_below_one_day means no whole-day line had R(t) below 1.
    if (std::isnan(below)) {
        lines += "R(t) below 1          never within the span\n";
    } else {
        const std::string date = date_of_day(planner, below);
        std::snprintf(text, sizeof text, "R(t) below 1 from day %10.0f%s%s\n", below,
                      date.empty() ? "" : ", ", date.c_str());
        lines += text;
    }
    return lines;
}

RtPicture rt_picture(const ComparedRun& run)
{
    RtPicture picture;
    picture.values = rt_of_lines(run);
    picture.flags = run.flags;
    put_on_time_axis(picture, run);
    char text[256];
    std::snprintf(text, sizeof text,
                  "R_0 =%6.2f,  Latent period =%6.2f,  Infectious period = %6.2f;  shaded: a "
                  "reduction in force",
                  run.settings.r0, run.settings.latent_period, run.settings.infectious_period);
    picture.caption = text;
    return picture;
}
