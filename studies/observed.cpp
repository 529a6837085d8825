/*
 * Reads observed counts from two-column CSV text into rows of a day and a count, refusing with
 * file and line any row that the model cannot be compared against. Counts are scaled from the
 * given population to MODEL_POPULATION. Rows must be unique, increasing days within the run's span
 * and on its data lines. model_value then finds the model's figure for an observation's day from
 * the stored state and care lines. observed_marks turns both into points for drawing.
 */
#include "studies/observed.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/number_text.h"
#include "engine/calendar.h"
#include "scenario/scenario.h"

namespace {

std::string trimmed(const std::string& text)
{
    // Trims spaces, tabs and carriage returns, so rows saved with CRLF read like LF rows. A row of
    // blanks gives the empty string.
    const std::string::size_type first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string lower(std::string text)
{
    for (char& c : text) {
        // ASCII only, so the result does not depend on the locale.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

// A plain decimal number ("12", "0.5", "1e3"): no infinities, NaNs, hex or
// spaces inside.
bool read_number(const std::string& text, double& value)
{
    // The character filter turns away "inf", "nan", "0x1p3" and inner spaces before read_finite
    // parses the text.
    return text.find_first_not_of("0123456789.eE+-") == std::string::npos &&
           read_finite(text, value);
}

}  // namespace

double observed_population(const PlannerSettingsRecord& planner)
{
    // A population equal to the default counts as not given (0), and read_observed then takes
    // counts as already per model population.
    return planner.population == DEFAULT_POPULATION ? 0.0 : planner.population;
}

namespace {

// Indexed by the ObservedKind value cast to int, so the order must follow that enum.
const char* const KIND_NAMES[] = {"prevalence", "incidence", "admissions", "ward", "icu"};

}  // namespace

const char* observed_kind_name(ObservedKind kind)
{
    return KIND_NAMES[static_cast<int>(kind)];
}

bool is_daily_flow(ObservedKind kind)
{
    return kind == ObservedKind::incidence || kind == ObservedKind::admissions;
}

bool is_of_care(ObservedKind kind)
{
    return kind == ObservedKind::admissions || kind == ObservedKind::ward || kind == ObservedKind::icu;
}

bool observed_kind_of(const std::string& text, ObservedKind& kind)
{
    // An exact, case-sensitive match against the five names.
    for (int k = 0; k < 5; ++k) {
        if (text == KIND_NAMES[k]) {
            kind = static_cast<ObservedKind>(k);
            return true;
        }
    }
    return false;
}

ObservedData read_observed(const std::string& text, const std::string& source,
                           const ObservedOptions& options, double t_max, double time_step)
{
    const auto refuse = [&](int line, const std::string& message) {
        // Messages read as "source:line: message", or "source: message" when line is 0.
        throw ScenarioError(source + (line > 0 ? ":" + std::to_string(line) : "") + ": " + message);
    };
    if (text.size() > MAX_OBSERVED_BYTES) {
        refuse(0, "the file is larger than " + std::to_string(MAX_OBSERVED_BYTES) +
                      " bytes; observed data are at most that");
    }
    // 0 means no population was given. Any other value must be finite and at least 1, and NaN
    // fails the >= test.
    if (options.population != 0.0 && !(options.population >= 1.0 && std::isfinite(options.population))) {
        refuse(0, "the population must be at least 1");
    }
    // Without a population, counts are already per model population and are capped by it. With
    // one, each count is multiplied by MODEL_POPULATION / population.
    const double most = options.population > 0 ? options.population : MODEL_POPULATION;
    const double scale = options.population > 0 ? MODEL_POPULATION / options.population : 1.0;
    long long day0 = 0;
    const bool day0_given = !options.day0.empty();
    if (day0_given && !read_iso_date(options.day0, day0)) {
        refuse(0, "--day0 \"" + shown_text(options.day0) + "\" is not a date (YYYY-MM-DD)");
    }

    ObservedData data;
    data.kind = options.kind;
    data.source = source;
    bool dated = false, header_read = false, first_date = true;
    int line = 0;
    // Spreadsheets save UTF-8 with a byte-order mark before the header.
    const std::string BOM = "\xEF\xBB\xBF";
    // The mark is skipped only at the very start of the text.
    std::string::size_type start = text.compare(0, BOM.size(), BOM) == 0 ? BOM.size() : 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string row = trimmed(text.substr(start, end - start));
        // Blank lines are still counted, so line numbers in messages match the file.
        start = end + 1;
        ++line;
        if (row.empty()) {
            continue;
        }
        const std::string::size_type comma = row.find(',');
        // Exactly one comma per row; a third field or a missing comma is refused.
        if (comma == std::string::npos || row.find(',', comma + 1) != std::string::npos) {
            refuse(line, "expected two fields separated by a comma, not \"" + shown_text(row) + "\"");
        }
        const std::string first = trimmed(row.substr(0, comma));
        const std::string second = trimmed(row.substr(comma + 1));
        // The first row that is not blank must be the header, matched without regard to case.
        if (!header_read) {
            header_read = true;
            const std::string when = lower(first);
            if ((when != "day" && when != "date") || lower(second) != "count") {
                refuse(line, "the header must be \"day,count\" or \"date,count\", not \"" + shown_text(row) + "\"");
            }
            dated = when == "date";
            // --day0 with day-number rows is refused unless day0_from_start_date is set.
            if (day0_given && !dated && !options.day0_from_start_date) {
                refuse(line, "day 0 (--day0) is for rows of dates; these rows are day numbers, "
                             "counted from the run's start");
            }
            continue;
        }
        double day = 0.0;
        if (dated) {
            long long days = 0;
            if (!read_iso_date(first, days)) {
                refuse(line, "\"" + shown_text(first) + "\" is not a date (YYYY-MM-DD)");
            }
            // With no --day0, the first date becomes day 0. For daily flows that row would be day
            // 0, which has no day before it, so it is refused and the message names the previous
            // date as the day 0 to give.
            if (first_date && !day0_given) {
                day0 = days;
                if (is_daily_flow(options.kind)) {
                    refuse(line, "the first date is day 0 when no day 0 is given, and the count "
                                 "of day 0 cannot be compared (it needs the day before): "
                                 "give the day before it as day 0 (--day0 " +
                                     iso_date(days - 1) + ")");
                }
            }
            first_date = false;
            if (days < day0) {
                refuse(line, first + " is before day 0");
            }
            // Dated rows become whole days after day 0.
            day = static_cast<double>(days - day0);
        } else if (!read_number(first, day)) {
            refuse(line, "the day \"" + shown_text(first) + "\" is not a number");
        }
        double count = 0.0;
        if (!read_number(second, count)) {
            refuse(line, "the count \"" + shown_text(second) + "\" is not a number");
        }
        if (count < 0) {
            refuse(line, "the count " + second + " is negative");
        }
        if (count > most) {
            refuse(line, "the count " + second + " is above the population (" +
                             shortest_text(most) + (options.population > 0 ? ")" : " per 100K)"));
        }
        if (day < 0) {
            refuse(line, "the day " + first + " is before day 0");
        }
        // Days must strictly increase; an equal day is reported as given twice.
        if (!data.rows.empty() && !(day > data.rows.back().day)) {
            refuse(line, day == data.rows.back().day
                             ? "day " + shortest_text(day) + " is given twice"
                             : "the days must increase: " + shortest_text(day) + " comes after " +
                                   shortest_text(data.rows.back().day));
        }
        if (day > t_max) {
            refuse(line, "day " + shortest_text(day) + " is beyond the run's span of " +
                             shortest_text(t_max) + " days");
        }
        // A daily count covers the day before it, so it needs a whole day of at least 1.
        if (is_daily_flow(options.kind) && (day < 1 || day != std::floor(day))) {
            refuse(line, std::string("a count of ") +
                             (options.kind == ObservedKind::incidence ? "incidence" : "admissions") +
                             " is of a whole day from day 1 on, not day " + shortest_text(day));
        }
        const double steps = day / time_step;
        if (steps != std::floor(steps)) {
            refuse(line, "day " + shortest_text(day) + " is not on a data line (every " +
                             shortest_text(time_step) + " day)");
        }
        // The count is stored scaled, along with its file line.
        data.rows.push_back(Observation{day, count * scale, line});
    }
    if (data.rows.empty()) {
        refuse(0, header_read ? "no observations after the header" : "the file is empty");
    }
    return data;
}

double model_value(const std::vector<SeirState>& lines, double time_step, ObservedKind kind,
                   double day)
{
    return model_value(lines, {}, time_step, kind, day);
}

double model_value(const std::vector<SeirState>& lines, const std::vector<CareLine>& care,
                   double time_step, ObservedKind kind, double day)
{
    // Gives a line index only when the day falls exactly on a stored line, and -1 otherwise.
    const auto line_of = [&](double d) -> long long {
        const double k = d / time_step;
        return k >= 0 && k == std::floor(k) && k < static_cast<double>(lines.size())
                   ? static_cast<long long>(k)
                   : -1;
    };
    const long long k = line_of(day);
    // NaN marks a day with no stored line, or a care kind when the care lines are missing or too
    // short.
    if (k < 0 || (is_of_care(kind) && static_cast<std::size_t>(k) >= care.size())) {
        return NAN;
    }
    const std::size_t now = static_cast<std::size_t>(k);
    switch (kind) {
    case ObservedKind::prevalence: return lines[now].I;
    case ObservedKind::ward: return care[now][CARE_WARD];
    case ObservedKind::icu: return care[now][CARE_ICU];
    default: break;
    }
    const long long before = line_of(day - 1);
    if (before < 0) {
        return NAN;
    }
    const std::size_t then = static_cast<std::size_t>(before);
    if (kind == ObservedKind::admissions) {
        // Admissions are read as the day's rise in the cumulative admitted figure.
        return care[now][CARE_ADMITTED] - care[then][CARE_ADMITTED];
    }
    // Incidence is the rise in I + R since the day before.
    return (lines[now].I + lines[now].R) - (lines[then].I + lines[then].R);
}

ObservedMarks observed_marks(const ObservedData& data, const std::vector<SeirState>& lines,
                             double time_step)
{
    return observed_marks(data, lines, {}, time_step, 1.0);
}

ObservedMarks observed_marks(const ObservedData& data, const std::vector<SeirState>& lines,
                             const std::vector<CareLine>& care, double time_step, double scale)
{
    // Labels in ObservedKind order, like KIND_NAMES.
    static const char* const LABELS[] = {"observed I", "observed new I/day", "observed admissions/day",
                                         "observed ward beds", "observed ICU beds"};
    ObservedMarks marks;
    for (const Observation& o : data.rows) {
        // The scale applies only to what is drawn; the short overload passes 1.
        marks.points.push_back(ObservedPoint{o.day, o.value * scale});
    }
    marks.label = LABELS[static_cast<int>(data.kind)];
    if (!is_daily_flow(data.kind)) {
        return marks;
    }
    marks.model_label = data.kind == ObservedKind::incidence ? "model new I/day" : "model admissions/day";
    // The model's daily flow is drawn from day 1 until the first day model_value cannot place,
    // which gives NaN.
    for (int day = 1;; ++day) {
        const double value = model_value(lines, care, time_step, data.kind, day);
        if (std::isnan(value)) {
            break;
        }
        marks.model.push_back(ObservedPoint{static_cast<double>(day), value * scale});
    }
    return marks;
}
