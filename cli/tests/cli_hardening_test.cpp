// valdoric-cli under pressure: requests refused before anything runs,
// outputs that are links, devices or long names, sweeps that say what they
// really ran, runs that left the finite range, sweeps stopped by a signal
// and resumed, shards merged, threads as many as the CPUs given, and a
// picture larger than the memory.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/sweep.h"
#include "cli/whole_number.h"
#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class CliHardening : public testing::Test {
protected:
    ScratchFolder folder_;
};

std::vector<std::string> files_here()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST_F(CliHardening, RequestsRefusedBeforeAnythingRuns)
{
    const std::string axis = "=1:65536:1";
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"sweep --vary r0" + axis + " --vary latent" + axis + " --vary infectious" + axis +
             " --vary initial.E" + axis + " --out out.csv",
         "the sweep has more than 1000000000 rows: vary fewer values, or split it into several sweeps"},
        {"run --data out.png --chart out.png", "--data and --chart name the same file out.png: give each output its own"},
        {"run --data out.dat --save-scenario ./out.dat", "--data and --save-scenario name the same file ./out.dat: give each output its own"},
        {"run --data - --json", "--data - and --json would both write to standard output: write the --data output to a file, or leave out the summary"},
        {"run --data - --summary", "--data - and --summary would both write to standard output: write the --data output to a file, or leave out the summary"},
        {"run --data ''", "--data: an empty path; name a file"},
        {"run --chart '' --data out.dat", "--chart: an empty path; name a file"},
        {"run --save-scenario ''", "--save-scenario: an empty path; name a file"},
        {"sweep --vary r0=1:2:1 --out ''", "--out: an empty path; name a file"},
        {"run --size 4294967297x600 --chart out.png", "--size 4294967297x600: expects WxH in pixels, 1 to 20000 each"},
        {"run --size 800x-600 --chart out.png", "--size 800x-600: expects WxH in pixels, 1 to 20000 each"},
        {"run --size 20001x1 --chart out.png", "--size 20001x1: expects WxH in pixels, 1 to 20000 each"},
        {"run --size 1x20001 --chart out.png", "--size 1x20001: expects WxH in pixels, 1 to 20000 each"},
        // An option's form is told before what the scenario lacks.
        {"run --size 0x10 --view care --chart out.png", "--size 0x10: expects WxH in pixels, 1 to 20000 each"},
        {"sweep --vary r0=1:2:1 --shard 4294967297/3 --out out.csv", "--shard 4294967297/3: expects K/N with 1 <= K <= N <= 1000000"},
        {"sweep --vary r0=1:2:1 --shard 1/4294967297 --out out.csv", "--shard 1/4294967297: expects K/N with 1 <= K <= N <= 1000000"},
        {"sweep --vary r0=1:2:1 --out - --resume", "--resume needs --out to name a file, not standard output"},
        // Every value of an axis is checked before any row is run.
        {"sweep --vary latent=3:0:-1 --out out.csv",
         "--vary latent=3:0:-1: value \"0\": a period must not be zero, nor so small that 1/period overflows"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = cli(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        expect_refusal(outcome, c.message, c.arguments);
        EXPECT_EQ(outcome.out, "") << c.arguments;
        EXPECT_EQ(files_here(), std::vector<std::string>{}) << c.arguments;
    }
    // An axis of a hundred million values takes no memory to speak of: a
    // shard of a hundred of its rows is done at once.
    const Outcome huge = cli("sweep --vary r0=1:100000000:1 --shard 1/1000000 --out -");
    EXPECT_EQ(huge.status, 0) << huge.err;
    EXPECT_EQ(lines_of(huge.out).size(), 2u + 100u);
    // Only the axis's own values are checked: one past its end would be
    // refused, its last value is not.
    const Outcome edge = cli("sweep --vary latent=3:1:-1 --out -");
    EXPECT_EQ(edge.status, 0) << edge.err;
    EXPECT_EQ(lines_of(edge.out).size(), 2u + 3u);
    // Blanks around a number are taken alike before and after it.
    for (const char* shard : {"' 2/3'", "'2/3 '", "' 2 / 3 '"}) {
        EXPECT_EQ(cli(std::string("sweep --vary r0=1:3:1 --out - --shard ") + shard).status, 0) << shard;
    }
    for (const char* size : {"' 80x60'", "'80x60 '", "20000x1", "1x20000"}) {
        EXPECT_EQ(cli(std::string("run --chart c.png --size ") + size).status, 0) << size;
    }
}

// Every file read is closed once read: eight scenarios compare, with a
// fit to observations, though the process may hold only six files open
// (three of them its standard streams).
TEST_F(CliHardening, FilesReadAreClosed)
{
    std::string names;
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "s" + std::to_string(k) + ".toml";
        write_text(name, "r0 = " + std::to_string(k) + ".5\n");
        names += " " + name;
    }
    write_text("observed.csv", "day,count\n10,40\n20,300\n");
    for (const std::string& arguments :
         {"compare" + names, std::string("fit --scenario s2.toml --observed observed.csv --fit r0 --json")}) {
        // The limit is set after the redirections: the shell keeps copies
        // of redirected streams at descriptors from 10 on.
        const std::string command = "(ulimit -n 6 && exec " + std::string(VALDORIC_CLI) + " " + arguments +
                                    ") >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << arguments << ": " << read_file_bytes("err.txt");
        EXPECT_FALSE(read_file_bytes("out.txt").empty()) << arguments;
    }
}

// A picture too large for the memory there is (20000 x 20000 pixels under
// a limit of 300 MB) is refused with the reason, and no file is left.
TEST_F(CliHardening, APictureLargerThanTheMemoryIsRefused)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address checks reserve more address space than the limit";
#endif
    const std::string command = std::string("ulimit -v 300000; ") + VALDORIC_CLI +
                                " run --chart big.png --size 20000x20000 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(read_file_bytes("err.txt"), "valdoric-cli: cannot write the chart big.png: out of memory\n");
    EXPECT_FALSE(fs::exists("big.png"));
}

TEST_F(CliHardening, OutputsThatAreLinksDevicesOrLongNames)
{
    const std::string expected = cli("run --data -").out;
    ASSERT_GT(expected.size(), 1000u);

    // A device is written in place: /dev/stdout is not replaced.
    EXPECT_EQ(cli("run --data /dev/stdout").out, expected);
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

    // A link is followed; the link stays a link, the file it leads to gets
    // the data and keeps its permission bits.
    write_text("real.dat", "old");
    fs::permissions("real.dat", fs::perms(0640));
    fs::create_symlink("real.dat", "link.dat");
    fs::create_symlink("made.dat", "dangling.dat");
    ASSERT_EQ(cli("run --data link.dat").status, 0);
    ASSERT_EQ(cli("run --data dangling.dat --chart c.png").status, 0);
    EXPECT_TRUE(fs::is_symlink("link.dat"));
    EXPECT_TRUE(fs::is_symlink("dangling.dat"));
    EXPECT_EQ(read_file_bytes("real.dat"), expected);
    EXPECT_EQ(read_file_bytes("made.dat"), expected);
    EXPECT_EQ(fs::status("real.dat").permissions() & fs::perms::all, fs::perms(0640));
    // A link to a link to a file not yet made: both stay links.
    fs::create_symlink("later.dat", "to-later.dat");
    fs::create_symlink("to-later.dat", "chain.dat");
    ASSERT_EQ(cli("run --data chain.dat").status, 0);
    EXPECT_TRUE(fs::is_symlink("chain.dat"));
    EXPECT_TRUE(fs::is_symlink("to-later.dat"));
    EXPECT_EQ(read_file_bytes("later.dat"), expected);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status("c.png").permissions() & fs::perms::all), 0666 & ~mask);

    // A name as long as a folder entry may be.
    const std::string long_name(250, 'n');
    ASSERT_EQ(cli("run --data " + long_name).status, 0);
    EXPECT_EQ(read_file_bytes(long_name), expected);

    // A chart that cannot be written: its path and the system's reason, and
    // nothing else written.
    const Outcome missing = cli("run --data x.dat --chart /nonexistent/x.png");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "valdoric-cli: cannot write the chart /nonexistent/x.png: No such file "
                           "or directory\n");
    EXPECT_FALSE(fs::exists("x.dat"));

    for (const std::string& name : files_here()) {
        EXPECT_EQ(name.rfind(".vd-", 0), std::string::npos) << "a temporary file was left: " << name;
    }
}

// Each varied value next to the value the dialogs stored for it.
TEST_F(CliHardening, SweepRowsSayWhatWasRun)
{
    const struct {
        const char* arguments;
        const char* column;
        std::vector<std::string> typed_and_used;
    } cases[] = {
        {"--vary one_time.2.from=0:100:25 --one-time 0.8,10,70", "one_time.2.from",
         {"0,70", "25,70", "50,70", "75,75", "100,100"}},
        {"--vary t_max=9000:12000:1000", "t_max", {"9000,9000", "10000,10000", "11000,10000", "12000,10000"}},
        {"--vary t_max=50.5:51.5:0.5", "t_max", {"50.5,50", "51,51", "51.5,51"}},
    };
    for (const auto& c : cases) {
        const Outcome outcome = cli(std::string("sweep --out - ") + c.arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::vector<std::string> lines = lines_of(outcome.out);
        ASSERT_EQ(lines.size(), 2 + c.typed_and_used.size()) << c.arguments;
        EXPECT_EQ(lines[1].rfind(std::string("row,") + c.column + "," + c.column + ".used,", 0), 0u)
            << lines[1];
        for (std::size_t n = 0; n < c.typed_and_used.size(); ++n) {
            EXPECT_EQ(lines[2 + n].rfind(std::to_string(n) + "," + c.typed_and_used[n] + ",", 0), 0u)
                << lines[2 + n];
        }
    }
}

bool is_json_value(const std::string& text)
{
    static const std::regex number(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)");
    return text == "null" || text == "true" || text == "false" || std::regex_match(text, number);
}

TEST_F(CliHardening, ARunThatLeftTheFiniteRangeSaysSo)
{
    // R_0 = 1e20 takes the peak of E to infinity; the others end in NaNs.
    EXPECT_EQ(json_figures(cli("run --json --r0 1e20").out)["peak_exposed"], "null");
    for (const char* r0 : {"1e20", "1e40", "1e300"}) {
        const Outcome json = cli(std::string("run --json --r0 ") + r0);
        ASSERT_EQ(json.status, 0);
        EXPECT_EQ(json.out.front(), '{');
        EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
        for (const auto& [key, value] : json_figures(json.out)) {
            EXPECT_TRUE(is_json_value(value)) << key << ": " << value;
        }
        EXPECT_EQ(json_figures(json.out)["finite"], "false") << json.out;
        EXPECT_NE(cli(std::string("run --r0 ") + r0).out.find("not finite"), std::string::npos);
    }
    EXPECT_EQ(json_figures(cli("run --json").out)["finite"], "true");
    EXPECT_EQ(cli("run").out.find("not finite"), std::string::npos);

    const std::vector<std::string> rows = lines_of(cli("sweep --out - --vary r0=2:1e40:1e40").out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].substr(rows[2].size() - 5), ",true");
    EXPECT_EQ(rows[3].substr(rows[3].size() - 6), ",false");
}

// The peak is the first line of the largest I: with I flat at zero, day 0.
TEST_F(CliHardening, APeakOfAFlatCurveIsOnItsFirstDay)
{
    for (const char* arguments : {"--initial 0,0,0", "--initial 0,0,0 --t-max 50 --r0 0"}) {
        const Outcome outcome = cli(std::string("run --json ") + arguments);
        EXPECT_EQ(json_figures(outcome.out)["peak_day"], "0") << outcome.out;
        EXPECT_EQ(json_figures(outcome.out)["peak_infectious"], "0") << outcome.out;
    }
}

// Starts valdoric-cli in the background; its standard error goes to err.txt.
pid_t start_cli(const std::string& arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string command = std::string("exec ") + VALDORIC_CLI + " " + arguments + " 2>err.txt";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int wait_status(pid_t pid)
{
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Waits until the file has at least lines complete lines.
void wait_for_lines(const std::string& path, std::size_t lines)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path) && lines_of(read_file_bytes(path)).size() >= lines) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << path << " never had " << lines << " lines";
}

TEST_F(CliHardening, ASweepStoppedByASignalKeepsItsRowsWithResume)
{
    // About a second on one thread: a signal comes long before the end.
    const std::string sweep = "sweep --vary r0=1:7:0.0002 --threads 1";
    ASSERT_EQ(cli(sweep + " --out whole.csv").status, 0);
    const std::string whole = read_file_bytes("whole.csv");

    // Without --resume: the temporary file goes, nothing is left.
    pid_t pid = start_cli(sweep + " --out lost.csv");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGINT);
    EXPECT_EQ(wait_status(pid), 130);
    EXPECT_TRUE(std::regex_match(read_file_bytes("err.txt"),
                                 std::regex("valdoric-cli: stopped by SIGINT after [0-9]+ of 30001 rows; nothing "
                                            "was kept \\(with --resume the finished rows are kept\\)\n")))
        << read_file_bytes("err.txt");
    EXPECT_FALSE(fs::exists("lost.csv"));

    // With --resume the finished rows stay, and a second run finishes them.
    pid = start_cli(sweep + " --out part.csv --resume");
    wait_for_lines("part.csv", 3);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 143);
    const std::string said = read_file_bytes("err.txt");
    const std::vector<std::string> kept = lines_of(read_file_bytes("part.csv"));
    EXPECT_EQ(said, "valdoric-cli: stopped by SIGTERM after " + std::to_string(kept.size() - 2) +
                        " of 30001 rows; run the same command again to finish them\n");
    EXPECT_LT(kept.size(), 2u + 30001u);
    EXPECT_EQ(whole.rfind(read_file_bytes("part.csv"), 0), 0u) << "the kept rows are the first ones";
    // A partial last line (a kill in the middle of a write) is dropped.
    write_text("part.csv", read_file_bytes("part.csv") + "64,1.5");
    const Outcome resumed = cli(sweep + " --out part.csv --resume");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(read_file_bytes("part.csv"), whole);
    // Another sweep's table is not resumed.
    const Outcome other = cli("sweep --vary r0=1:7:0.0004 --out part.csv --resume");
    EXPECT_EQ(other.status, 2);
    expect_refusal(other,
                   "--resume part.csv: it is not a table of this sweep and shard (its first line differs); remove "
                   "it or leave out --resume to start again",
                   "another sweep");
    EXPECT_EQ(read_file_bytes("part.csv"), whole);
    // Nor one whose values differ only in the start, far below the step:
    // its second value is the same, its first is not.
    ASSERT_EQ(cli("sweep --vary r0=1e-15:2:1 --out tiny.csv").status, 0);
    const std::string tiny = read_file_bytes("tiny.csv");
    const Outcome tinier = cli("sweep --vary r0=2e-15:2:1 --out tiny.csv --resume");
    EXPECT_EQ(tinier.status, 2);
    expect_refusal(tinier,
                   "--resume tiny.csv: it is not a table of this sweep and shard (its first line differs); remove "
                   "it or leave out --resume to start again",
                   "a start far below the step");
    EXPECT_EQ(read_file_bytes("tiny.csv"), tiny);
}

TEST_F(CliHardening, MergeRefusesGapsAndOverlaps)
{
    const std::string sweep = "sweep --vary r0=1:2:0.1 --vary latent=3:5:1 --out ";
    for (int k = 1; k <= 3; ++k) {
        ASSERT_EQ(cli(sweep + "p" + std::to_string(k) + ".csv --shard " + std::to_string(k) + "/3").status, 0);
    }
    ASSERT_EQ(cli("sweep --vary r0=1:2:0.1 --vary latent=3:6:1 --out other.csv --shard 3/3").status, 0);
    const std::string p3 = read_file_bytes("p3.csv");
    write_text("short.csv", p3.substr(0, p3.rfind('\n', p3.size() - 2) + 1));
    // A first line that names a shard beyond the shards.
    const std::string::size_type at = p3.find("shard 3/3");
    ASSERT_NE(at, std::string::npos);
    write_text("beyond.csv", p3.substr(0, at) + "shard 4/3" + p3.substr(at + 9));
    const std::vector<std::string> rows = lines_of(p3);
    write_text("headless.csv", rows[0] + "\n");
    write_text("cut.csv", rows[0]);  // the identity without its line end
    std::string swapped = rows[0] + "\n" + rows[1] + "\n" + rows[3] + "\n" + rows[2] + "\n";
    for (std::size_t k = 4; k < rows.size(); ++k) {
        swapped += rows[k] + "\n";
    }
    write_text("swapped.csv", swapped);
    write_text("longer.csv", p3 + rows.back() + "\n");
    const struct {
        const char* parts;
        const char* message;
    } cases[] = {
        {"p1.csv p2.csv", "merge: shard 3/3 is missing"},
        {"p2.csv p3.csv", "merge: shard 1/3 is missing"},
        {"p1.csv p2.csv p2.csv p3.csv", "merge: p2.csv: shard 2/3 is given twice (also p2.csv)"},
        {"p1.csv p2.csv short.csv", "merge: short.csv: rows missing (row 32 is not there)"},
        {"p1.csv p2.csv other.csv", "merge: other.csv: a shard of another sweep than p1.csv"},
        {"p1.csv p2.csv missing.csv", "merge: missing.csv: cannot be read: No such file or directory"},
        {"p1.csv p2.csv beyond.csv", "merge: beyond.csv: not a sweep table (its first line is not a sweep's identity)"},
        {"p1.csv p2.csv headless.csv", "merge: headless.csv: no header row"},
        {"p1.csv p2.csv cut.csv", "merge: cut.csv: not a sweep table (its first line is not a sweep's identity)"},
        {"p1.csv p2.csv swapped.csv", "merge: swapped.csv: row 2 expected, found \"5,1.1,1.1,5,5,3.3428974745420335,200,3.5\""},
        {"p1.csv p2.csv longer.csv", "merge: longer.csv: more rows than its shard has"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = cli(std::string("merge ") + c.parts + " --out merged.csv");
        EXPECT_EQ(outcome.status, 2) << c.parts;
        expect_refusal(outcome, c.message, c.parts);
        EXPECT_FALSE(fs::exists("merged.csv")) << c.parts;
    }
    // The output may not be one of the parts, nor an empty path.
    const std::string p1 = read_file_bytes("p1.csv");
    const Outcome onto = cli("merge p1.csv p2.csv p3.csv --out ./p1.csv");
    EXPECT_EQ(onto.status, 2);
    expect_refusal(onto, "merge: --out ./p1.csv is also one of the parts", "onto a part");
    EXPECT_EQ(read_file_bytes("p1.csv"), p1);
    expect_refusal(cli("merge p1.csv p2.csv p3.csv --out ''"), "--out: an empty path; name a file", "--out ''");

    ASSERT_EQ(cli("merge p3.csv p1.csv p2.csv --out merged.csv").status, 0);
    ASSERT_EQ(cli("sweep --vary r0=1:2:0.1 --vary latent=3:5:1 --out whole.csv").status, 0);
    EXPECT_EQ(read_file_bytes("merged.csv"), read_file_bytes("whole.csv"));
    const Outcome shown = cli("merge p2.csv p3.csv p1.csv --out -");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, read_file_bytes("whole.csv"));
}

// --resume goes on only from a table this shard wrote: its header, its
// rows in their places and no more than the shard has; a table that is not
// is left as it is.
TEST_F(CliHardening, ResumeRefusesATableThisShardDidNotWrite)
{
    const std::string sweep = "sweep --vary r0=1:2:0.1 --shard 2/3 --out part.csv";
    ASSERT_EQ(cli(sweep).status, 0);
    const std::vector<std::string> rows = lines_of(read_file_bytes("part.csv"));
    ASSERT_EQ(rows.size(), 2u + 4u);  // rows 1, 4, 7 and 10 of 11
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        return text;
    };
    std::vector<std::string> header = rows, misplaced = rows, longer = rows;
    header[1] += ",extra";
    misplaced[3] = "5" + misplaced[3].substr(misplaced[3].find(','));
    longer.push_back("13" + rows.back().substr(rows.back().find(',')));
    const struct {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {header, "its header is not this sweep's"},
        {misplaced, "row 2 is not the row this shard has there"},
        {longer, "it has more rows than this shard"},
    };
    for (const auto& c : cases) {
        write_text("part.csv", joined(c.lines));
        const Outcome outcome = cli(sweep + " --resume");
        EXPECT_EQ(outcome.status, 2) << c.message;
        expect_refusal(outcome,
                       std::string("--resume part.csv: ") + c.message + "; remove it or leave out --resume to start again",
                       c.message);
        EXPECT_EQ(read_file_bytes("part.csv"), joined(c.lines)) << c.message;
    }
    // An empty file is a shard not begun.
    write_text("part.csv", "");
    ASSERT_EQ(cli(sweep + " --resume").status, 0);
    EXPECT_EQ(lines_of(read_file_bytes("part.csv")), rows);
}

// A whole number may have blanks of any kind around it, and nothing else.
TEST(WholeNumber, BlanksAroundItAreLeftOut)
{
    for (const char* blank : {" ", "\t", "\n", "\r", "\v", "\f"}) {
        long long value = 0;
        EXPECT_TRUE(parse_whole_number(std::string(blank) + "42" + blank, 0, 100, value)) << int(blank[0]);
        EXPECT_EQ(value, 42) << int(blank[0]);
    }
    long long value = 0;
    for (const char* text : {"4 2", "42x", "", " ", "+", "101", "-1", "0x2a", "4.0"}) {
        EXPECT_FALSE(parse_whole_number(text, 0, 100, value)) << text;
    }
    EXPECT_TRUE(parse_whole_number("-7", -10, 10, value));
    EXPECT_EQ(value, -7);
}

TEST(SweepThreads, AsManyAsTheCpusGiven)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const int cpus = CPU_COUNT(&all);
    unsetenv("SLURM_CPUS_PER_TASK");
    unsetenv("SLURM_CPUS_ON_NODE");
    EXPECT_EQ(default_thread_count(), cpus);

    setenv("SLURM_CPUS_ON_NODE", "1", 1);
    EXPECT_EQ(default_thread_count(), 1);
    setenv("SLURM_CPUS_PER_TASK", "1", 1);
    setenv("SLURM_CPUS_ON_NODE", "64", 1);
    EXPECT_EQ(default_thread_count(), 1);
    setenv("SLURM_CPUS_PER_TASK", "4096", 1);
    EXPECT_EQ(default_thread_count(), cpus) << "never more than the process may use";
    unsetenv("SLURM_CPUS_PER_TASK");
    unsetenv("SLURM_CPUS_ON_NODE");

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(default_thread_count(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace

TEST_F(CliHardening, ABandStoppedByASignalWritesNothing)
{
    // Tens of seconds of work: the signal comes while members are made or
    // advanced, and either way the band stops at once.
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const pid_t pid = start_cli("band --range r0=2:3 --samples 200000 --threads 1 --csv b.csv");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto sent = std::chrono::steady_clock::now();
        kill(pid, signal_number);
        EXPECT_EQ(wait_status(pid), 128 + signal_number);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5));
        const std::string said = read_file_bytes("err.txt");
        EXPECT_NE(said.find(std::string("stopped by ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM") + " after "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(" of 200000 runs; nothing was written\n"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists("b.csv"));
    }
}

// A fit stopped by a signal says which and leaves no chart and no scenario:
// two hundred observations to day 9950 make each run long.
TEST_F(CliHardening, AFitStoppedByASignalWritesNothing)
{
    std::string rows = "day,count\n";
    for (int day = 0; day < 10000; day += 50) {
        rows += std::to_string(day) + "," + std::to_string(100 * (day / 50 % 7)) + "\n";
    }
    write_text("long.csv", rows);
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const pid_t pid = start_cli("fit --observed long.csv --fit r0,latent,infectious --t-max 10000 "
                                    "--chart f.png --save-scenario f.toml");
        // Well into the search (it takes half a minute), also in the
        // sanitizers' slower build on a busy machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(pid, signal_number);
        EXPECT_EQ(wait_status(pid), 128 + signal_number);
        EXPECT_EQ(read_file_bytes("err.txt"), std::string("valdoric-cli: stopped by ") +
                                                 (signal_number == SIGINT ? "SIGINT" : "SIGTERM") +
                                                 "; nothing was written\n");
        EXPECT_FALSE(fs::exists("f.png"));
        EXPECT_FALSE(fs::exists("f.toml"));
    }
}

namespace {

// The temporary files of outputs in the folder (".vd-" and six characters).
std::vector<std::string> temporary_files()
{
    std::vector<std::string> found;
    for (const std::string& name : files_here()) {
        if (name.rfind(".vd-", 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// Waits until an output's temporary file is there; false after 60 s.
bool wait_for_temporary_file()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (!temporary_files().empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A signal while an output is still under its temporary name: the command
// stops with 128 + the signal and leaves neither the temporary file nor the
// output. run is held by its standard output (a pipe nobody reads), merge by
// a part that is a pipe nobody writes, compare by its work.
TEST_F(CliHardening, InterruptedWhileATemporaryFileExistsLeavesNone)
{
    ASSERT_EQ(mkfifo("stdout.pipe", 0600), 0);
    ASSERT_EQ(mkfifo("part.pipe", 0600), 0);
    // Held open for reading and writing, so that opening either end never
    // waits and nothing is ever read or written.
    const int held_out = open("stdout.pipe", O_RDWR);
    const int held_part = open("part.pipe", O_RDWR);
    ASSERT_GE(held_out, 0);
    ASSERT_GE(held_part, 0);
    std::string eight;
    for (int k = 0; k < 8; ++k) {
        write_text("s" + std::to_string(k) + ".toml", "t_max = 10000\nr0 = " + std::to_string(2 + k) + "\n");
        eight += " s" + std::to_string(k) + ".toml";
    }
    const struct {
        std::string arguments;
        std::vector<std::string> outputs;
    } cases[] = {
        {"run --t-max 10000 --data - --chart out.png > stdout.pipe", {"out.png"}},
        {"merge part.pipe --out merged.csv", {"merged.csv"}},
        {"compare" + eight + " --chart cmp.png --size 4000x3000 --csv cmp.csv", {"cmp.png", "cmp.csv"}},
    };
    for (const auto& c : cases) {
        for (const int signal_number : {SIGINT, SIGTERM}) {
            const pid_t pid = start_cli(c.arguments);
            ASSERT_TRUE(wait_for_temporary_file()) << c.arguments;
            kill(pid, signal_number);
            EXPECT_EQ(wait_status(pid), 128 + signal_number) << c.arguments;
            EXPECT_EQ(temporary_files(), std::vector<std::string>{}) << c.arguments;
            for (const std::string& output : c.outputs) {
                EXPECT_FALSE(fs::exists(output)) << c.arguments << ": " << output;
            }
        }
    }
    close(held_out);
    close(held_part);
}

// A complete table resumed is left as it is, byte for byte.
TEST_F(CliHardening, ResumingACompleteTableChangesNothing)
{
    const std::string sweep = "sweep --vary r0=1:3:0.5 --vary latent=3:5:1 --out t.csv";
    ASSERT_EQ(cli(sweep).status, 0);
    const std::string whole = read_file_bytes("t.csv");
    const Outcome resumed = cli(sweep + " --resume");
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(read_file_bytes("t.csv"), whole);
}

}  // namespace
