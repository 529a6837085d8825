// The scenario file: every setting of the table is read, written and typed
// into its dialog; a written scenario gives back the very same settings;
// refused files name the key and change nothing; the README's table of keys
// is the table's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "engine/number_text.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/calendar.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_table.h"
#include "tests/scratch_folder.h"

namespace {

std::uint64_t bits_of(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class ScenarioFile : public testing::Test {
protected:
    void SetUp() override { SimulationSettings = DEFAULT_SIMULATION_SETTINGS; }
};

// A value the dialogs store as typed, distinct from every default.
double unusual_value(const SettingRow& row)
{
    const std::string key = row.key;
    if (key == "t_max") return 123.0;
    if (key == "population") return 250000.0;
    if (key == "start_date") return 20513.0;  // 2026-03-01
    if (row.optional) return 37.5;            // beds, and days of capacity
    return row.stored(DEFAULT_SCENARIO_SETTINGS) + 0.375 * (std::string(row.unit) == "fraction" ? 0.5 : 1.0);
}

TEST_F(ScenarioFile, EverySettingIsReadTypedIntoItsDialogAndWritten)
{
    for (const SettingRow& row : setting_rows()) {
        const std::string key = row.key;
        const double value = unusual_value(row);
        const std::string text = value_text(row, value);
        // The key as a file holds it: "one_time.2.from" is from in the
        // second [[one_time]] table, "care.capacity.2.from" in the second
        // [[care.capacity]].
        std::string file;
        const std::string name = key.substr(key.rfind('.') + 1);
        const std::string::size_type dot = key.find('.');
        if (dot == std::string::npos) {
            file = key + " = " + text + "\n";
        } else if (row.repetition > 0) {
            const std::string group = key.substr(0, key.rfind('.', key.rfind('.') - 1));
            for (int k = 1; k <= row.repetition; ++k) {
                file += "[[" + group + "]]\n";
            }
            file += name + " = " + text + "\n";
            if (row.care && name != "from") {
                file += "from = 1\n";  // beds change from a day
            }
        } else {
            file = "[" + key.substr(0, key.rfind('.')) + "]\n" + name + " = " + text + "\n";
        }
        const Scenario scenario = read_scenario(file, "one.toml");
        ASSERT_EQ(scenario.texts.count(key), 1u) << file;
        EXPECT_EQ(scenario.mode, row.intervention) << key;
        EXPECT_EQ(scenario.care, row.care) << key;
        apply_scenario(scenario);
        EXPECT_EQ(row.stored(current_settings()), value) << key;
        EXPECT_EQ(SimulationSettings.intervention_mode, row.intervention) << key;
        EXPECT_EQ(CareSettings.enabled, row.care) << key;

        const std::string written =
            write_scenario(current_settings(), row.intervention, "", "");
        const Scenario again = read_scenario(written, "written.toml");
        ASSERT_EQ(again.texts.count(key), 1u) << written;
        EXPECT_EQ(again.texts.at(key).text, text) << written;
        EXPECT_EQ(again.mode, row.intervention);
    }
}

// Settings after arbitrary typed values and the dialogs' corrections, saved
// and applied again: the same doubles, bit for bit.
TEST_F(ScenarioFile, AWrittenScenarioGivesBackTheSameSettingsBitForBit)
{
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> exponent(-8, 8);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < 300; ++n) {
        const InterventionMode mode = n % 3;
        Scenario typed;
        typed.mode = mode;
        typed.care = n % 2 == 0;
        double capacity_day = 0.0;
        for (const SettingRow& row : setting_rows()) {
            if ((row.intervention != MODE_NONE && row.intervention != mode) ||
                (row.care && !typed.care)) {
                continue;
            }
            const std::string key = row.key;
            double value = std::pow(10.0, exponent(random)) * (random() % 7 == 0 ? -1 : 1);
            std::string text;
            if (row.dialog == &main_parameters_dialog && key != "r0") {
                value = std::fabs(value);  // periods and compartments the dialog takes
            } else if (key == "population") {
                value = std::floor(1 + unit(random) * 1e9);
            } else if (row.care && std::string(row.unit) == "fraction") {
                value = unit(random);
            } else if (row.care && std::string(row.unit) != "fraction") {
                value = std::fabs(value);  // times, beds and days the care dialog takes
                if (key.find(".from") != std::string::npos) {
                    value = capacity_day += std::fabs(value);
                }
            }
            text = shortest_text(value);
            if (key == "start_date") {
                text = n % 4 == 0 ? "" : iso_date(static_cast<long long>(unit(random) * 40000));
            } else if (row.optional && random() % 3 == 0) {
                text = key.find("capacity") != std::string::npos && key.find(".from") == std::string::npos
                           ? ""
                           : text;
            }
            typed.texts[row.key] = ScenarioText{text, row.key};
        }
        typed.texts["initial.R"].text = n % 5 == 0 ? "-0.0" : typed.texts["initial.R"].text;
        apply_scenario(typed);
        const ScenarioSettings first = current_settings();
        // Each change of capacity typed lands in its own place.
        for (int k = 0; typed.care && k < CARE_CAPACITY_CHANGES; ++k) {
            const std::string from = typed.texts["care.capacity." + std::to_string(k + 1) + ".from"].text;
            EXPECT_EQ(bits_of(first.care.changes[k].from), bits_of(std::stod(from))) << k << " of scenario " << n;
        }

        restore_settings(DEFAULT_SCENARIO_SETTINGS);
        apply_scenario(read_scenario(write_scenario(first, mode, "n", ""), "again.toml"));
        for (const SettingRow& row : setting_rows()) {
            EXPECT_EQ(bits_of(row.stored(current_settings())), bits_of(row.stored(first)))
                << row.key << " of scenario " << n;
        }
        EXPECT_EQ(CareSettings.enabled, typed.care);
        // Each change of capacity in its own place, not only as the table
        // reads it.
        for (int k = 0; k < CARE_CAPACITY_CHANGES; ++k) {
            EXPECT_EQ(bits_of(CareSettings.changes[k].from), bits_of(first.care.changes[k].from)) << k;
            EXPECT_EQ(bits_of(CareSettings.changes[k].hospital_beds), bits_of(first.care.changes[k].hospital_beds))
                << k;
            EXPECT_EQ(bits_of(CareSettings.changes[k].icu_beds), bits_of(first.care.changes[k].icu_beds)) << k;
        }
        EXPECT_EQ(SimulationSettings.step_count, first.simulation.step_count);
        EXPECT_EQ(bits_of(SimulationSettings.initial_state.S), bits_of(first.simulation.initial_state.S));
    }
}

TEST_F(ScenarioFile, NameDescriptionAndFormat)
{
    const std::string written = write_scenario(DEFAULT_SCENARIO_SETTINGS, MODE_ONE_TIME,
                                               "Lockdown \"A\" <script>", "two\nlines");
    EXPECT_EQ(written.rfind("format = 1\n", 0), 0u) << written;
    const Scenario scenario = read_scenario(written, "w.toml");
    EXPECT_EQ(scenario.name, "Lockdown \"A\" <script>");
    EXPECT_EQ(scenario.description, "two\nlines");
    EXPECT_EQ(scenario.mode, MODE_ONE_TIME);
    // Settings not set (the start date, the population at its default) are
    // not written: the file is what it was before they existed.
    EXPECT_EQ(scenario.texts.size(), 7u + 9u + 4u);

    // Whatever a name or description holds comes back as it was: line
    // breaks at the start, control characters, quotes, non-ASCII text.
    for (const std::string& text : {std::string("\nstarts with a break"), std::string("\r\n\tx\n"),
                                   std::string("a\x01" "b\x1f" "c\x7f" "d \"q\" \\ \xc3\xa9t\xc3\xa9"),
                                   std::string("'''\"\"\"")}) {
        const Scenario back =
            read_scenario(write_scenario(DEFAULT_SCENARIO_SETTINGS, MODE_NONE, text, text), "t.toml");
        EXPECT_EQ(back.name, text);
        EXPECT_EQ(back.description, text);
    }
    // Bytes that are not UTF-8 cannot be in a TOML file: they become U+FFFD.
    EXPECT_EQ(read_scenario(write_scenario(DEFAULT_SCENARIO_SETTINGS, MODE_NONE, "a\xff" "b", ""),
                            "u.toml").name,
              "a\xef\xbf\xbd" "b");
    // Characters of two to four bytes are kept; what only looks like one (an
    // overlong form, a surrogate, a value above U+10FFFF, a lone
    // continuation byte or a character cut short) is U+FFFD byte by byte.
    const std::string FFFD = "\xef\xbf\xbd";
    const struct {
        std::string written, read;
    } bytes[] = {
        {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"<\xc0\xaf>", "<" + FFFD + FFFD + ">"},
        {"<\xe0\x80\xaf>", "<" + FFFD + FFFD + FFFD + ">"},
        {"<\xed\xa0\x80>", "<" + FFFD + FFFD + FFFD + ">"},
        {"<\xf4\x90\x80\x80>", "<" + FFFD + FFFD + FFFD + FFFD + ">"},
        {"<\xf0\x9f\x98>", "<" + FFFD + FFFD + FFFD + ">"},
        {"<\x80\xf8>", "<" + FFFD + FFFD + ">"},
        {"\xe2\x82", FFFD + FFFD},
    };
    for (const auto& b : bytes) {
        EXPECT_EQ(read_scenario(write_scenario(DEFAULT_SCENARIO_SETTINGS, MODE_NONE, b.written, ""), "u.toml").name,
                  b.read)
            << b.written;
    }
    // A scenario is never written longer than a reader takes: a description
    // of control characters grows sixfold in the file.
    const std::string controls(MAX_SCENARIO_BYTES / 4, '\x01');
    try {
        write_scenario(DEFAULT_SCENARIO_SETTINGS, MODE_NONE, "", controls);
        ADD_FAILURE() << "a scenario longer than a reader takes was written";
    } catch (const ScenarioError& error) {
        // Each control character is written as six (\u0001): 6 * 262144 bytes
        // and the few of the settings.
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("the scenario would take 157", 0), 0u) << message;
        EXPECT_NE(message.find(" bytes, more than the 1048576 a scenario file may have: "
                               "shorten its name or description"),
                  std::string::npos)
            << message;
    }
    EXPECT_THROW(write_scenario_set({SavedScenario{DEFAULT_SCENARIO_SETTINGS, MODE_NONE, "", controls}}),
                 ScenarioError);
    const std::string longest(MAX_SCENARIO_BYTES / 2, 'x');
    EXPECT_EQ(read_scenario(write_scenario(DEFAULT_SCENARIO_SETTINGS, MODE_NONE, "", longest), "l.toml")
                  .description,
              longest);

    // No format reads as format 1; a text value is typed as it stands.
    const Scenario old = read_scenario("r0 = \"2.456\"\n", "old.toml");
    EXPECT_EQ(old.texts.at("r0").text, "2.456");
    EXPECT_EQ(old.mode, MODE_NONE);
}

TEST_F(ScenarioFile, RefusedFilesNameTheKeyAndChangeNothing)
{
    const struct {
        const char* text;
        const char* message;  // whole, or its start where the TOML reader words it
    } cases[] = {
        {"r0 = = 3\n", "bad.toml:1:"},
        // A character that toml++'s own tables once fell through on.
        {"[intermit\xc6\x9c\x61tent]\nreduction = 0.5\n", "bad.toml:1:"},
        {"r0 = 2\xc6\x9c\n", "bad.toml:1:"},
        {"r0 = true\n", "bad.toml:1: r0: must be a number or a text"},
        {"r0 = [2]\n", "bad.toml:1: r0: must not be an array"},
        {"[initial]\nE = [2]\n", "bad.toml:2: initial.E: must not be an array"},
        {"r00 = [2]\n", "bad.toml:1: r00: unknown setting"},
        {"one_time = [1]\n", "bad.toml:1: one_time.1: must be a table"},
        // A refused entry that was not given is named by its key.
        {"[[care.capacity]]\nhospital_beds = 100\n", "care.capacity.1.from: give the day from which these beds are there"},
        {"r_0 = 3\n", "bad.toml:1: r_0: unknown setting"},
        {"[initial]\nS = 3\n", "bad.toml:2: initial.S: unknown setting"},
        {"initial = 3\n", "bad.toml:1: initial: must be a table"},
        {"r0 = { E = 1 }\n", "bad.toml:1: r0: must be a number or a text"},
        {"format = 2\nfuture = 1\n", "bad.toml:1: format: 2 is a newer scenario format than this program reads (format 1)"},
        {"format = \"1\"\n", "bad.toml:1: format: must be a whole number from 1"},
        {"format = 0\n", "bad.toml:1: format: must be a whole number from 1"},
        {"name = 3\n", "bad.toml:1: name: must be a text in quotes"},
        {"one_time = []\n", "bad.toml:1: one_time: an empty list: give 1 to 3 tables or leave one_time out"},
        {"[one_time]\nfrom = 3\n", "bad.toml:1: one_time: must be an array of tables ([[one_time]])"},
        {"[[one_time]]\n[[one_time]]\n[[one_time]]\n[[one_time]]\n", "bad.toml:1: one_time: at most 3 tables"},
        {"[intermittent]\non = 300\n[[one_time]]\nfrom = 3\n", 
         "bad.toml:3: one_time.1: a one-time and an intermittent intervention cannot be combined"},
        {"r0 = \"abc\"\n", "bad.toml:1: r0 \"abc\": an entry must begin with a finite decimal number"},
        {"latent = 0\n", 
         "bad.toml:1: latent \"0\": a period must not be zero, nor so small that 1/period overflows"},
        {"[initial]\nI = -1e-300\n", 
         "bad.toml:2: initial.I \"-1e-300\": E(0), I(0) and R(0) must not be negative"},
        {"[axis]\ny_max = \"\"\n", "bad.toml:2: axis.y_max \"\": an entry must not be empty"},
        {"[[one_time]]\nto = nan\n", 
         "bad.toml:2: one_time.1.to \"nan\": an entry must begin with a finite decimal number"},
        // The dialogs would read only the start: a number is read whole.
        {"r0 = \"2,5\"\n", 
         "bad.toml:1: r0 \"2,5\": only its start \"2\" is a number (write decimals with a point, not a comma, and "
         "no separators between thousands)"},
        {"r0 = \"2.5abc\"\n", "bad.toml:1: r0 \"2.5abc\": only its start \"2.5\" is a number"},
        {"[initial]\nE = \"1 2\"\n", "bad.toml:2: initial.E \"1 2\": only its start \"1\" is a number"},
        {"latent = \"1234567890123456789012345678901234567890123456789012345678901234\"\n",
         "bad.toml:1: latent \"1234567890123456789012345678901234567890... (64 characters)\": longer than the 63 "
         "characters an entry holds"},
    };
    for (const auto& c : cases) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        SimulationSettings.r0 = 7.5;  // the settings before the refused file
        try {
            apply_scenario(read_scenario(c.text, "bad.toml"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScenarioError& error) {
            const std::string message = error.what();
            if (std::string(c.message).back() == ':') {
                EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.text << " gave: " << message;
            } else {
                EXPECT_EQ(message, c.message) << c.text;
            }
        }
        EXPECT_EQ(SimulationSettings.r0, 7.5) << c.text;
        EXPECT_EQ(SimulationSettings.latent_period, DEFAULT_SIMULATION_SETTINGS.latent_period);
    }
    try {
        read_scenario(std::string(MAX_SCENARIO_BYTES + 1, '#'), "big.toml");
        ADD_FAILURE() << "a file over 1 MiB was read";
    } catch (const ScenarioError& error) {
        EXPECT_STREQ(error.what(), "big.toml: a scenario file is at most 1048576 bytes");
    }
    // An entry of the 63 characters a dialog's field holds is read whole,
    // its last digit too.
    const std::string full = "0." + std::string(59, '0') + "45";
    ASSERT_EQ(full.size(), 63u);
    apply_scenario(read_scenario("r0 = \"" + full + "\"\n", "full.toml"));
    EXPECT_EQ(SimulationSettings.r0, 4.5e-60);
    // A file of the size exactly (1 MiB) is read.
    std::string largest = "r0 = 3.5\n";
    largest.resize(1 << 20, '#');
    apply_scenario(read_scenario(largest, "largest.toml"));
    EXPECT_EQ(SimulationSettings.r0, 3.5);
}

// Care without changes of capacity writes its table and no empty
// [[care.capacity]] tables, and reads back the same.
TEST(ScenarioWriting, OnlyTablesWithSomethingInThemAreWritten)
{
    ScenarioSettings settings = DEFAULT_SCENARIO_SETTINGS;
    settings.care.enabled = true;
    const std::string text = write_scenario(settings, MODE_NONE, "", "");
    EXPECT_NE(text.find("[care]\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[[care.capacity]]"), std::string::npos) << text;
    EXPECT_EQ(text.find("one_time"), std::string::npos) << text;
    const Scenario back = read_scenario(text, "care.toml");
    EXPECT_TRUE(back.care);
    EXPECT_EQ(write_scenario(settings, MODE_NONE, "", ""), text);
}

// A long text in a message is shown by its first 40 bytes, never cut
// inside a UTF-8 character; 40 bytes or fewer are shown whole.
TEST(ShownText, ALongTextIsShownByItsStart)
{
    EXPECT_EQ(shown_text(std::string(40, 'x')), std::string(40, 'x'));
    EXPECT_EQ(shown_text(std::string(41, 'x')), std::string(40, 'x') + "... (41 characters)");
    std::string accents;
    for (int k = 0; k < 30; ++k) {
        accents += "\xc3\xa9";  // two bytes each
    }
    std::string twenty;
    for (int k = 0; k < 20; ++k) {
        twenty += "\xc3\xa9";
    }
    EXPECT_EQ(shown_text(accents), twenty + "... (60 characters)");
    EXPECT_EQ(shown_text("x" + accents), "x" + twenty.substr(0, 38) + "... (61 characters)");
}

// Blanks around a number are what a dialog's entry allows too.
TEST_F(ScenarioFile, ANumberWithBlanksAroundItIsReadWhole)
{
    apply_scenario(read_scenario("r0 = \" 2.5\\t\"\n[initial]\nE = \"3 \"\n", "blank.toml"));
    EXPECT_EQ(SimulationSettings.r0, 2.5);
    EXPECT_EQ(SimulationSettings.initial_state.E, 3.0);
}

// A table of an intervention that is there chooses it, its keys at their
// defaults; alone, inside a set, inline or as an array of one.
TEST_F(ScenarioFile, AnEmptyInterventionTableChoosesItsIntervention)
{
    const struct {
        const char* text;
        InterventionMode mode;
    } cases[] = {
        {"[intermittent]\n", MODE_INTERMITTENT},
        {"intermittent = {}\n", MODE_INTERMITTENT},
        {"[[one_time]]\n", MODE_ONE_TIME},
        {"one_time = [{}]\n", MODE_ONE_TIME},
        {"[[scenario]]\n[scenario.intermittent]\n", MODE_INTERMITTENT},
        {"[[scenario]]\n[[scenario.one_time]]\n", MODE_ONE_TIME},
        {"[[scenario]]\nintermittent = {}\n", MODE_INTERMITTENT},
        {"r0 = 3\n", MODE_NONE},
    };
    for (const auto& c : cases) {
        const std::vector<Scenario> set = read_scenario_set(c.text, "empty.toml");
        ASSERT_EQ(set.size(), 1u) << c.text;
        EXPECT_EQ(set[0].mode, c.mode) << c.text;
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        SimulationSettings.intermittent_reduction = 0.25;  // a run before the file's
        apply_scenario(set[0]);
        EXPECT_EQ(SimulationSettings.intervention_mode, c.mode) << c.text;
        EXPECT_EQ(SimulationSettings.intermittent_reduction,
                  DEFAULT_SIMULATION_SETTINGS.intermittent_reduction) << c.text;
        EXPECT_EQ(SimulationSettings.one_time_windows[0].start,
                  DEFAULT_SIMULATION_SETTINGS.one_time_windows[0].start) << c.text;
    }
    EXPECT_THROW(read_scenario("[intermittent]\n[[one_time]]\n", "both.toml"), ScenarioError);
}

// Zero is the boundary of the compartments: accepted, and the smallest
// negative value refused.
TEST_F(ScenarioFile, CompartmentsFromZeroOn)
{
    for (const char* key : {"E", "I", "R"}) {
        EXPECT_NO_THROW(apply_scenario(read_scenario(std::string("[initial]\n") + key + " = 0\n", "z")));
        EXPECT_THROW(apply_scenario(read_scenario(std::string("[initial]\n") + key +
                                                      " = -4.9406564584124654e-324\n", "z")),
                     ScenarioError);
    }
}

// A set of scenarios reads back to the scenarios it was written from; a
// plain file is a set of one.
TEST_F(ScenarioFile, SetsOfScenarios)
{
    std::vector<SavedScenario> saved;
    const char* const texts[] = {"r0 = 3.25\n",
                                 "[[one_time]]\nreduction = 0.6\nfrom = 30\nto = 90\n",
                                 "t_max = 300.5\n[intermittent]\non = 120\n[axis]\ny_max = 5e3\n"};
    for (const char* text : texts) {
        const Scenario scenario = read_scenario(text, "one.toml");
        apply_scenario(scenario);
        saved.push_back(SavedScenario{current_settings(), scenario.mode,
                                      "run " + std::to_string(saved.size() + 1), "about it"});
    }
    const std::vector<Scenario> back = read_scenario_set(write_scenario_set(saved), "set.toml");
    ASSERT_EQ(back.size(), saved.size());
    for (std::size_t n = 0; n < back.size(); ++n) {
        EXPECT_EQ(back[n].name, saved[n].name);
        EXPECT_EQ(back[n].description, "about it");
        EXPECT_EQ(back[n].mode, saved[n].mode);
        apply_scenario(back[n]);
        for (const SettingRow& row : setting_rows()) {
            EXPECT_EQ(bits_of(row.stored(current_settings())), bits_of(row.stored(saved[n].settings)))
                << n << " " << row.key;
        }
    }
    EXPECT_EQ(read_scenario_set("r0 = 2\n", "plain.toml").size(), 1u);
    EXPECT_THROW(read_scenario_set("r0 = 2\n[[scenario]]\nr0 = 3\n", "mixed.toml"), ScenarioError);
    EXPECT_THROW(read_scenario_set("scenario = []\n", "empty.toml"), ScenarioError);
    EXPECT_THROW(read_scenario_set("format = 2\n[[scenario]]\n", "newer.toml"), ScenarioError);
    // Each scenario of a set may say its format: a newer one is refused.
    EXPECT_THROW(read_scenario_set("format = 1\n[[scenario]]\nformat = 2\nr0 = 3\n", "inner.toml"),
                 ScenarioError);
    EXPECT_EQ(read_scenario_set("[[scenario]]\nformat = 1\nr0 = 3\n", "inner.toml").size(), 1u);
}

TEST_F(ScenarioFile, TheReadmeTableOfKeysIsTheSettingsTable)
{
    const std::string readme = read_file_bytes(VALDORIC_README);
    const std::string table = settings_markdown_table();
    EXPECT_NE(readme.find(table), std::string::npos)
        << "The README's table of scenario keys should read:\n" << table;
}

}  // namespace
