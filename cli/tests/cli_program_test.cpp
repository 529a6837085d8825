// valdoric-cli as a user runs it: exit statuses, messages, the files it
// writes or refuses to write, the summary against the data file and the
// final-size relation, and sweeps split into shards and threads.
#include <gtest/gtest.h>
#include <sys/wait.h>


#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/settings_table.h"
#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Fixture for each test below. Every file the tests create, read or look for is named by a
// relative path, and leftover outputs are found by listing ".".
class CliProgram : public testing::Test {
protected:
    ScratchFolder folder_;
};

// Each refused value must give status 2 and one exact message on standard error. Standard output
// must stay empty, and no file whose name begins with "out." may be left.
TEST_F(CliProgram, RefusedValuesExitWithTwoNameTheOptionAndWriteNothing)
{
    // These files feed the scenario and observed-data cases: a TOML syntax error, an unknown key,
    // both kinds of intervention at once, and a count above the population.
    write_text("bad.toml", "r0 = = 3\n");
    write_text("unknown.toml", "r_0 = 3\n");
    write_text("both.toml", "[intermittent]\non = 300\n[[one_time]]\nfrom = 3\n");
    write_text("big.csv", "day,count\n1,100001\n");
    const struct {
        const char* arguments;
        const char* message;  // whole, after "valdoric-cli: "
    } cases[] = {
        {"run --r0 ''", "--r0 \"\": an entry must not be empty"},
        {"run --r0 abc", "--r0 \"abc\": an entry must begin with a finite decimal number"},
        {"run --r0 nan", "--r0 \"nan\": an entry must begin with a finite decimal number"},
        {"run --r0 3 --latent inf", "--latent \"inf\": an entry must begin with a finite decimal number"},
        {"run --r0 0x10p3", "--r0 \"0x10p3\": only its start \"0\" is a number"},
        {"run --r0 2,5",
         "--r0 \"2,5\": only its start \"2\" is a number (write decimals with a point, not a comma, and no "
         "separators between thousands)"},
        {"run --one-time 0.5,10x,20", "--one-time FROM \"10x\": only its start \"10\" is a number"},
        {"run --initial 1,-1,0", "--initial I \"-1\": E(0), I(0) and R(0) must not be negative"},
        {"run --latent 0", "--latent \"0\": a period must not be zero, nor so small that 1/period overflows"},
        {"run --infectious 1e-310",
         "--infectious \"1e-310\": a period must not be zero, nor so small that 1/period overflows"},
        {"run --one-time 0.5,1,2 --one-time 0.5,3,4 --one-time 0.5,5,6 --one-time 0.5,7,8",
         "--one-time: given 4 times, but there are at most 3"},
        {"run --one-time 0.5,1,2 --intermittent 0.5,100,10",
         "--one-time and --intermittent: choose one intervention, not both"},
        {"run --unknown-option 3", "--unknown-option"},
        {"run --save-scenario - --table -",
         "--save-scenario - and --table - would both write to standard output: write one of them to a file"},
        {"run --initial 1,2", "--initial \"1,2\": expects 3 values E,I,R separated by commas"},
        {"run --axis 0,200,0", "--axis \"0,200,0\": expects 4 values XMIN,XMAX,YMIN,YMAX separated by commas"},
        {"run --one-time ,10,20", "--one-time R \"\": an entry must not be empty"},
        {"run --scenario bad.toml", "bad.toml:1:"},
        {"run --scenario unknown.toml", "unknown.toml:1: r_0: unknown setting"},
        {"run --scenario both.toml",
         "both.toml:3: one_time.1: a one-time and an intermittent intervention cannot be combined"},
        {"run --scenario missing.toml", "--scenario missing.toml: cannot be read: No such file or directory"},
        {"run --size 0x10", "--size 0x10: expects WxH in pixels, 1 to 20000 each"},
        {"run --size 800x0", "--size 800x0: expects WxH in pixels, 1 to 20000 each"},
        {"sweep --vary r0=1:2 --out out.csv",
         "--vary r0=1:2: expects KEY=START:STOP:STEP with three decimal numbers"},
        {"sweep --vary latent=0:2:1 --out out.csv",
         "--vary latent=0:2:1: value \"0\": a period must not be zero, nor so small that 1/period overflows"},
        {"sweep --vary axis.x_max=1:2:1 --out out.csv",
         "--vary axis.x_max=1:2:1: \"axis.x_max\" is not a setting a sweep can vary (see --help for the keys)"},
        {"sweep --vary r0=1:2:1 --shard 4/3 --out out.csv", "--shard 4/3: expects K/N with 1 <= K <= N <= 1000000"},
        {"sweep --vary r0=3:1:0.5 --out out.csv",
         "--vary r0=3:1:0.5: STEP must be non-zero and lead from START to STOP"},
        {"sweep --vary r0=1:2:1 --vary r0=2:3:1 --out out.csv", "--vary r0=2:3:1: r0 is varied twice"},
        {"sweep --vary r0 --out out.csv", "--vary r0: expects KEY=START:STOP:STEP"},
        {"sweep --vary r0=0:1e30:1e-20 --out out.csv", "--vary r0=0:1e30:1e-20: more than 1000000000 values"},
        {"band --range r0 --csv out.csv", "--range r0: expected KEY=LOW:HIGH"},
        {"band --range r0=1:2:3 --csv out.csv", "--range r0=1:2:3: expected KEY=LOW:HIGH"},
        {"band --range r0=1:2 --points - --csv out.csv", "--points -: expects a whole number from 2 to 1000000"},
        {"band --range r0=1:2 --points 3x --csv out.csv", "--points 3x: expects a whole number from 2 to 1000000"},
        {"band --range r0=1:2 --points ' ' --csv out.csv", "--points  : expects a whole number from 2 to 1000000"},
        {"fit --observed big.csv --fit r0", "big.csv:2: the count 100001 is above the population (100000 per 100K)"},
    };
    // Each case runs on its own, but in the same folder, so an "out." file left by one case also
    // fails every later case.
    for (const auto& c : cases) {
        const Outcome outcome = cli(std::string(c.arguments) +
                                    (c.arguments[0] == 'r' ? " --data out.dat --chart out.png" : ""));
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        // Two kinds of message are matched by substring: those starting "--unknown" (compared on 9
        // characters) and those ending in ':', where only the prefix is fixed.
        if (std::strncmp(c.message, "--unknown", 9) == 0 || std::string(c.message).back() == ':') {
            // The command-line library and the TOML reader word these themselves.
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        } else {
            // Every other message must be the whole of standard error: the program's prefix, the
            // message and one newline.
            EXPECT_EQ(outcome.err, std::string("valdoric-cli: ") + c.message + "\n") << c.arguments;
        }
        EXPECT_EQ(outcome.out, "") << c.arguments;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            // Any name starting with "out." counts, whatever output it came from.
            if (name.rfind("out.", 0) == 0) {
                left.push_back(name);
            }
        }
        EXPECT_TRUE(left.empty()) << c.arguments << " left " << left.front();
    }
}

// A failed write gives status 1, not 2, and a message naming both the output and the system error.
TEST_F(CliProgram, AnOutputThatCannotBeWrittenFailsAndLeavesNoFile)
{
    // /dev/full can be opened but fails every write with ENOSPC, so the program meets a real write
    // error on a path that exists.
    const Outcome full = cli("run --data /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "valdoric-cli: cannot write the data file /dev/full: No space left on device\n");
    // Every output of every command, to a full device or a standard output
    // that is one, fails and says which.
    ASSERT_EQ(cli("sweep --vary r0=1:2:1 --out part.csv").status, 0);
    // These are inputs for the fit and compare cases, so that only their output can fail.
    write_text("observed.csv", "day,count\n10,40\n20,300\n");
    write_text("one.toml", "r0 = 3\n");
    const struct {
        const char* arguments;
        bool standard_output_full;
        const char* message;
    } outputs[] = {
        {"run --json", true, "cannot write the output to standard output: No space left on device"},
        {"run --save-scenario -", true, "cannot write the output to standard output: No space left on device"},
        {"run --table /dev/full", false, "cannot write the day table /dev/full: No space left on device"},
        {"sweep --vary r0=1:2:1 --out /dev/full", false, "cannot write the sweep table: No space left on device"},
        {"sweep --vary r0=1:2:1 --out -", true, "cannot write the sweep table: No space left on device"},
        {"merge part.csv --out /dev/full", false, "cannot write the merged table /dev/full: No space left on device"},
        {"merge part.csv --out -", true, "cannot write the output to standard output: No space left on device"},
        {"compare one.toml", true, "cannot write the output to standard output: No space left on device"},
        {"compare one.toml --csv /dev/full", false, "cannot write the comparison table /dev/full: No space left on device"},
        {"band --range r0=1:2 --points 2 --csv /dev/full", false,
         "cannot write the band table /dev/full: No space left on device"},
        {"band --range r0=1:2 --points 2 --json", true,
         "cannot write the output to standard output: No space left on device"},
        {"fit --observed observed.csv --fit r0 --save-scenario /dev/full", false,
         "cannot write the scenario file /dev/full: No space left on device"},
    };
    for (const auto& o : outputs) {
        // The program runs through the shell rather than through cli(), so that its standard
        // output itself can be pointed at /dev/full. Outputs that go to a named file send standard
        // output to /dev/null instead, and standard error is kept in err.txt.
        const std::string command = std::string(VALDORIC_CLI) + " " + o.arguments +
                                    (o.standard_output_full ? " >/dev/full" : " >/dev/null") + " 2>err.txt";
        // std::system returns a wait status, not the exit code. WIFEXITED and WEXITSTATUS decode
        // it, so a crash or a signal also fails the check.
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << o.arguments;
        EXPECT_EQ(read_file_bytes("err.txt"), std::string("valdoric-cli: ") + o.message + "\n") << o.arguments;
    }

    // A folder where a file should go is refused by the name of that output.
    fs::create_directory("folder.out");
    // A folder named like each output makes opening it for writing fail with "Is a directory". The
    // message must still say which output it was.
    fs::create_directory("folder.png");
    const struct {
        const char* arguments;
        const char* refusal;
    } folders[] = {
        {"run --data folder.out", "the data file folder.out"},
        {"run --chart folder.png", "the chart folder.png"},
        {"run --table folder.out", "the day table folder.out"},
        {"run --save-scenario folder.out", "the scenario file folder.out"},
        {"compare one.toml --csv folder.out", "the comparison table folder.out"},
        {"compare one.toml --chart folder.png", "the chart folder.png"},
        {"band --range r0=1:2 --points 2 --csv folder.out", "the band table folder.out"},
        {"fit --observed observed.csv --fit r0 --save-scenario folder.out", "the scenario file folder.out"},
        {"fit --observed observed.csv --fit r0 --chart folder.png", "the chart folder.png"},
    };
    for (const auto& f : folders) {
        const Outcome refused = cli(f.arguments);
        EXPECT_EQ(refused.status, 1) << f.arguments;
        EXPECT_EQ(refused.err, std::string("valdoric-cli: cannot write ") + f.refusal + ": Is a directory\n")
            << f.arguments;
    }

    // The chart's missing parent folder is not created. The write fails with "No such file or
    // directory", and the check after it confirms that no folder appears.
    const Outcome folder = cli("run --data x.dat --chart missing-folder/chart.png");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "valdoric-cli: cannot write the chart missing-folder/chart.png: No such file or directory\n");
    EXPECT_FALSE(fs::exists("missing-folder"));

    // A folder already at the data path stays a folder: the failed run neither removes nor
    // replaces it.
    fs::create_directory("taken.dat");
    EXPECT_EQ(cli("run --data taken.dat").status, 1);
    EXPECT_TRUE(fs::is_directory("taken.dat"));
}

// The same run is described twice, once as a scenario file with --r0 on top and once by options
// alone. The two data files must be equal byte for byte.
TEST_F(CliProgram, ScenarioFileGivesTheSameFileAsOptionsAndOptionsWin)
{
    write_text("s.toml",
               "r0 = 3\nt_max = \"150.5\"\ninitial = { E = 5 }\n"
               "one_time = [ { reduction = 0.5, from = 20, to = 40 }, { from = 10 } ]\n");
    // --r0 2 overrides the file's r0 = 3, which the header line checked below shows as R_0 = 2.00.
    ASSERT_EQ(cli("run --scenario s.toml --r0 2 --data from-file.dat").status, 0);
    ASSERT_EQ(cli("run --r0 2 --t-max 150.5 --initial 5,0,0 --one-time 0.5,20,40 "
                  "--one-time 0,10,70 --data from-options.dat")
                  .status,
              0);
    const std::string file = read_file_bytes("from-file.dat");
    EXPECT_EQ(file, read_file_bytes("from-options.dat"));
    const std::vector<std::string> lines = lines_of(file);
    // 600 steps of 0.25 day cover 150 days, so the half day of T_max 150.5 gets no step of its
    // own. The three header lines and the final line make up the rest.
    ASSERT_EQ(lines.size(), 3u + 600u + 1u);
    EXPECT_EQ(lines[0].substr(0, 24), "% VALDORIC : R_0 =  2.00");
    // Window 2 starting at 10 is raised to window 1's stop.
    EXPECT_NE(lines[1].find("2 ( 0.000,   40.00,   70.00)"), std::string::npos) << lines[1];

    // An intervention on the command line replaces the file's.
    ASSERT_EQ(cli("run --scenario s.toml --intermittent 0.5,300,40 --data replaced.dat").status, 0);
    EXPECT_EQ(lines_of(read_file_bytes("replaced.dat"))[1],
              "% Intermittent intervention: Reduction =50.000%,  On-threshold =300.00,  "
              "Off-threshold = 40.00");
}

// A saved scenario runs to the very same data file, after whatever the
// dialogs corrected.
TEST_F(CliProgram, ASavedScenarioRunsToTheSameDataFile)
{
    // Each case is run and saved, then rerun from the save and saved again. The rerun must give
    // the same data file and the second save the same text. The cases include a reversed window
    // (30 to 20), windows out of order, fractional T_max values and tiny intermittent thresholds.
    const char* const cases[] = {
        "",
        "--one-time 0.8,10,70",
        "--intermittent 0.8,350,50",
        "--one-time 0.5,30,20 --one-time 0.3,10,40 --one-time 0.2,35,50",
        "--intermittent 0.6,20,50 --t-max 30",
        "--t-max 100.9 --initial 2.5,0.5,0",
        "--t-max 20000.5",
        "--r0 2.456 --latent 3.333",
        "--initial 2.5,0.5,99999 --r0 3.14",
        "--axis 10,90,-5,500 --intermittent 0.25,1e-3,0",
    };
    for (const char* arguments : cases) {
        ASSERT_EQ(cli(std::string("run ") + arguments + " --data first.dat --save-scenario s.toml")
                      .status,
                  0)
            << arguments;
        const Outcome again = cli("run --scenario s.toml --data again.dat --save-scenario t.toml");
        ASSERT_EQ(again.status, 0) << arguments << ": " << again.err;
        EXPECT_EQ(read_file_bytes("again.dat"), read_file_bytes("first.dat")) << arguments;
        EXPECT_EQ(read_file_bytes("t.toml"), read_file_bytes("s.toml")) << arguments;
    }
    // The file as it was run: the windows in order, T_max in whole steps.
    ASSERT_EQ(cli("run --one-time 0.5,30,20 --t-max 100.9 --r0 2.456 --save-scenario s.toml").status, 0);
    const std::string saved = read_file_bytes("s.toml");
    EXPECT_NE(saved.find("r0 = 2.456\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("t_max = 100\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[[one_time]]\nreduction = 0.5\nfrom = 30\nto = 30\n"), std::string::npos)
        << saved;
    // Only the one-time intervention is written, with no [intermittent] table.
    EXPECT_EQ(saved.find("[intermittent]"), std::string::npos) << saved;

    // To standard output, the same text, and no file named "-"; never mixed
    // with another output there.
    const Outcome shown = cli("run --one-time 0.5,30,20 --t-max 100.9 --r0 2.456 --save-scenario -");
    // "-" as the path puts the same text on standard output instead of creating a file.
    EXPECT_EQ(shown.out, saved);
    EXPECT_FALSE(fs::exists("-"));
    // Data and scenario both sent to "-" are refused, with a message naming both options.
    expect_refusal(cli("run --save-scenario - --data -"),
                   "--data - and --save-scenario - would both write to standard output: write one of them to a file",
                   "two outputs to standard output");

    // From standard input, the same.
    const Outcome piped = cli("run --scenario - --data piped.dat < s.toml");
    ASSERT_EQ(piped.status, 0) << piped.err;
    ASSERT_EQ(cli("run --scenario s.toml --data file.dat").status, 0);
    EXPECT_EQ(read_file_bytes("piped.dat"), read_file_bytes("file.dat"));
}

TEST_F(CliProgram, ScenarioFilesThatCannotBeUsedAreRefused)
{
    // The cases cover a folder where a scenario is expected, an empty one_time list, a format
    // number above 1, a missing file, and standard input that is itself a folder.
    fs::create_directory("folder.toml");
    write_text("empty-list.toml", "one_time = []\n");
    write_text("newer.toml", "format = 2\n");
    const struct { const char* arguments; const char* message; } cases[] = {
        {"run --scenario folder.toml", "--scenario folder.toml: is a folder, not a scenario file"},
        {"run --scenario empty-list.toml", "empty-list.toml:1: one_time: an empty list: give 1 to 3 tables or "
         "leave one_time out"},
        {"run --scenario newer.toml", "newer.toml:1: format: 2 is a newer scenario format than this program reads "
         "(format 1)"},
        {"run --scenario missing.toml", "--scenario missing.toml: cannot be read: No such file or directory"},
        {"run --scenario - < folder.toml", "--scenario -: cannot be read: Is a directory"},
    };
    for (const auto& c : cases) {
        // Each case also names two outputs. Neither may exist afterwards, so a bad scenario is
        // refused before anything is written.
        const Outcome outcome = cli(std::string(c.arguments) + " --data out.dat --save-scenario out.toml");
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        expect_refusal(outcome, c.message, c.arguments);
        EXPECT_FALSE(fs::exists("out.dat")) << c.arguments;
        EXPECT_FALSE(fs::exists("out.toml")) << c.arguments;
    }
}

// What a refusal says, whole: which option, file or line, what is wrong and
// what to do.
TEST_F(CliProgram, RefusalsSayWhatIsWrongInFull)
{
    // The fixtures include a folder and dates that do not exist. Others put a boolean or a number
    // where another type is expected, or mix a scenario set with plain settings. The rest are
    // observed CSVs with semicolons, a wrong header, and a day between data lines.
    fs::create_directory("folder");
    write_text("one.toml", "r0 = 3\n");
    write_text("dated.toml", "start_date = \"2026-02-30\"\n");
    write_text("window.toml", "start_date = 2026-01-01\n[[one_time]]\nfrom = \"2026-02-30\"\n");
    write_text("boolean.toml", "start_date = true\n");
    write_text("name.toml", "name = 3\n");
    write_text("mixed.toml", "format = 1\nr0 = 3\n[[scenario]]\nr0 = 2\n");
    write_text("number.toml", "scenario = 3\n");
    write_text("observed.csv", "day,count\n10,40\n20,300\n");
    write_text("comma.toml", "r0 = \"2,5\"\n");
    write_text("semicolons.csv", "day;count\n1;5\n");
    write_text("header.csv", "Day,Cases\n1,5\n");
    write_text("between.csv", "day,count\n1.3,5\n");
    // The resume and merge cases need an existing table of sweep r0=1:2:1, shard 1/1. The resume
    // case asks for r0=1:3:1 instead, so the identity line of part.csv differs.
    ASSERT_EQ(cli("sweep --vary r0=1:2:1 --out part.csv").status, 0);
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"sweep --vary r0=1:2:1 --out ''", "--out: an empty path; name a file"},
        {"sweep --vary r0=1:2:1 --out - --resume", "--resume needs --out to name a file, not standard output"},
        {"sweep --vary r0=1:3:1 --out part.csv --resume",
         "--resume part.csv: it is not a table of this sweep and shard (its first line differs); remove it or "
         "leave out --resume to start again"},
        {"sweep --vary axis.x_max=1:2:1 --out x.csv",
         "--vary axis.x_max=1:2:1: \"axis.x_max\" is not a setting a sweep can vary (see --help for the keys)"},
        {"sweep --vary r0=1:2:1 --shard 4/3 --out x.csv", "--shard 4/3: expects K/N with 1 <= K <= N <= 1000000"},
        {"sweep --vary r0=1:100000:1 --vary latent=1:100000:1 --out x.csv",
         "the sweep has more than 1000000000 rows: vary fewer values, or split it into several sweeps"},
        {"merge one.toml --out m.csv", "merge: one.toml: not a sweep table (its first line is not a sweep's identity)"},
        {"merge part.csv part.csv --out m.csv", "merge: part.csv: shard 1/1 is given twice (also part.csv)"},
        {"compare one.toml one.toml one.toml one.toml one.toml one.toml one.toml one.toml one.toml",
         "compare takes at most 8 scenarios, not 9"},
        {"compare mixed.toml", "mixed.toml:2: r0: a set of scenarios holds only format and [[scenario]] tables"},
        {"compare number.toml", "number.toml:1: scenario: must be one or more [[scenario]] tables"},
        {"run --observed folder", "--observed folder: is a folder, not a CSV file"},
        {"run --scenario folder", "--scenario folder: is a folder, not a scenario file"},
        {"run --size 800x0", "--size 800x0: expects WxH in pixels, 1 to 20000 each"},
        {"run --start-date 2026-02-30",
         "--start-date \"2026-02-30\": a start date is written YYYY-MM-DD (a real date), or left empty"},
        {"run --scenario dated.toml",
         "dated.toml:1: start_date \"2026-02-30\": a start date is written YYYY-MM-DD (a real date), or left empty"},
        {"run --scenario window.toml", "window.toml:3: one_time.1.from \"2026-02-30\": not a real date (YYYY-MM-DD)"},
        {"run --one-time 0.5,2026-03-01,70",
         "--one-time FROM \"2026-03-01\": a date needs a start date (start_date, --start-date) to count days from"},
        {"run --one-time 0.5,20", "--one-time \"0.5,20\": expects 3 values R,FROM,TO separated by commas"},
        {"run --scenario boolean.toml", "boolean.toml:1: start_date: must be a number, a date or a text"},
        {"run --scenario name.toml", "name.toml:1: name: must be a text in quotes"},
        {"band --range r0=1:2 --range r0=2:3", "--range r0=2:3: \"r0\" has a range already"},
        {"band --range r0=1:2 --points 1000000 --range latent=1:2",
         "a grid of 1000000 points on 2 ranges has more than 1000000 members; give fewer points or use --samples"},
        {"fit --observed observed.csv --fit r0=3:1",
         "--fit: the bounds of \"r0\" must have the low one below the high one"},
        {"run --observed semicolons.csv", "semicolons.csv:1: expected two fields separated by a comma, not \"day;count\""},
        {"run --observed header.csv",
         "header.csv:1: the header must be \"day,count\" or \"date,count\", not \"Day,Cases\""},
        {"run --observed between.csv", "between.csv:2: day 1.3 is not on a data line (every 0.25 day)"},
        {"run --scenario - < comma.toml",
         "(standard input):1: r0 \"2,5\": only its start \"2\" is a number (write decimals with a point, not a "
         "comma, and no separators between thousands)"},
        {"fit --observed observed.csv --fit care.hospital_beds",
         "--fit: \"care.hospital_beds\" cannot be fitted: beds change the figures over capacity, not the run that "
         "the observations are compared with"},
        {"fit --observed observed.csv --fit care.capacity.2.icu_beds",
         "--fit: \"care.capacity.2.icu_beds\" cannot be fitted: beds change the figures over capacity, not the run "
         "that the observations are compared with"},
        {"fit --observed observed.csv --kind admissions --fit r0",
         "observations of admissions are compared with the care outputs: give the scenario its care settings "
         "(--care or a [care] table)"},
    };
    // Every refusal here is status 2 with the whole message. Unlike the first test, no outputs are
    // added and leftover files are not checked.
    for (const auto& c : cases) {
        const Outcome outcome = cli(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        EXPECT_EQ(outcome.err, std::string("valdoric-cli: ") + c.message + "\n") << c.arguments;
    }
}

// Every setting of the table has its option, and --help gives its default.
TEST_F(CliProgram, EverySettingHasAnOptionWithItsDefaultInTheHelp)
{
    const Outcome help = cli("--help");
    ASSERT_EQ(help.status, 0);
    // For each row, its option must appear, followed by a space, somewhere in the help. A line
    // starting with two spaces and the key must also carry "(default ...)", holding the text that
    // default_text gives for that row.
    for (const SettingRow& row : setting_rows()) {
        const std::string::size_type option = help.out.find(std::string(row.option) + " ");
        EXPECT_NE(option, std::string::npos) << row.key;
        const std::string key_line = std::string("  ") + row.key;
        const std::string::size_type at = help.out.find(key_line + " ");
        ASSERT_NE(at, std::string::npos) << row.key;
        // The line runs from the key to the next newline. If there is no newline, npos minus at
        // makes substr take the rest of the text.
        const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
        EXPECT_NE(line.find("(default " + default_text(row) + ")"), std::string::npos) << line;
    }
}

// The help kept beside the README is the program's own, word for word.
TEST_F(CliProgram, TheHelpInTheDocsIsTheProgramsHelp)
{
    const Outcome help = cli("--help");
    ASSERT_EQ(help.status, 0);
    // VALDORIC_HELP_TEXT is the path of the kept copy, so any change to the help must be copied
    // there too.
    EXPECT_EQ(help.out, read_file_bytes(VALDORIC_HELP_TEXT))
        << "docs/valdoric-cli-help.txt should be what build/native/valdoric-cli --help prints";
}

TEST_F(CliProgram, SummaryAgreesWithTheDataFile)
{
    // Each figure of the JSON summary is recomputed from the data file written by the same run.
    const Outcome outcome = cli("run --intermittent 0.8,350,50 --data d.dat --json");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> figures = json_figures(outcome.out);
    const std::vector<std::string> lines = lines_of(read_file_bytes("d.dat"));
    // The file holds 3 header lines, 800 quarter-day steps and one final line.
    ASSERT_EQ(lines.size(), 804u);
    // Peaks start below any real value, so the first data line sets them.
    double peak_i = -1, peak_day = 0, peak_e = -1;
    int flagged = 0, switches = 0, previous_flag = 0;
    for (std::size_t n = 3; n < lines.size(); ++n) {
        std::istringstream line(lines[n]);
        int index = 0, flag = 0;
        double t = 0, S = 0, E = 0, I = 0, R = 0;
        line >> index >> t >> flag >> S >> E >> I >> R;
        // The strict comparison keeps the first day of a tied peak.
        if (I > peak_i) {
            peak_i = I;
            peak_day = t;
        }
        peak_e = std::max(peak_e, E);
        // Flags and switches count step lines only. The final line still counts toward the peaks
        // and supplies the final figures.
        if (n + 1 < lines.size()) {  // the final line is no step
            flagged += flag != 0;
            // previous_flag starts at 0, so the first time the reduction turns on counts as a
            // switch.
            switches += flag != previous_flag;
            previous_flag = flag;
        } else {
            EXPECT_NEAR(std::stod(figures["final_S"]), S, 0.005);
            EXPECT_NEAR(std::stod(figures["final_R"]), R, 0.005);
            // The attack rate is the drop from 99999 susceptibles per 100000 people. A final S of
            // 20000, for example, gives (99999 - 20000) / 1e5 = 0.79999.
            EXPECT_NEAR(std::stod(figures["attack_rate"]), (99999.0 - S) / 1e5, 1e-7);
        }
    }
    EXPECT_NEAR(std::stod(figures["peak_infectious"]), peak_i, 0.005);
    EXPECT_EQ(std::stod(figures["peak_day"]), peak_day);
    EXPECT_NEAR(std::stod(figures["peak_exposed"]), peak_e, 0.005);
    // Each flagged step is a quarter day, so 600 flagged steps would be 150 days. A whole count
    // times 0.25 is exact in double, so equality can be demanded.
    EXPECT_EQ(std::stod(figures["days_under_reduction"]), flagged * 0.25);
    EXPECT_EQ(figures["switches"], std::to_string(switches));
    EXPECT_EQ(switches, 5);  // on at 231, off at 388, on at 467, off at 621, on at 702
}

TEST_F(CliProgram, AttackRateMeetsTheFinalSizeRelation)
{
    // After a long run, the attack rate z must satisfy z = 1 - exp(-R0 z) within 1e-3. For R0 = 2,
    // z is about 0.797, and 1 - exp(-1.594) is also about 0.797.
    for (const double r0 : {1.5, 2.0, 2.5, 4.0}) {
        std::ostringstream arguments;
        // A long T_max lets each run reach its end state, where the relation applies.
        arguments << "run --t-max 10000 --json --r0 " << r0;
        const Outcome outcome = cli(arguments.str());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const double z = std::stod(json_figures(outcome.out)["attack_rate"]);
        EXPECT_NEAR(z, 1.0 - std::exp(-r0 * z), 1e-3) << "R_0 " << r0;
        // z = 0 also solves the relation, and requiring more than half rules it out for these R0
        // values.
        EXPECT_GT(z, 0.5) << "R_0 " << r0;
    }
}

TEST_F(CliProgram, SweepRowsEqualSeparateRunsWhateverTheShardsAndThreads)
{
    // Three values of r0 times three values of intermittent.on make 9 rows.
    const std::string grid = "sweep --vary r0=1.5:2.5:0.5 --vary intermittent.on=100:300:100 "
                             "--t-max 300";
    ASSERT_EQ(cli(grid + " --out whole.csv --threads 1").status, 0);
    const std::string whole = read_file_bytes("whole.csv");
    const std::vector<std::string> rows = lines_of(whole);
    // The table is an identity line, a column line and the 9 rows.
    ASSERT_EQ(rows.size(), 2u + 9u);
    EXPECT_EQ(rows[0].rfind("# valdoric-cli sweep: id ", 0), 0u) << rows[0];
    // The identity line ends with the row count and the shard, here 1 of 1. That suffix is 19
    // characters.
    EXPECT_EQ(rows[0].substr(rows[0].size() - 19), ", rows 9, shard 1/1") << rows[0];
    // Each varied key has one column for the value asked and one for the value used, all placed
    // before the figure columns.
    const std::vector<std::string> columns = split(rows[1], ',');
    EXPECT_EQ(std::vector<std::string>(columns.begin(), columns.begin() + 5),
              (std::vector<std::string>{"row", "r0", "r0.used", "intermittent.on",
                                        "intermittent.on.used"}));
    EXPECT_EQ(columns[columns.size() - 2], "switches");
    EXPECT_EQ(columns.back(), "finite");

    for (std::size_t n = 2; n < rows.size(); ++n) {
        const std::vector<std::string> values = split(rows[n], ',');
        // The first column is the row index, counting from 0.
        EXPECT_EQ(values[0], std::to_string(n - 2));
        // The sweep varies only intermittent.on. Reduction 0.8 and off threshold 50 are therefore
        // what each row must run with for the figures to match.
        const Outcome run = cli("run --t-max 300 --json --r0 " + values[1] + " --intermittent 0.8," +
                                values[3] + ",50");
        ASSERT_EQ(run.status, 0) << run.err;
        std::map<std::string, std::string> figures = json_figures(run.out);
        // Figure columns start at 5, after the row column and two pairs of key columns. Each must
        // equal, as text, the JSON value of the same name.
        for (std::size_t c = 5; c < columns.size(); ++c) {
            EXPECT_EQ(values[c], figures[columns[c]]) << rows[n] << " " << columns[c];
        }
    }
    // Each 16-character prefix ends inside the used on-threshold ("100", "300"), pinning the first
    // and last rows.
    EXPECT_EQ(rows[2].substr(0, 16), "0,1.5,1.5,100,10");
    EXPECT_EQ(rows[10].substr(0, 16), "8,2.5,2.5,300,30");

    // Axes whose divisions fall just short of a whole number (0.6 / 0.2 is
    // 2.999..., 0.6 / 0.1 is 5.999...) still end at their stops.
    ASSERT_EQ(cli("sweep --vary r0=1.1:1.7:0.2 --vary latent=0.1:0.7:0.1 --t-max 10 --out short.csv").status, 0);
    const std::vector<std::string> short_rows = lines_of(read_file_bytes("short.csv"));
    ASSERT_EQ(short_rows.size(), 2u + 4u * 7u);
    EXPECT_EQ(short_rows.back().substr(0, 18), "27,1.7,1.7,0.7,0.7");

    ASSERT_EQ(cli(grid + " --out two-threads.csv --threads 2").status, 0);
    // Two threads must give the same bytes, row order included.
    EXPECT_EQ(read_file_bytes("two-threads.csv"), whole);

    // Shard k holds rows k - 1, k + 2, ...; merged, they are the whole table.
    std::string parts;
    // Shards 1/3 to 3/3 each take 3 of the 9 rows, giving 5 lines: identity, columns and 3 rows.
    // The identity line differs from shard to shard; the column line does not.
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "shard-" + std::to_string(k) + ".csv";
        ASSERT_EQ(cli(grid + " --shard " + std::to_string(k) + "/3 --out " + name).status, 0);
        const std::vector<std::string> shard = lines_of(read_file_bytes(name));
        ASSERT_EQ(shard.size(), 5u);
        EXPECT_EQ(shard[1], rows[1]);
        // The first row of shard k is row k - 1 of the whole table.
        EXPECT_EQ(shard[2], rows[2 + k - 1]);
        parts += " " + name;
    }
    // The merge must rebuild the one-thread table exactly, identity line included.
    const Outcome merged = cli("merge" + parts + " --out merged.csv");
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(read_file_bytes("merged.csv"), whole);
}

TEST_F(CliProgram, ChartFilesOfEachKind)
{
    ASSERT_EQ(cli("run --one-time 0.5,30,60 --chart c.svg").status, 0);
    const std::string svg = read_file_bytes("c.svg");
    // Without --size, the SVG is 800 wide.
    EXPECT_NE(svg.find("width=\"800\""), std::string::npos);
    EXPECT_NE(svg.find("One-time intervention: (redct, from, to) = 1 ( 0.500,   30.00,   60.00)"),
              std::string::npos);
    ASSERT_EQ(cli("run --chart c.pdf").status, 0);
    const std::string pdf = read_file_bytes("c.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // One page object besides the page tree (its text is checked with
    // pdftotext by the command-line end-to-end test).
    int pages = 0;
    // This counts page objects. "/Type /Pages", the 12-character page-tree entry, also matches
    // "/Type /Page" and is not counted. ++at moves the search past each match.
    for (std::string::size_type at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at) {
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    }
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(cli("run --chart c.png --size 1600x400").status, 0);
    const std::string png = read_file_bytes("c.png");
    // A PNG starts with an 8-byte signature, a 4-byte length and the "IHDR" type, so the width is
    // at 16 and the height at 20. More than 24 bytes are needed to read both.
    ASSERT_GT(png.size(), 24u);
    // The IHDR's width and height, big-endian.
    auto be32 = [&](std::size_t at) {
        // Each byte is cast to unsigned char first, so a byte of 0x80 or more is not
        // sign-extended. 1600 is read from the bytes 00 00 06 40.
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 1600);
    EXPECT_EQ(be32(20), 400);
}

}  // namespace
