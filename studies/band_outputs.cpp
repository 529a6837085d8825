/*
 * Turns a finished band into its outputs: a CSV of every line with every figure, a JSON of the
 * summary, the central run's figures and optionally one quantity's lines, a fixed-width text
 * table, and a BandPicture for drawing. The quantity a caller asks for is first narrowed by
 * shown_quantity to one the band holds, and figures_of then picks that quantity's figures from
 * each line. Beside the members' figures, central_values and central_figure read the same quantity
 * or summary name from the central run. The CSV writes numbers with shortest_text, the JSON with
 * figure_text and the table with table_number.
 */
#include "studies/band.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/number_text.h"
#include "engine/run_summary_text.h"
#include "engine/run_summary.h"
#include "studies/care_figures.h"
#include "studies/planner_figures.h"

namespace {

// Prefixes of the four compartment column groups in the CSV, in the order of line.compartments.
const char* const COMPARTMENT_LETTERS[MAX_EQUATIONS] = {"S", "E", "I", "R"};

// One column per entry of BAND_FIGURE_NAMES, each named prefix plus name; the leading comma
// follows the columns already written.
void add_header(std::string& csv, const char* prefix)
{
    for (const char* name : BAND_FIGURE_NAMES) {
        csv += std::string(",") + prefix + name;
    }
}

// Writes the values in the order of the names in add_header, so each header lines up with its row.
void add_figures(std::string& csv, const BandFigures& figures)
{
    for (const double v : figures) {
        csv += "," + shortest_text(v);
    }
}

// What the band can show of the quantity asked for: a care quantity with
// care, R(t) when the band has it, else a compartment (the nearest).
int shown_quantity(const Band& band, int quantity)
{
    // Care is tested before R(t) because the R(t) test takes every number at or above QUANTITY_RT.
    // Any other number is clamped to a compartment, e.g. -1 to 0.
    if (quantity >= QUANTITY_WARD && quantity <= QUANTITY_OVER && band.request.base.care) {
        return quantity;
    }
    if (quantity >= QUANTITY_RT && band.request.with_rt) {
        return QUANTITY_RT;
    }
    return std::max(0, std::min(3, quantity));
}

const BandFigures& figures_of(const BandLine& line, int quantity)
{
    // The default branch indexes compartments directly, so it needs a quantity from 0 to 3 as
    // shown_quantity leaves it; QUANTITY_OVER has no figures here, and callers test for it first.
    switch (quantity) {
    case QUANTITY_RT: return line.rt;
    case QUANTITY_WARD: return line.ward;
    case QUANTITY_ICU: return line.icu;
    default: return line.compartments[quantity];
    }
}

// The central run's values of a quantity (not the chance over capacity),
// line by line.
std::vector<double> central_values(const Band& band, int quantity)
{
    const ComparedRun& central = band.central;
    if (quantity == QUANTITY_RT) {
        return rt_of_lines(central);
    }
    std::vector<double> values;
    if (quantity == QUANTITY_WARD || quantity == QUANTITY_ICU) {
        for (const CareLine& care : central.care_lines) {
            // Each care line's ward or ICU entry is converted to persons with the central run's
            // planner.
            values.push_back(in_persons(care[quantity == QUANTITY_ICU ? CARE_ICU : CARE_WARD], central.planner));
        }
        return values;
    }
    for (const SeirState& state : central.lines) {
        values.push_back(state_value(state, quantity));
    }
    return values;
}

// The central run's figure of the summary's name; NaN for none.
double central_figure(const Band& band, const std::string& name)
{
    // Plain names come first; other names are read as a ward_ or icu_ prefix plus a figure, e.g.
    // "icu_days_over" gives the ICU figures' days_over. Names matching neither give NaN.
    const RunSummary& c = band.central.summary;
    if (name == "peak_infectious") return c.peak_infectious;
    if (name == "peak_day") return c.peak_day;
    if (name == "attack_rate") return attack_rate(c);
    if (name == "days_under_reduction") return days_under_reduction(c);
    if (name == "rt_below_one_day") return rt_below_one_day(band.central);
    for (const bool icu : {false, true}) {
        const std::string kind = icu ? "icu_" : "ward_";
        // rfind from position 0 tests only for a prefix.
        if (name.rfind(kind, 0) != 0) {
            continue;
        }
        const CapacityFigures f = capacity_figures(band.central, icu);
        const std::string figure = name.substr(kind.size());
        if (figure == "peak") return f.peak;
        if (figure == "days_over") return f.days_over;
        if (figure == "excess_bed_days") return f.excess_bed_days;
    }
    return NAN;
}

}  // namespace

int band_quantity_of(const std::string& letter)
{
    // The care words are tried before the compartment letters.
    if (letter == "ward") return QUANTITY_WARD;
    if (letter == "icu") return QUANTITY_ICU;
    if (letter == "over") return QUANTITY_OVER;
    return compartment_of(letter);
}

std::string band_csv(const Band& band)
{
    const PlannerSettingsRecord& planner = band.central.planner;
    // Header and rows are written by the same sequence of tests (date, four compartments,
    // not_finite, R(t), care), so a column added to one must be added to the other in the same
    // place.
    std::string csv = planner.dated ? "index,t,date" : "index,t";
    for (const char* letter : COMPARTMENT_LETTERS) {
        add_header(csv, (std::string(letter) + "_").c_str());
    }
    csv += ",not_finite";
    if (band.request.with_rt) {
        add_header(csv, "rt_");
    }
    const bool care = band.request.base.care;
    if (care) {
        add_header(csv, "ward_");
        add_header(csv, "icu_");
        csv += ",ward_over_share,icu_over_share";
    }
    csv += "\n";
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        const BandLine& line = band.lines[j];
        // The index is the line's position, counting from 0.
        csv += std::to_string(j) + "," + shortest_text(line.t);
        if (planner.dated) {
            csv += "," + date_of_day(planner, line.t);
        }
        for (const BandFigures& figures : line.compartments) {
            add_figures(csv, figures);
        }
        // Per line, the count of members whose value there is not finite.
        csv += "," + std::to_string(line.not_finite);
        if (band.request.with_rt) {
            add_figures(csv, line.rt);
        }
        if (care) {
            add_figures(csv, line.ward);
            add_figures(csv, line.icu);
            csv += "," + shortest_text(line.ward_over_share) + "," + shortest_text(line.icu_over_share);
        }
        csv += "\n";
    }
    return csv;
}

namespace {


std::string json_figures(const BandFigures& figures)
{
    std::string json = "{";
    // One key per figure name, in the order of BAND_FIGURE_NAMES, with a comma before every key
    // but the first.
    for (int k = 0; k < BAND_FIGURES; ++k) {
        json += std::string(k > 0 ? ", " : "") + "\"" + BAND_FIGURE_NAMES[k] +
                "\": " + figure_text(figures[static_cast<std::size_t>(k)], true);
    }
    return json + "}";
}

}  // namespace

std::string band_json(const Band& band, int compartment, bool with_lines)
{
    const int c = shown_quantity(band, compartment);
    const PlannerSettingsRecord& planner = band.central.planner;
    // The share over capacity has no central series, so central stays empty for it.
    const std::vector<double> central = c == QUANTITY_OVER ? std::vector<double>() : central_values(band, c);
    std::string json = "{\n  \"members\": " + std::to_string(band.members) + ",\n  \"design\": \"" +
                       (band.request.design == BandDesign::grid ? "grid" : "sobol") +
                       "\",\n  \"members_not_finite\": " + std::to_string(band.members_not_finite) +
                       ",\n  \"ranges\": [";
    for (std::size_t j = 0; j < band.request.ranges.size(); ++j) {
        const BandRange& range = band.request.ranges[j];
        json += std::string(j > 0 ? ", " : "") + "{\"key\": " + json_string(range.key) +
                ", \"low\": " + figure_text(range.low, true) + ", \"high\": " + figure_text(range.high, true) +
                "}";
    }
    json += "],\n  \"summary\": {";
    for (std::size_t k = 0; k < band.summary.size(); ++k) {
        json += std::string(k > 0 ? "," : "") + "\n    " + json_string(band.summary[k].first) +
                ": " + json_figures(band.summary[k].second);
    }
    json += "\n  },\n  \"central\": {";
    // Every name here must be one that central_figure knows; with care, six capacity names are
    // added.
    std::vector<std::string> central_names = {"peak_infectious", "peak_day", "attack_rate",
                                              "days_under_reduction"};
    if (band.request.base.care) {
        for (const char* name : {"ward_peak", "icu_peak", "ward_days_over", "icu_days_over",
                                 "ward_excess_bed_days", "icu_excess_bed_days"}) {
            central_names.push_back(name);
        }
    }
    for (std::size_t k = 0; k < central_names.size(); ++k) {
        json += std::string(k > 0 ? ", " : "") + "\"" + central_names[k] +
                "\": " + figure_text(central_figure(band, central_names[k]), true);
    }
    json += "},\n  \"compartment\": \"" + quantity_letter(c) + "\"";
    // Without lines the object ends after the quantity's name.
    if (!with_lines) {
        return json + "\n}\n";
    }
    json += ",\n  \"lines\": [";
    for (std::size_t j = 0; j < band.lines.size(); ++j) {
        const BandLine& line = band.lines[j];
        json += std::string(j > 0 ? "," : "") + "\n    {\"t\": " + figure_text(line.t, true);
        if (planner.dated) {
            json += ", \"date\": \"" + date_of_day(planner, line.t) + "\"";
        }
        // The share rows carry the two shares and no central value.
        if (c == QUANTITY_OVER) {
            json += ", \"ward_over_share\": " + figure_text(line.ward_over_share, true) +
                    ", \"icu_over_share\": " + figure_text(line.icu_over_share, true) + "}";
            continue;
        }
        const BandFigures& figures = figures_of(line, c);
        for (int k = 0; k < BAND_FIGURES; ++k) {
            json += std::string(", \"") + BAND_FIGURE_NAMES[k] +
                    "\": " + figure_text(figures[static_cast<std::size_t>(k)], true);
        }
        // Where the central series is shorter than the band's lines, the central value is written
        // as NaN.
        const double central_value = j < central.size() ? central[j] : NAN;
        json += ", \"central\": " + figure_text(central_value, true) + "}";
    }
    return json + "\n  ]\n}\n";
}

std::string band_table(const Band& band)
{
    char line[256];
    std::snprintf(line, sizeof line, "Band of %llu runs (%s): ", band.members,
                  band.request.design == BandDesign::grid ? "grid" : "Sobol points");
    std::string table = line + band_ranges_text(band.request) + "\n";
    // The header names the columns that each row fills below: the summary's figures in their
    // order, then the central run's figure.
    std::snprintf(line, sizeof line, "%-22s %10s %10s %10s %10s %10s %10s %10s %10s\n", "figure",
                  "min", "P5", "P25", "median", "P75", "P95", "max", "central");
    table += line;
    for (std::size_t k = 0; k < band.summary.size(); ++k) {
        const BandFigures& f = band.summary[k].second;
        std::snprintf(line, sizeof line, "%-22s", band.summary[k].first.c_str());
        table += line;
        for (const double figure : f) {
            // Width 10, 6 significant digits, 'g' format.
            table += " " + table_number(figure, 10, 6, "", 'g');
        }
        table += " " + table_number(central_figure(band, band.summary[k].first), 10, 6, "", 'g') + "\n";
    }
    // The note appears only when some member was not finite.
    if (band.members_not_finite > 0) {
        std::snprintf(line, sizeof line,
                      "not finite: %llu of the %llu runs left the range of numbers (an overflow to\n"
                      "infinity or an undefined value); the figures count them as they are\n",
                      band.members_not_finite, band.members);
        table += line;
    }
    return table;
}

BandPicture band_picture(const Band& band, int compartment)
{
    BandPicture picture;
    picture.compartment = shown_quantity(band, compartment);
    picture.planner = band.central.planner;
    // The share over capacity fills only the two share series; every other quantity fills lines
    // and the central series.
    if (picture.compartment == QUANTITY_OVER) {
        for (const BandLine& line : band.lines) {
            picture.over_ward.push_back(line.ward_over_share);
            picture.over_icu.push_back(line.icu_over_share);
        }
    } else {
        for (const BandLine& line : band.lines) {
            picture.lines.push_back(figures_of(line, picture.compartment));
        }
        picture.central = central_values(band, picture.compartment);
    }
    if (picture.compartment == QUANTITY_WARD || picture.compartment == QUANTITY_ICU) {
        for (const BandLine& line : band.lines) {
            // Beds are read for the whole day of each line, e.g. t = 3.75 reads day 3.
            picture.beds.push_back(
                beds_on_day(band.central.care, picture.compartment == QUANTITY_ICU, std::floor(line.t)));
        }
    }
    picture.time_step = band.time_step;
    picture.ranges = band_ranges_text(band.request);
    picture.members = band.members;
    picture.axis_given = false;
    // True when any of the base's texts has a key beginning with "axis.".
    for (const auto& given : band.request.base.texts) {
        picture.axis_given = picture.axis_given || given.first.rfind("axis.", 0) == 0;
    }
    const SimulationSettingsRecord& s = band.central.settings;
    picture.x_min = s.x_min;
    picture.x_max = s.x_max;
    picture.y_min = s.y_min;
    picture.y_max = s.y_max;
    return picture;
}
