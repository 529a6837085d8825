#include "engine/run_data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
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
