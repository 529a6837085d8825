#include "engine/run_data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/tests/run_fixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The trajectory of a default run made where the file can be written.
std::vector<SeirState> reference_trajectory(InterventionMode mode)
{
    ScratchFolder folder;
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    EXPECT_EQ(run_simulation(mode), RUN_OK);
    return std::vector<SeirState>(ResultTable, ResultTable + SimulationSettings.step_count);
}

enum class Obstacle { NameIsAFolder, DiskIsFull, FolderIsReadOnly };

class UnwritableDataFile : public RunTest, public testing::WithParamInterface<Obstacle> {
protected:
    // Puts the obstacle in place; false when it cannot be built here.
    bool place_obstacle()
    {
        switch (GetParam()) {
        case Obstacle::NameIsAFolder:
            fs::create_directory(RUN_DATA_FILE_NAME);
            return true;
        case Obstacle::DiskIsFull:
#ifdef __linux__
            fs::create_symlink("/dev/full", RUN_DATA_FILE_NAME);
            return true;
#else
            return false;
#endif
        case Obstacle::FolderIsReadOnly:
#ifndef _WIN32
            if (geteuid() == 0) {
                return false;  // root writes into read-only folders all the same
            }
            fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
            return true;
#else
            return false;
#endif
        }
        return false;
    }
};

TEST_P(UnwritableDataFile, RunStillComputesTheWholeTrajectoryAndSaysSo)
{
    const std::vector<SeirState> expected = reference_trajectory(MODE_ONE_TIME);
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    if (!place_obstacle()) {
        GTEST_SKIP() << "this obstacle cannot be built on this system";
    }
    for (int i = 0; i < MAX_STEP_COUNT; ++i) {
        ResultTable[i] = {-1.0, -1.0, -1.0, -1.0};
    }

    EXPECT_EQ(run_simulation(MODE_ONE_TIME), RUN_DATA_FILE_FAILED);
    for (int i = 0; i < 800; ++i) {
        ASSERT_EQ(ResultTable[i].I, expected[i].I) << "row " << i;
    }
    EXPECT_EQ(ResultTable[800].I, -1.0);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, UnwritableDataFile,
                         testing::Values(Obstacle::NameIsAFolder, Obstacle::DiskIsFull,
                                         Obstacle::FolderIsReadOnly));

TEST_F(RunTest, LinesEndInCrLfOnWindowsOnly)
{
    SimulationSettings.step_count = 2;
    ASSERT_EQ(run_simulation(MODE_NONE), RUN_OK);
    const std::string bytes = read_file_bytes(RUN_DATA_FILE_NAME);
#ifdef _WIN32
    const bool crlf = true;
#else
    const bool crlf = false;
#endif
    int line_ends = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line_ends;
            EXPECT_EQ(i > 0 && bytes[i - 1] == '\r', crlf) << "at byte " << i;
        }
    }
    EXPECT_EQ(line_ends, 6);
    EXPECT_EQ(bytes.back(), '\n');
}

}  // namespace

namespace {

// The quick composition of a data line must give printf's bytes for every
// value it takes on, and leave the rest to printf.
TEST(DataLineFormat, SameBytesAsPrintf)
{
    std::mt19937_64 random(20200606);
    std::vector<double> values = {0.0, -0.0, 0.004999, -0.004999, 0.005, -0.005, 0.015, 0.125,
                                  0.375, 2.675, 99999.995, 1e7 - 0.001, 9999999.994999,
                                  1e-300, -1e-300, 123.455, 0.045};
    std::uniform_real_distribution<double> uniform(-1e5, 1e5);
    std::uniform_real_distribution<double> exponent(-12.0, 7.0);
    for (int n = 0; n < 300000; ++n) {
        values.push_back(uniform(random));
        const double magnitude = std::pow(10.0, exponent(random));
        values.push_back(n % 2 ? magnitude : -magnitude);
        // Near a rounding tie, k + 1/2 hundredths, nudged by up to a few
        // thousand units in the last place: on both sides of the margin
        // inside which printf decides.
        const double tie = (static_cast<double>(random() % 10000000) + 0.5) / 100.0;
        const double ulp = std::nextafter(tie, 1e300) - tie;
        const double nudge = static_cast<double>(static_cast<long>(random() % 6001) - 3000);
        values.push_back(tie + nudge * ulp);
    }
    char line[DATA_LINE_BUFFER_SIZE];
    char expected[512];
    for (std::size_t n = 0; n < values.size(); ++n) {
        // Each value once as a compartment and, when not negative, as the time.
        const double v = values[n];
        const double state[4] = {1.0, v, 2.0, -3.5};
        const double t = std::signbit(v) ? 0.25 : v;
        const int index = static_cast<int>(n % 40001);
        const int length = format_data_line(line, index, t, 9, state);
        if (length == 0) {
            continue;  // left to printf
        }
        std::snprintf(expected, sizeof expected, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n",
                      index, t, 9, state[0], state[1], state[2], state[3]);
        ASSERT_EQ(std::string(line, static_cast<std::size_t>(length)), expected) << v;
    }
}

// Values too wide for the quick composition come out as printf writes them.
TEST(DataLineFormat, HugeValuesAreWrittenAsPrintfWritesThem)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    RunDataFile file = run_data_file_on_stream(stream);
    std::string expected;
    for (double odd : {1e7, -2e7, 1e300, -9999999.995}) {
        const double state[4] = {1.0, odd, 2.0, 3.0};
        write_data_line(file, 1, 0.25, 0, state);
        char line[512];
        std::snprintf(line, sizeof line, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", 1, 0.25, 0,
                      1.0, odd, 2.0, 3.0);
        expected += line;
    }
    ASSERT_TRUE(close_run_data_file(file));
    std::rewind(stream);
    std::string written(4096, '\0');
    written.resize(std::fread(&written[0], 1, written.size(), stream));
    std::fclose(stream);
    EXPECT_EQ(written, expected);
}

// Written the same way by the native and the Windows build (mingw's printf
// would drop the sign of a NaN).
TEST(DataLineFormat, NonFiniteValuesAreWrittenAsGlibcWritesThem)
{
    char line[DATA_LINE_BUFFER_SIZE];
    const double state[4] = {INFINITY, -INFINITY, std::copysign(NAN, -1.0), std::copysign(NAN, 1.0)};
    const int length = format_data_line(line, 7, 1.75, 9, state);
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(std::max(length, 0))),
              "    7      1.75     9       inf      -inf      -nan       nan\n");
}

}  // namespace

namespace {

struct ObservedLines {
    std::string text;
};

void print_observed_line(void* context, int index, double t, int on_flag,
                         const double state[MAX_EQUATIONS])
{
    char line[512];
    std::snprintf(line, sizeof line, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", index, t, on_flag,
                  state[0], state[1], state[2], state[3]);
    static_cast<ObservedLines*>(context)->text += line;
}

// The file of the longest run, written in blocks, holds exactly the bytes
// that printing every line with printf gives.
TEST_F(RunTest, LongestRunFileIsPrintfsBytes)
{
    SimulationSettings.step_count = MAX_STEP_COUNT;
    SimulationSettings.r0 = 3.3;
    ObservedLines observed;
    ASSERT_EQ(run_simulation(MODE_INTERMITTENT,
                             RunOutput{RUN_DATA_FILE_NAME, nullptr, print_observed_line, &observed}),
              RUN_OK);
    std::string bytes = read_file_bytes(RUN_DATA_FILE_NAME);
#ifdef _WIN32
    std::string without_cr;
    for (char c : bytes) {
        if (c != '\r') {
            without_cr += c;
        }
    }
    bytes = without_cr;
#endif
    const std::string::size_type header_end = bytes.find("R\n") + 2;
    EXPECT_EQ(bytes.substr(0, header_end),
              "% VALDORIC : R_0 =  3.30,  Latent period =  4.60,  Infectious period =  5.00\n"
              "% Intermittent intervention: Reduction =80.000%,  On-threshold =350.00,  "
              "Off-threshold = 50.00\n"
              "%  i        t   on_flag     S         E         I         R\n");
    EXPECT_EQ(bytes.size() - header_end, observed.text.size());
    EXPECT_TRUE(bytes.compare(header_end, std::string::npos, observed.text) == 0);
}

}  // namespace
