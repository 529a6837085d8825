// valdoric-cli in the planner's units: days written as dates run as their
// day numbers, charts with a start date read dates chosen by the span,
// observations align on the start date, and the population and dates turn
// up only where they are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace {

class PlannerCommand : public testing::Test {
protected:
    ScratchFolder folder_;
};

TEST_F(PlannerCommand, DaysWrittenAsDatesRunAsTheirDayNumbers)
{
    ASSERT_EQ(cli("run --one-time 0.5,9,50 --one-time 0.3,60,75 --data days.dat").status, 0);
    ASSERT_EQ(cli("run --start-date 2027-03-01 --one-time 0.5,2027-03-10,2027-04-20 "
                  "--one-time 0.3,2027-04-30,75 --data dates.dat")
                  .status,
              0);
    EXPECT_EQ(read_file_bytes("dates.dat"), read_file_bytes("days.dat"));
    write_text("dated.toml", "start_date = 2027-03-01\n[[one_time]]\nreduction = 0.5\n"
                             "from = 2027-03-10\nto = \"2027-04-20\"\n[[one_time]]\nreduction = 0.3\n"
                             "from = 2027-04-30\nto = 75\n");
    ASSERT_EQ(cli("run --scenario dated.toml --data file.dat --save-scenario saved.toml").status, 0);
    EXPECT_EQ(read_file_bytes("file.dat"), read_file_bytes("days.dat"));
    // The file is saved with day numbers (and its start date).
    const std::string saved = read_file_bytes("saved.toml");
    EXPECT_NE(saved.find("start_date = 2027-03-01\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("from = 9\nto = 50\n"), std::string::npos) << saved;

    const struct {
        const char* arguments;
        const char* message;
    } refused[] = {
        {"run --one-time 0.5,2027-03-10,50", "--one-time FROM \"2027-03-10\": a date needs a start date "
         "(start_date, --start-date) to count days from"},
        {"run --start-date 2027-02-30", "--start-date \"2027-02-30\": a start date is written YYYY-MM-DD (a real "
         "date), or left empty"},
        {"run --start-date 2027-03-01 --one-time 0.5,2027-02-30,50", "--one-time FROM \"2027-02-30\": not a real "
         "date (YYYY-MM-DD)"},
        {"run --population 2.5e5.1", "--population \"2.5e5.1\": only its start \"2.5e5\" is a number"},
        {"run --population 12.5", "--population \"12.5\": the population must be a whole number from 1 to "
         "10000000000"},
        {"run --population 10000000001", "--population \"10000000001\": the population must be a whole number from "
         "1 to 10000000000"},
    };
    for (const auto& c : refused) {
        const Outcome outcome = cli(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        expect_refusal(outcome, c.message, c.arguments);
    }
}

// The drawn texts of an SVG chart, as the file's description lists them.
std::vector<std::string> chart_texts(const std::string& svg)
{
    const std::string::size_type begin = svg.find("<desc>") + 6;
    return lines_of(svg.substr(begin, svg.find("</desc>") - begin));
}

bool is_date_label(const std::string& text)
{
    return (text.size() == 4 || text.size() == 7 || text.size() == 10) &&
           text.find_first_not_of("0123456789-") == std::string::npos && text[0] == '2';
}

// Spans of a month, half a year, three years and 10000 days from 2027-03-01
// (a Monday): weekly ticks on Mondays, months, half years, five years.
TEST_F(PlannerCommand, DateAxesTickByTheSpan)
{
    const struct {
        int span;
        const char* first;
        const char* last;
        std::size_t count;
    } cases[] = {
        {30, "2027-03-01", "2027-03-29", 5},
        {200, "2027-03", "2027-09", 7},
        {1096, "2027-07", "2030-01", 6},
        {10000, "2030", "2050", 5},
    };
    for (const auto& c : cases) {
        const std::string span = std::to_string(c.span);
        ASSERT_EQ(cli("run --start-date 2027-03-01 --t-max " + span + " --axis 0," + span +
                      ",0,1000 --chart d.svg")
                      .status,
                  0);
        std::vector<std::string> labels;
        for (const std::string& text : chart_texts(read_file_bytes("d.svg"))) {
            if (is_date_label(text)) {
                labels.push_back(text);
            }
        }
        ASSERT_EQ(labels.size(), c.count) << c.span;
        EXPECT_EQ(labels.front(), c.first) << c.span;
        EXPECT_EQ(labels.back(), c.last) << c.span;
        EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end())) << c.span;
    }
    // With a population the value axis is in persons of it; without a
    // start date the time axis is in days as always.
    ASSERT_EQ(cli("run --population 250000 --chart p.svg").status, 0);
    const std::vector<std::string> texts = chart_texts(read_file_bytes("p.svg"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2500"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "of 250000"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "days"), texts.end());
    // A band's and a comparison's charts are in the same units.
    write_text("town.toml", "population = 250000\nstart_date = 2027-03-01\n");
    for (const char* study : {"band --range r0=2:3 --points 3 --scenario town.toml --chart s.svg",
                              "compare town.toml --chart s.svg"}) {
        ASSERT_EQ(cli(study).status, 0) << study;
        const std::vector<std::string> drawn = chart_texts(read_file_bytes("s.svg"));
        for (const char* text : {"2027-04", "date", "Persons", "of 250000"}) {
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << study << ": " << text;
        }
    }
    // The R(t) view: its titles, its axis, R = 1 and the reductions in its
    // legend.
    ASSERT_EQ(cli("run --one-time 0.5,20,60 --view rt --chart rt.svg").status, 0);
    const std::vector<std::string> rt = chart_texts(read_file_bytes("rt.svg"));
    for (const char* text : {"VALDORIC : R(t), the reproduction number in force",
                             "R_0 =  2.50,  Latent period =  4.60,  Infectious period =   5.00;  "
                             "shaded: a reduction in force",
                             "R(t)", "R = 1", "reduction in force", "5.0", "0.0", "0", "200", "days"}) {
        EXPECT_NE(std::find(rt.begin(), rt.end(), text), rt.end()) << text;
    }
    expect_refusal(cli("run --view care2 --chart x.svg"), "--view care2: expects curves, rt or care", "--view care2");
}

// Observations by date align on the start date as they do on --day0, and
// as day numbers from it.
TEST_F(PlannerCommand, DatedObservationsAlignOnTheStartDate)
{
    write_text("dates.csv", "date,count\n2027-03-21,30\n2027-04-05,260\n2027-04-20,900\n2027-05-05,1100\n");
    write_text("days.csv", "day,count\n20,30\n35,260\n50,900\n65,1100\n");
    const Outcome with_start = cli("fit --observed dates.csv --start-date 2027-03-01 --fit r0 --json");
    const Outcome with_day0 = cli("fit --observed dates.csv --day0 2027-03-01 --fit r0 --json");
    const Outcome with_days = cli("fit --observed days.csv --fit r0 --json");
    ASSERT_EQ(with_start.status, 0) << with_start.err;
    EXPECT_EQ(with_start.out, with_day0.out);
    EXPECT_EQ(with_start.out, with_days.out);
    // A day 0 given is the observations' day 0 though a start date is set.
    const auto r0_line = [](const std::string& json) { return json.substr(json.find("{\"key\": \"r0\"")); };
    const Outcome both = cli("fit --observed dates.csv --start-date 2027-03-01 --day0 2027-03-05 --fit r0 --json");
    const Outcome later = cli("fit --observed dates.csv --day0 2027-03-05 --fit r0 --json");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(r0_line(both.out), r0_line(later.out));
    EXPECT_NE(r0_line(both.out), r0_line(with_start.out));
    // The counts are of the scenario's population: in a town of 250000 they
    // are 2.5 times what they are per 100K.
    const Outcome persons = cli("fit --observed days.csv --population 250000 --fit r0 --json");
    ASSERT_EQ(persons.status, 0) << persons.err;
    EXPECT_NE(persons.out, with_days.out);
    write_text("scaled.csv", "day,count\n20,12\n35,104\n50,360\n65,440\n");
    EXPECT_EQ(persons.out, cli("fit --observed scaled.csv --fit r0 --json").out);
}

// The population and dates show where they are given, and nowhere else.
TEST_F(PlannerCommand, PlannerFiguresOnlyWhereGiven)
{
    const auto figures = json_figures(cli("run --json --population 250000 --start-date 2027-03-01").out);
    EXPECT_EQ(figures.at("population"), "250000");
    EXPECT_EQ(figures.at("peak_date"), "\"2027-06-08\"");  // day 99.75
    EXPECT_EQ(figures.at("rt_below_one_day"), "98");
    EXPECT_EQ(figures.at("rt_below_one_date"), "\"2027-06-07\"");
    EXPECT_EQ(json_figures(cli("run --json").out).count("population"), 0u);
    EXPECT_EQ(json_figures(cli("run --json --r0 3 --t-max 20 --population 5").out).at("rt_below_one_day"),
              "null");
    const std::string table = cli("run --population 250000").out;
    EXPECT_NE(table.find("peak I in persons       29916.12\n"), std::string::npos) << table;
    EXPECT_NE(table.find("R(t) below 1 from day         98\n"), std::string::npos) << table;
    const std::string dated = cli("run --start-date 2027-03-01").out;
    EXPECT_NE(dated.find("peak I in persons       11966.45 on 2027-06-08\n"), std::string::npos) << dated;
    EXPECT_NE(dated.find("R(t) below 1 from day         98, 2027-06-07\n"), std::string::npos) << dated;
    const std::string never = cli("run --r0 3 --t-max 20 --population 5").out;
    EXPECT_NE(never.find("R(t) below 1          never within the span\n"), std::string::npos) << never;
    // A sweep gains the columns with a population or start date only.
    EXPECT_EQ(lines_of(cli("sweep --vary r0=2:3:1 --out -").out)[1].find("population"), std::string::npos);
    EXPECT_NE(lines_of(cli("sweep --vary r0=2:3:1 --out - --start-date 2027-01-01").out)[1].find(
                  ",population,peak_infectious_persons,peak_date,rt_below_one_day,rt_below_one_date"),
              std::string::npos);
    // The day table goes to a file or standard output, not both with the summary.
    ASSERT_EQ(cli("run --table t.csv").status, 0);
    EXPECT_EQ(lines_of(read_file_bytes("t.csv")).size(), 1u + 201u);
    expect_refusal(cli("run --table - --json"),
                   "--table - and --json would both write to standard output: write the --table output to a file, or "
                   "leave out the summary",
                   "--table - --json");
}

// Figures at their edges. With nobody ever in hospital and no beds, the
// peak is on day 0 and no day is over capacity (occupancy equal to the beds
// is not over them). With R(t) exactly one (R_0 = 1, nobody infected) it
// never falls below one, and a growth rate of 0 neither doubles nor halves.
TEST_F(PlannerCommand, FiguresAtTheirEdges)
{
    const Outcome empty = cli("run --care 0,7,8,0.2,10 --beds 0,0 --json");
    ASSERT_EQ(empty.status, 0) << empty.err;
    const std::map<std::string, std::string> care = json_figures(empty.out);
    for (const char* kind : {"ward", "icu"}) {
        const std::string k = kind;
        EXPECT_EQ(care.at(k + "_peak"), "0") << kind;
        EXPECT_EQ(care.at(k + "_peak_day"), "0") << kind;
        EXPECT_EQ(care.at(k + "_days_over"), "0") << kind;
        EXPECT_EQ(care.at(k + "_excess_bed_days"), "0") << kind;
        EXPECT_EQ(care.at(k + "_first_day_over"), "null") << kind;
    }
    const Outcome flat = cli("run --r0 1 --initial 0,0,0 --population 100000 --json");
    ASSERT_EQ(flat.status, 0) << flat.err;
    EXPECT_EQ(json_figures(flat.out).at("rt_below_one_day"), "null") << flat.out;
    const Outcome table = cli("run --r0 1 --initial 0,0,0 --t-max 2 --table -");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "day,S,E,I,R,new_infectious,rt,growth_rate,doubling_days,halving_days\n"
              "0,100000,0,0,0,,1,0,,\n"
              "1,100000,0,0,0,0,1,0,,\n"
              "2,100000,0,0,0,0,1,0,,\n");
}

}  // namespace
