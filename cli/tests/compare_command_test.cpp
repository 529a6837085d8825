// valdoric-cli compare as a user runs it: the figures of each run are those
// of `run`, the chart files hold the names as text, and what cannot be
// compared is refused with the file and the key, nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class CompareCommand : public testing::Test {
protected:
    void SetUp() override
    {
        write_text("none.toml", "name = \"No intervention\"\n");
        write_text("cut.toml", "name = \"60% cut\"\n[[one_time]]\nreduction = 0.6\nfrom = 30\nto = 90\n");
        write_text("switching.toml", "[intermittent]\nreduction = 0.8\non = 350\noff = 50\n");
    }
    ScratchFolder folder_;
};

// The JSON object of run number n (0 the first) of a compare --json.
std::map<std::string, std::string> run_figures(const std::string& json, int n)
{
    std::string::size_type at = json.find("{\"name\"");
    for (int k = 0; k < n; ++k) {
        at = json.find("{\"name\"", at + 1);
    }
    return json_figures(json.substr(at, json.find('}', at) - at + 1));
}

TEST_F(CompareCommand, EachRunHasTheFiguresOfRunAlone)
{
    const Outcome compared = cli("compare none.toml cut.toml switching.toml --r0 3 --json --baseline");
    ASSERT_EQ(compared.status, 0) << compared.err;
    const char* const files[] = {"none.toml", "cut.toml", "switching.toml"};
    const std::map<std::string, std::string> base = run_figures(compared.out, 0);
    EXPECT_EQ(base.at("name"), "\"Baseline (no intervention)\"");
    for (int n = 0; n < 3; ++n) {
        const std::map<std::string, std::string> figures = run_figures(compared.out, n + 1);
        const Outcome alone = cli(std::string("run --scenario ") + files[n] + " --r0 3 --json");
        for (const auto& [key, value] : json_figures(alone.out)) {
            EXPECT_EQ(figures.at(key), value) << files[n] << " " << key;
        }
        EXPECT_EQ(std::stod(figures.at("peak_lowered")),
                  std::stod(base.at("peak_infectious")) - std::stod(figures.at("peak_infectious")));
    }
    EXPECT_EQ(run_figures(compared.out, 3).at("name"), "\"switching\"") << "named by its file";
    // The table's row of each run: the same figures, to the decimals its
    // header's columns have.
    const Outcome table = cli("compare none.toml cut.toml switching.toml --r0 3 --baseline");
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> table_rows = lines_of(table.out);
    ASSERT_EQ(table_rows.size(), 5u) << table.out;
    const struct {
        const char* key;
        const char* format;
    } columns[] = {
        {"peak_infectious", "%.2f"}, {"peak_day", "%.2f"}, {"attack_rate", "%.6f"},
        {"days_under_reduction", "%.2f"}, {"infections_averted", "%.2f"}, {"peak_lowered", "%.2f"},
        {"peak_lowered_percent", "%.2f%%"}, {"peak_delayed", "%.2f"},
    };
    for (int n = 0; n < 4; ++n) {
        const std::map<std::string, std::string> figures = run_figures(compared.out, n);
        std::string expected;
        for (const auto& column : columns) {
            char text[64];
            std::snprintf(text, sizeof text, column.format, std::stod(figures.at(column.key)));
            expected += std::string(" ") + text;
        }
        // The row's last eight words are its figures.
        const std::string& row = table_rows[static_cast<std::size_t>(n) + 1];
        const std::vector<std::string> shown_words = words(row);
        ASSERT_GE(shown_words.size(), 9u) << row;
        std::string shown;
        for (std::size_t k = shown_words.size() - 8; k < shown_words.size(); ++k) {
            shown += " " + shown_words[k];
        }
        const std::string& name = figures.at("name");  // quoted
        EXPECT_EQ(row.rfind(name.substr(1, name.size() - 2), 0), 0u) << row;
        EXPECT_EQ(shown, expected) << row;
    }

    ASSERT_EQ(cli("compare none.toml cut.toml --csv c.csv").status, 0);
    const std::vector<std::string> rows = lines_of(read_file_bytes("c.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("name,baseline,peak_infectious,", 0), 0u) << rows[0];
    EXPECT_EQ(rows[2].rfind("60% cut,false,", 0), 0u) << rows[2];
    // A name with a comma or a quote is one quoted field.
    write_text("quoted.toml", "name = 'say \"cut\", then wait'\n");
    ASSERT_EQ(cli("compare none.toml quoted.toml --csv c.csv").status, 0);
    EXPECT_EQ(lines_of(read_file_bytes("c.csv"))[2].rfind("\"say \"\"cut\"\", then wait\",false,", 0), 0u)
        << read_file_bytes("c.csv");
}

// The ends of the whole columns named in a header: "days over" each time
// it stands, "lowered" not inside "lowered%".
std::vector<std::size_t> column_ends(const std::string& header, const std::vector<std::string>& names)
{
    std::vector<std::size_t> ends;
    for (const std::string& name : names) {
        for (std::string::size_type at = header.find(" " + name); at != std::string::npos;
             at = header.find(" " + name, at + 1)) {
            const std::size_t end = at + 1 + name.size();
            if (end == header.size() || header[end] == ' ') {
                ends.push_back(end);
            }
        }
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

// Where the last n words of a row end.
std::vector<std::size_t> last_word_ends(const std::string& row, std::size_t n)
{
    std::vector<std::size_t> ends;
    for (std::size_t k = 1; k <= row.size(); ++k) {
        if ((k == row.size() || row[k] == ' ') && row[k - 1] != ' ') {
            ends.push_back(k);
        }
    }
    if (ends.size() > n) {
        ends.erase(ends.begin(), ends.end() - static_cast<long>(n));
    }
    return ends;
}

// Every figure of the table ends where its column's name ends in the
// header, in each of its forms: without a baseline, with one, and in a
// population with dates.
TEST_F(CompareCommand, TheTablesFiguresLineUpUnderTheirColumnsNames)
{
    const std::vector<std::string> names = {"peak I",  "day",      "attack",  "reduced",      "averted",
                                            "lowered", "lowered%", "delayed", "peak persons", "R<1 from"};
    for (const char* options : {"", " --baseline", " --baseline --population 250000 --start-date 2027-03-01"}) {
        const Outcome table = cli(std::string("compare none.toml cut.toml switching.toml") + options);
        ASSERT_EQ(table.status, 0) << table.err;
        const std::vector<std::string> rows = lines_of(table.out);
        ASSERT_GE(rows.size(), 4u) << table.out;
        const std::vector<std::size_t> ends = column_ends(rows[0], names);
        const std::size_t expected_columns = options[0] == '\0' ? 4 : options[11] == '\0' ? 8 : 10;
        ASSERT_EQ(ends.size(), expected_columns) << rows[0];
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // The run's name comes first and may hold spaces: the figures
            // are the last words.
            const std::string& row = rows[r];
            const std::vector<std::size_t> figure_ends = last_word_ends(row, ends.size());
            ASSERT_EQ(figure_ends.size(), ends.size()) << row;
            EXPECT_EQ(figure_ends, ends) << options << "\n" << rows[0] << "\n" << row;
        }
    }
}

// The care section and the beds averted: each figure ends under its
// column's name, a run without care says so, and what is averted is the
// baseline's figure less the run's.
TEST_F(CompareCommand, TheCareTablesFiguresLineUpAndTheAvertedAreTheDifferences)
{
    const std::string care = "[care]\nhospital_beds = 300\nicu_beds = 40\n";
    write_text("none-care.toml", "name = \"No intervention\"\n" + care);
    write_text("cut-care.toml", "name = \"60% cut\"\n[[one_time]]\nreduction = 0.6\nfrom = 30\nto = 90\n" + care);
    const Outcome table = cli("compare none-care.toml cut-care.toml none.toml --baseline");
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> rows = lines_of(table.out);
    ASSERT_EQ(rows.size(), 5u + 1u + 5u + 1u + 3u) << table.out;
    const std::vector<std::string> care_rows(rows.begin() + 6, rows.begin() + 11);
    const std::vector<std::string> averted_rows(rows.begin() + 12, rows.end());
    EXPECT_EQ(rows[5], "");
    EXPECT_EQ(rows[11], "");
    EXPECT_EQ(care_rows[0].rfind("care ", 0), 0u) << care_rows[0];
    EXPECT_EQ(averted_rows[0].rfind("averted ", 0), 0u) << averted_rows[0];
    const std::vector<std::size_t> care_ends =
        column_ends(care_rows[0], {"admitted", "ward peak", "days over", "bed-days", "ICU peak"});
    ASSERT_EQ(care_ends.size(), 7u) << care_rows[0];
    for (std::size_t r = 1; r <= 3; ++r) {
        EXPECT_EQ(last_word_ends(care_rows[r], 7), care_ends) << care_rows[0] << "\n" << care_rows[r];
    }
    EXPECT_EQ(words(care_rows[4]), (std::vector<std::string>{"No", "intervention", "(no", "care", "settings)"}))
        << care_rows[4];
    const std::vector<std::size_t> averted_ends = column_ends(averted_rows[0], {"ward days", "bed-days", "ICU days"});
    ASSERT_EQ(averted_ends.size(), 4u) << averted_rows[0];
    for (std::size_t r = 1; r <= 2; ++r) {
        EXPECT_EQ(last_word_ends(averted_rows[r], 4), averted_ends) << averted_rows[0] << "\n" << averted_rows[r];
    }
    // The baseline's row and the cut's: days over and bed-days of the ward
    // (columns 3 and 4 from the end of 7) and of the ICU (6 and 7).
    const auto figure = [](const std::string& row, std::size_t from_end) {
        const std::vector<std::string> w = words(row);
        return std::stod(w[w.size() - from_end]);
    };
    const std::string& baseline = care_rows[1];
    const std::string& cut = care_rows[3];
    EXPECT_EQ(figure(averted_rows[2], 4), figure(baseline, 5) - figure(cut, 5)) << table.out;
    EXPECT_NEAR(figure(averted_rows[2], 3), figure(baseline, 4) - figure(cut, 4), 0.1 + 1e-9) << table.out;
    EXPECT_EQ(figure(averted_rows[2], 2), figure(baseline, 2) - figure(cut, 2)) << table.out;
    EXPECT_NEAR(figure(averted_rows[2], 1), figure(baseline, 1) - figure(cut, 1), 0.1 + 1e-9) << table.out;
    EXPECT_EQ(words(averted_rows[1]).back(), "0.0");  // the baseline's own scenario averts nothing

    // The CSV has a column for each figure of the care, and the JSON the
    // same names, every run with all of them.
    const Outcome csv = cli("compare none-care.toml cut-care.toml none.toml --baseline --csv -");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::string header = lines_of(csv.out).at(0);
    EXPECT_EQ(header,
              "name,baseline,peak_infectious,peak_day,peak_exposed,final_S,final_E,final_I,final_R,attack_rate,"
              "days_under_reduction,switches,infections_averted,peak_lowered,peak_lowered_percent,peak_delayed,"
              "finite,admissions,ward_peak,ward_peak_day,ward_peak_date,ward_first_day_over,ward_first_date_over,"
              "ward_days_over,ward_excess_bed_days,icu_peak,icu_peak_day,icu_peak_date,icu_first_day_over,"
              "icu_first_date_over,icu_days_over,icu_excess_bed_days,ward_days_over_averted,"
              "ward_excess_bed_days_averted,icu_days_over_averted,icu_excess_bed_days_averted");
    std::vector<std::string> columns = split(header, ',');
    std::sort(columns.begin(), columns.end());
    const Outcome json = cli("compare none-care.toml cut-care.toml none.toml --baseline --json");
    ASSERT_EQ(json.status, 0) << json.err;
    for (int n = 0; n < 4; ++n) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : run_figures(json.out, n)) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, columns) << "run " << n;
    }
}

// The table's names take up to 40 characters: a name of 40 is shown
// whole, a longer one cut to 39 and "~"; the figures follow in the same
// column for both.
TEST_F(CompareCommand, LongNamesAreCutToTheNameColumn)
{
    const std::string forty(40, 'a'), longer = std::string(39, 'b') + "cd";
    write_text("forty.toml", "name = \"" + forty + "\"\n");
    write_text("longer.toml", "name = \"" + longer + "\"\n");
    const Outcome table = cli("compare forty.toml longer.toml");
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> rows = lines_of(table.out);
    ASSERT_EQ(rows.size(), 3u) << table.out;
    EXPECT_EQ(rows[0].substr(0, 41), "run" + std::string(38, ' '));
    EXPECT_EQ(rows[1].substr(0, 41), forty + " ");
    EXPECT_EQ(rows[2].substr(0, 41), std::string(39, 'b') + "~ ");
    EXPECT_EQ(rows[1].size(), rows[2].size());
    // The care section's rows are named alike.
    write_text("forty-care.toml", "name = \"" + forty + "\"\n[care]\n");
    write_text("longer-care.toml", "name = \"" + longer + "\"\n[care]\n");
    const Outcome care = cli("compare forty-care.toml longer-care.toml");
    ASSERT_EQ(care.status, 0) << care.err;
    const std::vector<std::string> care_rows = lines_of(care.out);
    ASSERT_EQ(care_rows.size(), 3u + 1u + 3u) << care.out;
    EXPECT_EQ(care_rows[4].substr(0, 41), "care" + std::string(37, ' '));
    EXPECT_EQ(care_rows[5].substr(0, 41), forty + " ");
    EXPECT_EQ(care_rows[6].substr(0, 41), std::string(39, 'b') + "~ ");
}

// A set of scenarios in one file gives a run for each, the unnamed ones
// numbered after the file, each with the figures of its scenario alone.
TEST_F(CompareCommand, EveryScenarioOfASetIsCompared)
{
    write_text("set.toml", "[[scenario]]\nname = \"slow\"\nr0 = 1.8\n"
                           "[[scenario]]\nr0 = 2.6\n"
                           "[[scenario]]\nr0 = 3.4\n[[scenario.one_time]]\nreduction = 0.5\nfrom = 20\nto = 60\n");
    write_text("a.toml", "r0 = 1.8\n");
    write_text("b.toml", "r0 = 2.6\n");
    write_text("c.toml", "r0 = 3.4\n[[one_time]]\nreduction = 0.5\nfrom = 20\nto = 60\n");
    const Outcome compared = cli("compare set.toml none.toml --json");
    ASSERT_EQ(compared.status, 0) << compared.err;
    const char* const names[] = {"\"slow\"", "\"set 2\"", "\"set 3\"", "\"No intervention\""};
    const char* const alone[] = {"a.toml", "b.toml", "c.toml", "none.toml"};
    for (int n = 0; n < 4; ++n) {
        const auto figures = run_figures(compared.out, n);
        EXPECT_EQ(figures.at("name"), names[n]);
        for (const auto& [key, value] : json_figures(cli(std::string("run --json --scenario ") + alone[n]).out)) {
            EXPECT_EQ(figures.at(key), value) << names[n] << " " << key;
        }
    }
    EXPECT_EQ(compared.out.find("{\"name\"", compared.out.find("No intervention")), std::string::npos)
        << "four runs, no more";
}

TEST_F(CompareCommand, ChartFilesHoldTheNamesAsText)
{
    ASSERT_EQ(cli("compare none.toml cut.toml switching.toml --baseline --chart c.svg").status, 0);
    const std::string svg = read_file_bytes("c.svg");
    for (const char* name : {"No intervention", "60% cut", "switching", "Baseline (no intervention)"}) {
        EXPECT_NE(svg.find(name), std::string::npos) << name;
    }
    // A name with XML's own characters is text of the SVG, escaped, never
    // markup (the file would not be XML).
    write_text("marked.toml", "name = \"a<b & c>\"\n");
    ASSERT_EQ(cli("compare marked.toml --chart m.svg").status, 0);
    const std::string marked = read_file_bytes("m.svg");
    const std::string::size_type desc = marked.find("<desc>");
    ASSERT_NE(desc, std::string::npos);
    const std::string described = marked.substr(desc, marked.find("</desc>") - desc);
    EXPECT_NE(described.find("a&lt;b &amp; c&gt;"), std::string::npos) << described;
    EXPECT_EQ(marked.find("a<b"), std::string::npos);
    ASSERT_EQ(cli("compare none.toml cut.toml --chart c.pdf --compartment R").status, 0);
    if (std::system("command -v pdftotext >/dev/null") == 0) {
        ASSERT_EQ(std::system("pdftotext c.pdf c.txt"), 0);
        const std::string text = read_file_bytes("c.txt");
        EXPECT_NE(text.find("60% cut"), std::string::npos) << text;
        EXPECT_NE(text.find("R (recovered)"), std::string::npos) << text;
    }
    ASSERT_EQ(cli("compare none.toml cut.toml --chart c.png --size 1200x700").status, 0);
    EXPECT_GT(fs::file_size("c.png"), 1000u);
    // As many runs as a comparison takes, each line in its own dashes.
    std::string eight;
    for (int k = 1; k <= 8; ++k) {
        write_text("r" + std::to_string(k) + ".toml", "name = \"run " + std::to_string(k) + "\"\nr0 = " +
                                                          std::to_string(1.5 + k * 0.25) + "\n");
        eight += " r" + std::to_string(k) + ".toml";
    }
    ASSERT_EQ(cli("compare" + eight + " --chart e.svg").status, 0);
    const std::string all = read_file_bytes("e.svg");
    for (int k = 1; k <= 8; ++k) {
        EXPECT_NE(all.find("run " + std::to_string(k)), std::string::npos) << k;
    }
}

TEST_F(CompareCommand, WhatCannotBeComparedIsRefusedAndNothingWritten)
{
    write_text("refused.toml", "name = \"R\"\n[initial]\nE = -1\n");
    std::string nine, nine_missing;
    for (int n = 0; n < 9; ++n) {
        nine += " none.toml";
        nine_missing += " missing-" + std::to_string(n) + ".toml";
    }
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"compare" + nine, "compare takes at most 8 scenarios, not 9"},
        // Counted before any file is read.
        {"compare" + nine_missing, "compare takes at most 8 scenarios, not 9"},
        {"compare none.toml missing.toml", "scenario file missing.toml: cannot be read: No such file or directory"},
        {"compare none.toml --baseline-scenario missing.toml",
         "--baseline-scenario missing.toml: cannot be read: No such file or directory"},
        {"compare none.toml refused.toml",
         "R: refused.toml:3: initial.E \"-1\": E(0), I(0) and R(0) must not be negative"},
        {"compare none.toml --compartment X", "--compartment X: expects S, E, I, R or rt"},
        {"compare none.toml --baseline --baseline-scenario cut.toml", "--baseline excludes --baseline-scenario"},
        {"compare none.toml --csv - --json --chart out.png",
         "--csv - and --json would both write to standard output: write the --csv output to a file, or leave out "
         "the summary"},
        {"compare none.toml --chart out.txt --csv out.csv", "--chart out.txt: the name must end in .png, .svg or .pdf"},
    };
    for (const auto& c : cases) {
        const bool outputs = c.arguments.find("--chart") != std::string::npos;
        const Outcome outcome = cli(c.arguments + (outputs ? "" : " --chart out.png --csv out.csv"));
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        expect_refusal(outcome, c.message, c.arguments);
        EXPECT_FALSE(fs::exists("out.png")) << c.arguments;
        EXPECT_FALSE(fs::exists("out.csv")) << c.arguments;
        EXPECT_FALSE(fs::exists("out.txt")) << c.arguments;
    }
}

}  // namespace
