// On a terminal, valdoric-cli shows how far a long sweep or fit has come:
// a bar whose filling and percentage agree with the rows it counts, ending
// full on its own line; a fit's steps, wiped before the results. A stop by
// a signal still says so on a line of its own.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace {

struct TerminalOutcome {
    int status;
    std::string terminal;  // what reached the terminal: standard error here
};

// Runs valdoric-cli with its standard error (and input) on a new terminal,
// its standard output where arguments sends it; with stop_when, sends
// SIGINT a few showings of the progress after stop_when() first holds.
TerminalOutcome cli_on_terminal(const std::string& arguments, std::function<bool()> stop_when = nullptr)
{
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        const std::string command = std::string("exec ") + VALDORIC_CLI + " " + arguments;
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    TerminalOutcome outcome{-1, ""};
    if (pid < 0) {
        ADD_FAILURE() << "no terminal: " << std::strerror(errno);
        return outcome;
    }
    std::atomic<bool> ended{false};
    std::thread stopper;
    if (stop_when) {
        stopper = std::thread([&] {
            while (!ended && !stop_when()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!ended) {
                kill(pid, SIGINT);
            }
        });
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            outcome.terminal.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO: the program and its terminal are gone
        }
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    ended = true;
    if (stopper.joinable()) {
        stopper.join();
    }
    close(master);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

struct Bar {
    int filled, blank, percent;
    unsigned long long done, total;
};

// Every showing of the bar, in order.
std::vector<Bar> bars_in(const std::string& terminal)
{
    std::vector<Bar> bars;
    const std::regex bar(R"(\r\[(#*)( *)\] +(\d+)% (\d+)/(\d+))");
    for (auto it = std::sregex_iterator(terminal.begin(), terminal.end(), bar); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        bars.push_back(Bar{static_cast<int>(m[1].length()), static_cast<int>(m[2].length()), std::stoi(m[3]),
                           std::stoull(m[4]), std::stoull(m[5])});
    }
    return bars;
}

class TerminalProgress : public testing::Test {
protected:
    void SetUp() override
    {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            GTEST_SKIP() << "this machine makes no terminals: " << std::strerror(errno);
        }
        close(master);
        close(slave);
    }
    ScratchFolder folder_;
};

TEST_F(TerminalProgress, ASweepsBarCountsItsRowsAndEndsFull)
{
    const TerminalOutcome whole = cli_on_terminal("sweep --vary r0=1:3:1 --out - >rows.csv");
    ASSERT_EQ(whole.status, 0) << whole.terminal;
    EXPECT_EQ(lines_of(read_file_bytes("rows.csv")).size(), 2u + 3u);
    // The terminal turns each line end into CR LF.
    EXPECT_NE(whole.terminal.find("\r[########################################] 100% 3/3\r\n"), std::string::npos)
        << whole.terminal;

    // Stopped part of the way: every showing is 40 wide, filled and
    // counted as the rows it names, never going back.
    const TerminalOutcome stopped =
        cli_on_terminal("sweep --vary r0=1:7:0.0002 --threads 1 --out part.csv --resume",
                        [] { return lines_of(read_file_bytes("part.csv")).size() >= 3; });
    EXPECT_EQ(stopped.status, 130) << stopped.terminal;
    const std::vector<Bar> bars = bars_in(stopped.terminal);
    ASSERT_GE(bars.size(), 2u) << stopped.terminal;
    unsigned long long before = 0;
    for (const Bar& b : bars) {
        EXPECT_EQ(b.total, 30001u);
        EXPECT_EQ(b.filled + b.blank, 40);
        EXPECT_EQ(b.filled, static_cast<int>(b.done * 40 / b.total)) << b.done;
        EXPECT_EQ(b.percent, static_cast<int>(b.done * 100 / b.total)) << b.done;
        EXPECT_GE(b.done, before);
        before = b.done;
    }
    EXPECT_LT(bars.back().done, 30001u);
    EXPECT_GT(bars.back().done, 0u);
    // The message of the stop on a line after the bar's.
    EXPECT_NE(stopped.terminal.find("\r\nvaldoric-cli: stopped by SIGINT after " +
                                    std::to_string(bars.back().done) + " of 30001 rows"),
              std::string::npos)
        << stopped.terminal;
}

// A shard of no rows shows a full bar of none.
TEST_F(TerminalProgress, AnEmptyShardsBarIsFull)
{
    const TerminalOutcome empty = cli_on_terminal("sweep --vary r0=1:2:1 --shard 3/3 --out - >rows.csv");
    ASSERT_EQ(empty.status, 0) << empty.terminal;
    EXPECT_NE(empty.terminal.find("\r[########################################] 100% 0/0\r\n"), std::string::npos)
        << empty.terminal;
}

TEST_F(TerminalProgress, AFitShowsItsStepsAndWipesThemBeforeTheResults)
{
    write_text("observed.csv", "day,count\n10,40\n20,300\n30,1500\n");
    const TerminalOutcome fit = cli_on_terminal("fit --observed observed.csv --fit r0 >fit.txt");
    ASSERT_EQ(fit.status, 0) << fit.terminal;
    const std::regex step(R"(\rfitting: step (\d+) of (\d+))");
    int steps = 0, before = 0, first_total = 0;
    for (auto it = std::sregex_iterator(fit.terminal.begin(), fit.terminal.end(), step);
         it != std::sregex_iterator(); ++it) {
        const int done = std::stoi((*it)[1]), of = std::stoi((*it)[2]);
        EXPECT_LE(done, of);
        EXPECT_EQ(done, before + 1);
        before = done;
        first_total = first_total == 0 ? of : first_total;
        ++steps;
    }
    EXPECT_GT(steps, 2) << fit.terminal;
    // The total shown from the start covers every step this fit took.
    EXPECT_GE(first_total, before) << fit.terminal;
    // Wiped: blanks over the longest step line, the cursor back at the start.
    const std::string wipe = "\r" + std::string(40, ' ') + "\r";
    EXPECT_EQ(fit.terminal.size() - fit.terminal.rfind(wipe), wipe.size()) << fit.terminal;
    EXPECT_NE(read_file_bytes("fit.txt").find("Fit to 3 observations"), std::string::npos);
}

}  // namespace
