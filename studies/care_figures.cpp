/*
 * Derives a run's hospital-care figures from its care lines and presents them as JSON fields, CSV,
 * lines of the summary table and a chart. capacity_figures does the main work: it finds the peak
 * over every line, then counts days over capacity at the first line of each whole day, against
 * beds_on_day. The JSON fields, the table lines and the chart each call capacity_figures or
 * beds_on_day once for the ward and once for the ICU. Occupancy is turned into persons by
 * in_persons with the run's planner settings.
 */
#include "studies/care_figures.h"

#include <cmath>
#include <cstdio>

#include "engine/number_text.h"
#include "engine/run_summary_text.h"
#include "studies/planner_figures.h"

namespace {

std::size_t lines_per_day(const ComparedRun& run)
{
    return static_cast<std::size_t>(std::lround(1.0 / run.settings.time_step));
}

double occupancy(const ComparedRun& run, std::size_t line, bool icu)
{
    return in_persons(run.care_lines[line][icu ? CARE_ICU : CARE_WARD], run.planner);
}

// An empty text, such as a missing date, becomes JSON null; any other text is quoted as it stands.
std::string json_text(const std::string& text)
{
    return text.empty() ? "null" : "\"" + text + "\"";
}

}  // namespace

// Because the changes come in day order, the last change whose day has been reached wins. For
// example, with 100 beds and a change to 150 from day 10, day 9 gives 100 and day 10 gives 150. A
// change with a NaN day is never applied.
double beds_on_day(const CareSettingsRecord& care, bool icu, double day)
{
    double beds = icu ? care.icu_beds : care.hospital_beds;
    // The changes come in the order of their days (the dialog sees to it).
    for (const CareCapacity& change : care.changes) {
        if (!std::isnan(change.from) && change.from <= day) {
            const double count = icu ? change.icu_beds : change.hospital_beds;
            if (!std::isnan(count)) {
                beds = count;
            }
        }
    }
    return beds;
}

CapacityFigures capacity_figures(const ComparedRun& run, bool icu)
{
    // Everything starts as NaN with no capacity, and stays that way for a run with no care lines.
    CapacityFigures figures{NAN, NAN, false, NAN, NAN, NAN};
    for (std::size_t j = 0; j < run.care_lines.size(); ++j) {
        const double value = occupancy(run, j, icu);
        if (j == 0 || value > figures.peak) {
            figures.peak = value;
            figures.peak_day = static_cast<double>(j) * run.settings.time_step;
        }
    }
    const std::size_t per_day = lines_per_day(run);
    double days_over = 0.0, excess = 0.0;
    for (std::size_t j = 0; j < run.care_lines.size(); j += per_day) {
        const double day = static_cast<double>(j / per_day);
        const double beds = beds_on_day(run.care, icu, day);
        // A day without beds is neither over nor under. has_capacity becomes true as soon as any
        // sampled day has beds.
        if (std::isnan(beds)) {
            continue;
        }
        figures.has_capacity = true;
        const double value = occupancy(run, j, icu);
        if (value > beds) {
            days_over += 1.0;
            excess += value - beds;
            if (std::isnan(figures.first_day_over)) {
                figures.first_day_over = day;
            }
        }
    }
    // Without beds on any day, days_over and excess_bed_days stay NaN rather than 0, so "no
    // capacity" can be told apart from "never over".
    if (figures.has_capacity) {
        figures.days_over = days_over;
        figures.excess_bed_days = excess;
    }
    return figures;
}

// The admitted column of the last care line gives the total; a run with no care lines gives NaN.
double total_admissions(const ComparedRun& run)
{
    return run.care_lines.empty() ? NAN
                                  : in_persons(run.care_lines.back()[CARE_ADMITTED], run.planner);
}

// The field order is fixed: admissions, then seven fields for the ward, then the same seven for
// the ICU. care_csv_header depends on this order.
std::vector<std::pair<std::string, std::string>> care_json_fields(const ComparedRun& run)
{
    std::vector<std::pair<std::string, std::string>> fields = {
        {"admissions", figure_text(total_admissions(run), true)}};
    for (const bool icu : {false, true}) {
        const std::string kind = icu ? "icu" : "ward";
        const CapacityFigures f = capacity_figures(run, icu);
        fields.emplace_back(kind + "_peak", figure_text(f.peak, true));
        fields.emplace_back(kind + "_peak_day", figure_text(f.peak_day, true));
        fields.emplace_back(kind + "_peak_date", json_text(date_of_day(run.planner, f.peak_day)));
        fields.emplace_back(kind + "_first_day_over", figure_text(f.first_day_over, true));
        fields.emplace_back(kind + "_first_date_over",
                            json_text(date_of_day(run.planner, f.first_day_over)));
        fields.emplace_back(kind + "_days_over", figure_text(f.days_over, true));
        fields.emplace_back(kind + "_excess_bed_days", figure_text(f.excess_bed_days, true));
    }
    return fields;
}

// The header is built from an empty run, so its names match care_json_fields exactly; the values
// are thrown away.
std::string care_csv_header()
{
    std::string header;
    for (const auto& field : care_json_fields(ComparedRun{})) {
        header += "," + field.first;
    }
    return header;
}

std::string care_csv_fields(const ComparedRun& run)
{
    return json_fields_as_csv(care_json_fields(run));
}

std::string care_table_lines(const ComparedRun& run)
{
    char text[512];
    std::string lines;
    // The text goes into a fixed buffer. snprintf truncates anything longer rather than
    // overrunning the buffer.
    std::snprintf(text, sizeof text, "admissions            %10.2f persons\n", total_admissions(run));
    lines += text;
    for (const bool icu : {false, true}) {
        const CapacityFigures f = capacity_figures(run, icu);
        const std::string date = date_of_day(run.planner, f.peak_day);
        // A date, when date_of_day gives one, follows the day after a comma; otherwise nothing is
        // added.
        std::snprintf(text, sizeof text, "%-21s %10.2f on day %.2f%s%s\n",
                      icu ? "ICU peak" : "ward peak", f.peak, f.peak_day, date.empty() ? "" : ", ",
                      date.c_str());
        lines += text;
        // Without beds on any day, only the peak line is printed for that capacity.
        if (!f.has_capacity) {
            continue;
        }
        if (std::isnan(f.first_day_over)) {
            std::snprintf(text, sizeof text, "%-21s never over capacity\n", icu ? "ICU beds" : "ward beds");
        } else {
            const std::string over = date_of_day(run.planner, f.first_day_over);
            std::snprintf(text, sizeof text,
                          "%-21s over capacity from day %.0f%s%s: %.0f days, %.2f bed-days above\n",
                          icu ? "ICU beds" : "ward beds", f.first_day_over, over.empty() ? "" : ", ",
                          over.c_str(), f.days_over, f.excess_bed_days);
        }
        lines += text;
    }
    return lines;
}

CarePicture care_picture(const ComparedRun& run)
{
    CarePicture picture;
    for (std::size_t j = 0; j < run.care_lines.size(); ++j) {
        const double t = static_cast<double>(j) * run.settings.time_step;
        picture.ward.push_back(occupancy(run, j, false));
        picture.icu.push_back(occupancy(run, j, true));
        // The beds are looked up at the floor of t, so the bed line steps at whole days, as
        // capacity_figures counts them.
        picture.ward_beds.push_back(beds_on_day(run.care, false, std::floor(t)));
        picture.icu_beds.push_back(beds_on_day(run.care, true, std::floor(t)));
    }
    put_on_time_axis(picture, run);
    char text[256];
    std::snprintf(text, sizeof text,
                  "Of the newly infectious %.3g need a bed after %.3g days; %.3g of them in ICU; "
                  "stays %.3g and %.3g days",
                  run.care.hospital_fraction, run.care.admission_delay, run.care.icu_fraction,
                  run.care.hospital_stay, run.care.icu_stay);
    picture.caption = text;
    return picture;
}
