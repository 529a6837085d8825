// valdoric-cli's hospital care as a planner uses it: the run itself is the
// same with care as without, the figures against capacity are what the day
// table adds up to, capacity changes on its day, a comparison's runs have
// the figures of the single runs, and the care view says what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace {

class CareCommand : public testing::Test {
protected:
    ScratchFolder folder_;
};

// The day table as rows of named fields.
std::vector<std::map<std::string, std::string>> day_table(const std::string& csv)
{
    const std::vector<std::string> lines = lines_of(csv);
    const std::vector<std::string> names = split(lines.front(), ',');
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> fields = split(lines[k], ',');
        std::map<std::string, std::string> row;
        for (std::size_t n = 0; n < names.size(); ++n) {
            row[names[n]] = fields.at(n);
        }
        rows.push_back(row);
    }
    return rows;
}

double number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

const char* const CARE = " --care 0.03,4,7,0.25,11";

// printf's text, for the lines the tests expect.
template <typename... Args>
std::string printed(const char* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A JSON figure as a number, and a JSON text without its quotes.
double figure(const std::map<std::string, std::string>& figures, const std::string& key)
{
    return number(figures.at(key));
}

std::string unquoted(const std::string& text)
{
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

// The line of a text that starts with the given words.
std::string line_starting(const std::string& text, const std::string& start)
{
    for (const std::string& line : lines_of(text)) {
        if (line.compare(0, start.size(), start) == 0) {
            return line;
        }
    }
    return "(no line starts \"" + start + "\")";
}

TEST_F(CareCommand, TheRunIsTheSameWithCare)
{
    for (const char* mode : {"", " --one-time 0.5,20,70", " --intermittent 0.8,300,60"}) {
        ASSERT_EQ(cli(std::string("run --data plain.dat --table plain.csv") + mode).status, 0);
        ASSERT_EQ(cli(std::string("run --data care.dat --table care.csv --beds 100,10") + CARE + mode).status, 0);
        EXPECT_EQ(read_file_bytes("care.dat"), read_file_bytes("plain.dat")) << mode;
        const auto plain = day_table(read_file_bytes("plain.csv"));
        const auto care = day_table(read_file_bytes("care.csv"));
        ASSERT_EQ(plain.size(), care.size());
        for (std::size_t d = 0; d < plain.size(); ++d) {
            for (const char* name : {"S", "E", "I", "R", "new_infectious", "rt"}) {
                ASSERT_EQ(plain[d].at(name), care[d].at(name)) << mode << " day " << d << " " << name;
            }
        }
    }
}

// Days over capacity and excess bed-days, counted at whole days from the
// day table; a change of capacity from its day on; no beds or beds beyond
// any occupancy never over.
TEST_F(CareCommand, FiguresAgainstCapacityAreWhatTheDayTableAddsUpTo)
{
    const std::string beds = " --population 250000 --beds 300,40 --capacity 90,400, --capacity 120,,25";
    const Outcome table = cli(std::string("run --table -") + CARE + beds);
    ASSERT_EQ(table.status, 0) << table.err;
    const auto rows = day_table(table.out);
    for (const bool icu : {false, true}) {
        const std::string kind = icu ? "icu" : "ward";
        double days = 0, excess = 0, first = NAN;
        for (std::size_t d = 0; d < rows.size(); ++d) {
            // The beds in force: from day 0, from day 90 ward 400, from day
            // 120 ICU 25.
            const double expected_beds = icu ? (d >= 120 ? 25 : 40) : (d >= 90 ? 400 : 300);
            EXPECT_EQ(number(rows[d].at(kind + "_beds")), expected_beds) << kind << " day " << d;
            const double occupied = number(rows[d].at(kind));
            if (occupied > expected_beds) {
                days += 1;
                excess += occupied - expected_beds;
                first = std::isnan(first) ? static_cast<double>(d) : first;
            }
        }
        const auto figures = json_figures(cli(std::string("run --json") + CARE + beds).out);
        ASSERT_GT(days, 0) << kind;
        EXPECT_EQ(number(figures.at(kind + "_days_over")), days) << kind;
        EXPECT_NEAR(number(figures.at(kind + "_excess_bed_days")), excess, 1e-9 * excess) << kind;
        EXPECT_EQ(number(figures.at(kind + "_first_day_over")), first) << kind;
    }
    // No beds at all: a day is over when anyone is in a bed, so day 0
    // (nobody admitted yet, exactly as many in beds as there are beds) is
    // not.
    const auto empty_rows = day_table(cli(std::string("run --table - --beds 0,0") + CARE).out);
    const auto empty = json_figures(cli(std::string("run --json --beds 0,0") + CARE).out);
    for (const char* kind : {"ward", "icu"}) {
        double days = 0;
        for (const auto& row : empty_rows) {
            days += number(row.at(kind)) > 0 ? 1 : 0;
        }
        EXPECT_EQ(number(empty_rows.front().at(kind)), 0) << kind;
        EXPECT_EQ(number(empty.at(std::string(kind) + "_days_over")), days) << kind;
        EXPECT_GT(number(empty.at(std::string(kind) + "_first_day_over")), 0) << kind;
    }
    // A run of day 0 alone is compared with its beds on that day.
    const auto one_day = json_figures(cli(std::string("run --json --t-max 0 --beds 10,2") + CARE).out);
    EXPECT_EQ(one_day.at("ward_days_over"), "0");
    EXPECT_EQ(one_day.at("icu_excess_bed_days"), "0");
    // Nobody needing a bed: the peak of zero is on the first day it is.
    const auto nobody = json_figures(cli("run --json --care 0,4,7,0.25,11").out);
    EXPECT_EQ(nobody.at("ward_peak"), "0");
    EXPECT_EQ(nobody.at("ward_peak_day"), "0");
    EXPECT_EQ(nobody.at("icu_peak_day"), "0");
    const auto ample = json_figures(cli(std::string("run --json --beds 1e300,1e300") + CARE).out);
    EXPECT_EQ(ample.at("ward_days_over"), "0");
    EXPECT_EQ(ample.at("icu_excess_bed_days"), "0");
    EXPECT_EQ(ample.at("ward_first_day_over"), "null");
    // Without a start date the days have no dates.
    for (const char* key : {"ward_peak_date", "ward_first_date_over", "icu_peak_date", "icu_first_date_over"}) {
        EXPECT_EQ(ample.at(key), "null") << key;
    }
    const auto none = json_figures(cli(std::string("run --json") + CARE).out);
    EXPECT_EQ(none.at("ward_days_over"), "null");
    EXPECT_NE(none.at("ward_peak"), "null");
    EXPECT_EQ(json_figures(cli("run --json").out).count("ward_peak"), 0u);
}

// A comparison's runs have the care figures of the runs alone; the days and
// bed-days averted are the baseline's less the run's.
TEST_F(CareCommand, ComparedRunsHaveTheFiguresOfTheRunsAlone)
{
    write_text("open.toml", "name = \"open\"\npopulation = 250000\n[care]\nhospital_beds = 300\nicu_beds = 40\n");
    write_text("shut.toml", "name = \"shut\"\npopulation = 250000\n[care]\nhospital_beds = 300\nicu_beds = 40\n"
                            "[[one_time]]\nreduction = 0.5\nfrom = 30\nto = 90\n");
    const Outcome compared = cli("compare open.toml shut.toml --baseline-scenario open.toml --json");
    ASSERT_EQ(compared.status, 0) << compared.err;
    for (const char* name : {"open", "shut"}) {
        const auto alone = json_figures(cli(std::string("run --json --scenario ") + name + ".toml").out);
        const std::string::size_type at = compared.out.find(std::string("{\"name\": \"") + name + "\", \"baseline\": false");
        ASSERT_NE(at, std::string::npos) << compared.out;
        const auto run = json_figures(compared.out.substr(at, compared.out.find('}', at) - at + 1));
        for (const char* key : {"admissions", "ward_peak", "ward_days_over", "ward_excess_bed_days",
                                "icu_peak_day", "icu_first_day_over", "icu_days_over"}) {
            EXPECT_EQ(run.at(key), alone.at(key)) << name << " " << key;
        }
        if (std::string(name) == "shut") {
            const auto base = json_figures(cli("run --json --scenario open.toml").out);
            EXPECT_EQ(number(run.at("ward_days_over_averted")),
                      number(base.at("ward_days_over")) - number(alone.at("ward_days_over")));
        }
    }
    // The sweep's rows have them too.
    EXPECT_NE(lines_of(cli("sweep --vary r0=2:3:1 --out - --beds 100,10").out)[1].find(",ward_days_over,"),
              std::string::npos);
}

// The summary's care lines give the figures of the JSON (which the day table
// checks above), in their places: the ward over its beds from a day, the
// ICU never; dates only with a start date, bed lines only with beds.
TEST_F(CareCommand, TheSummarysCareLinesAreTheJsonFigures)
{
    const std::string town = std::string(" --population 250000 --beds 300,100000") + CARE;
    for (const bool dated : {false, true}) {
        const std::string args = town + (dated ? " --start-date 2027-01-04" : "");
        const auto f = json_figures(cli("run --json" + args).out);
        const Outcome summary = cli("run --summary" + args);
        ASSERT_EQ(summary.status, 0) << summary.err;
        const auto date = [&](const std::string& key) {
            return dated ? ", " + unquoted(f.at(key)) : std::string();
        };
        EXPECT_EQ(line_starting(summary.out, "population"), "population                250000");
        EXPECT_EQ(line_starting(summary.out, "peak I in persons"),
                  printed("peak I in persons     %10.2f", figure(f, "peak_infectious_persons")) +
                      (dated ? " on " + unquoted(f.at("peak_date")) : std::string()));
        EXPECT_EQ(line_starting(summary.out, "admissions"),
                  printed("admissions            %10.2f persons", figure(f, "admissions")));
        EXPECT_EQ(line_starting(summary.out, "ward peak"),
                  printed("ward peak             %10.2f on day %.2f", figure(f, "ward_peak"),
                          figure(f, "ward_peak_day")) + date("ward_peak_date"));
        EXPECT_EQ(line_starting(summary.out, "ICU peak"),
                  printed("ICU peak              %10.2f on day %.2f", figure(f, "icu_peak"),
                          figure(f, "icu_peak_day")) + date("icu_peak_date"));
        ASSERT_GT(figure(f, "ward_days_over"), 0);
        EXPECT_EQ(line_starting(summary.out, "ward beds"),
                  printed("ward beds             over capacity from day %.0f", figure(f, "ward_first_day_over")) +
                      date("ward_first_date_over") +
                      printed(": %.0f days, %.2f bed-days above", figure(f, "ward_days_over"),
                              figure(f, "ward_excess_bed_days")));
        EXPECT_EQ(line_starting(summary.out, "ICU beds"), "ICU beds              never over capacity");
    }
    const Outcome no_beds = cli(std::string("run --summary") + CARE);
    EXPECT_NE(no_beds.out.find("\nward peak "), std::string::npos) << no_beds.out;
    EXPECT_EQ(no_beds.out.find("beds "), std::string::npos) << no_beds.out;
}

// The comparison table's planner columns and care sections hold each run's
// own figures, a run without care says so, and the averted days and
// bed-days are the baseline's less the run's; its CSV leaves a run without
// care empty in the care columns.
TEST_F(CareCommand, TheComparisonTableHasEachRunsCareFigures)
{
    const std::string town = "population = 250000\nstart_date = 2027-01-04\n[care]\nhospital_beds = 300\nicu_beds = 40\n";
    write_text("open.toml", "name = \"open\"\n" + town);
    write_text("shut.toml", "name = \"shut\"\n" + town + "[[one_time]]\nreduction = 0.5\nfrom = 30\nto = 90\n");
    write_text("plain.toml", "name = \"plain\"\n");
    const std::string files = "compare shut.toml plain.toml --baseline-scenario open.toml";
    const Outcome table = cli(files);
    ASSERT_EQ(table.status, 0) << table.err;
    const auto open = json_figures(cli("run --json --scenario open.toml").out);
    const auto shut = json_figures(cli("run --json --scenario shut.toml").out);
    EXPECT_EQ(words(lines_of(table.out).front()),
              (std::vector<std::string>{"run", "peak", "I", "day", "attack", "reduced", "averted", "lowered",
                                        "lowered%", "delayed", "peak", "persons", "R<1", "from"}));
    // The first table's last columns: peak persons and the date R(t) falls below 1.
    const std::vector<std::string> first = words(line_starting(table.out, "shut "));
    ASSERT_GE(first.size(), 3u) << table.out;
    EXPECT_EQ(first[first.size() - 2], printed("%.2f", figure(shut, "peak_infectious_persons")));
    EXPECT_EQ(first.back(), unquoted(shut.at("rt_below_one_date")));
    const std::string care = table.out.substr(table.out.find("\ncare "));
    EXPECT_EQ(words(line_starting(care, "care ")),
              (std::vector<std::string>{"care", "admitted", "ward", "peak", "days", "over", "bed-days", "ICU",
                                        "peak", "days", "over", "bed-days"}));
    for (const auto* run : {&open, &shut}) {
        const std::string name = run == &open ? "open" : "shut";
        const std::vector<std::string> expected = {
            name,
            printed("%.1f", figure(*run, "admissions")),
            printed("%.1f", figure(*run, "ward_peak")),
            printed("%.0f", figure(*run, "ward_days_over")),
            printed("%.1f", figure(*run, "ward_excess_bed_days")),
            printed("%.1f", figure(*run, "icu_peak")),
            printed("%.0f", figure(*run, "icu_days_over")),
            printed("%.1f", figure(*run, "icu_excess_bed_days")),
        };
        EXPECT_EQ(words(line_starting(care, name + " ")), expected) << care;
    }
    EXPECT_EQ(words(line_starting(care, "plain ")), (std::vector<std::string>{"plain", "(no", "care", "settings)"}));
    const std::string averted = care.substr(care.find("\naverted "));
    EXPECT_EQ(words(line_starting(averted, "averted ")),
              (std::vector<std::string>{"averted", "ward", "days", "bed-days", "ICU", "days", "bed-days"}));
    const std::vector<std::string> shut_averted = {
        "shut",
        printed("%.0f", figure(open, "ward_days_over") - figure(shut, "ward_days_over")),
        printed("%.1f", figure(open, "ward_excess_bed_days") - figure(shut, "ward_excess_bed_days")),
        printed("%.0f", figure(open, "icu_days_over") - figure(shut, "icu_days_over")),
        printed("%.1f", figure(open, "icu_excess_bed_days") - figure(shut, "icu_excess_bed_days")),
    };
    EXPECT_EQ(words(line_starting(averted, "shut ")), shut_averted) << averted;
    EXPECT_EQ(line_starting(averted, "plain ").find("(no line"), 0u) << averted;
    EXPECT_NE(shut_averted[2], "0.0");

    const auto rows = day_table(cli(files + " --csv -").out);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        const auto* alone = row.at("name") == "shut" ? &shut : row.at("name") == "open" ? &open : nullptr;
        for (const char* key : {"admissions", "ward_peak", "icu_days_over", "icu_excess_bed_days", "ward_peak_date"}) {
            EXPECT_EQ(row.at(key), alone ? unquoted(alone->at(key)) : "") << row.at("name") << " " << key;
        }
    }
}

// A band with care: the beds occupied and the chance over capacity in the
// CSV, the JSON and the chart.
TEST_F(CareCommand, BandsOfCareAreInEveryOutput)
{
    const std::string band = std::string("band --range r0=1.5:3 --samples 40 --beds 150,15") + CARE;
    const Outcome csv = cli(band + " --csv -");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = day_table(csv.out);
    ASSERT_EQ(rows.size(), 801u);
    double largest_share = 0.0;
    for (const auto& row : rows) {
        ASSERT_LE(number(row.at("icu_min")), number(row.at("icu_max")));
        const double share = number(row.at("ward_over_share"));
        ASSERT_TRUE(share >= 0.0 && share <= 1.0) << row.at("ward_over_share");
        // A share of 40 runs.
        ASSERT_EQ(share * 40, std::round(share * 40));
        largest_share = std::max(largest_share, share);
    }
    EXPECT_GT(largest_share, 0.0);
    // Beds in the ward only: the ICU has no share over its beds on any line.
    const auto ward_only = day_table(cli(std::string("band --range r0=1.5:3 --samples 40 --beds 150,") + CARE + " --csv -").out);
    ASSERT_EQ(ward_only.size(), 801u);
    for (const auto& row : ward_only) {
        ASSERT_EQ(row.at("icu_over_share"), "nan") << row.at("t");
        ASSERT_NE(row.at("ward_over_share"), "nan") << row.at("t");
    }
    // The central run's occupancy is in persons of the population, as the
    // run's own day table gives it (R_0 2.25, the range's middle).
    const std::string town = " --population 250000" + std::string(CARE);
    const std::string ward_json = cli("band --range r0=1.5:3 --samples 40 --compartment ward --json" + town).out;
    const std::string::size_type day60 = ward_json.find("{\"t\": 60,");
    ASSERT_NE(day60, std::string::npos) << ward_json;
    const std::string::size_type central = ward_json.find("\"central\": ", day60) + 11;
    const auto run_rows = day_table(cli("run --r0 2.25 --table -" + town).out);
    EXPECT_EQ(ward_json.substr(central, ward_json.find('}', central) - central), run_rows[60].at("ward"));
    // The central run's figures against its beds are the run's own.
    const std::string whole = cli(band + " --json").out;
    const auto central_figures = json_object_at(whole, "\"central\": {");
    ASSERT_FALSE(central_figures.empty());
    const auto alone = json_figures(cli(std::string("run --r0 2.25 --json --beds 150,15") + CARE).out);
    for (const char* key : {"peak_infectious", "ward_peak", "icu_peak", "ward_days_over", "icu_days_over",
                            "ward_excess_bed_days", "icu_excess_bed_days"}) {
        EXPECT_EQ(central_figures.at(key), alone.at(key)) << key;
    }
    const Outcome json = cli(band + " --compartment over --json");
    EXPECT_NE(json.out.find("\"compartment\": \"over\""), std::string::npos);
    EXPECT_NE(json.out.find("\"ward_over_share\": "), std::string::npos);
    EXPECT_NE(json.out.find("\"ward_excess_bed_days\": {\"min\": "), std::string::npos);
    const Outcome table = cli(band);
    EXPECT_NE(table.out.find("icu_days_over"), std::string::npos) << table.out;
    for (const char* quantity : {"ward", "icu", "over"}) {
        ASSERT_EQ(cli(band + " --compartment " + quantity + " --chart c.svg").status, 0);
        const std::string svg = read_file_bytes("c.svg");
        const std::string title = std::string(quantity) == "over" ? "chance over capacity over 40 runs"
                                  : std::string(quantity) == "ward" ? "band of ward beds occupied"
                                                                   : "band of ICU beds occupied";
        EXPECT_NE(svg.find(title), std::string::npos) << quantity;
        EXPECT_NE(cli(band + " --compartment " + quantity + " --json").out.find(
                      std::string("\"compartment\": \"") + quantity + "\""),
                  std::string::npos)
            << quantity;
    }
}

// The band's legend names the beds only where there are beds.
TEST_F(CareCommand, TheBandsLegendHasBedsOnlyWithBeds)
{
    for (const bool beds : {false, true}) {
        ASSERT_EQ(cli(std::string("band --range r0=2:3 --points 2 --compartment ward --chart b.svg") +
                      (beds ? " --beds 30,4" : "") + CARE)
                      .status,
                  0);
        const std::string svg = read_file_bytes("b.svg");
        EXPECT_EQ(svg.find("beds (central run)") != std::string::npos, beds) << beds;
    }
}

TEST_F(CareCommand, TheCareViewSaysWhatItShows)
{
    ASSERT_EQ(cli(std::string("run --view care --chart c.svg --beds 300,40 --capacity 100,400,") + CARE).status, 0);
    const std::string svg = read_file_bytes("c.svg");
    const std::string::size_type begin = svg.find("<desc>") + 6;
    const std::vector<std::string> texts = lines_of(svg.substr(begin, svg.find("</desc>") - begin));
    for (const char* text : {"ward beds occupied", "ICU beds occupied", "ward beds", "ICU beds",
                             "over capacity", "Beds", "occupied",
                             // the caption: the care settings of --care, in their order
                             "Of the newly infectious 0.03 need a bed after 4 days; 0.25 of them "
                             "in ICU; stays 7 and 11 days"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    // A figure of the caption in powers of ten as the tables write them.
    ASSERT_EQ(cli("run --view care --chart small.svg --care 0.03,4,7,0.00001,11").status, 0);
    EXPECT_NE(read_file_bytes("small.svg").find("; 1e-05 of them in ICU;"), std::string::npos);
    const Outcome refused = cli("run --view care --chart c.svg");
    EXPECT_EQ(refused.status, 2);
    expect_refusal(refused, "--view care: the scenario has no care settings (give --care, --beds or a [care] table)",
                   "--view care");
    // Refused care entries name the option and the rule.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"run --care 1.5,4,7,0.25,11", "--care H \"1.5\": a fraction must be from 0 to 1"},
        {"run --care 0.1,0,7,0.25,11", "--care D \"0\": a mean time must be above zero days, and not so small that "
         "1/time overflows"},
        {"run --beds -1,3", "--beds WARD \"-1\": beds must not be negative"},
        {"run --capacity 50,1, --capacity 40,2,", "--capacity FROM \"40\": the changes of capacity must come in the order of their days"},
        {"run --capacity ,100,", "--capacity FROM \"\": give the day from which these beds are there"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = cli(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        expect_refusal(outcome, c.message, c.arguments);
    }
}

}  // namespace
