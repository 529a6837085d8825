// Runs the simulation in a scratch folder from the default settings and
// gives the lines of the data file it wrote, line ends stripped.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_data_file.h"
#include "engine/simulation_run.h"
#include "tests/scratch_folder.h"

class RunTest : public testing::Test {
protected:
    void SetUp() override
    {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        ModelRates = {};
    }

    std::vector<std::string> data_file_lines() const
    {
        std::vector<std::string> lines;
        const std::string bytes = read_file_bytes(folder_.path() / RUN_DATA_FILE_NAME);
        std::string::size_type begin = 0;
        while (begin < bytes.size()) {
            std::string::size_type end = bytes.find('\n', begin);
            if (end == std::string::npos) {
                end = bytes.size();
            }
            std::string line = bytes.substr(begin, end - begin);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
            begin = end + 1;
        }
        return lines;
    }

    // Data line i of the file (after the three header lines).
    std::string data_line(int i) const { return data_file_lines().at(3 + i); }

    ScratchFolder folder_;
};

// The on_flag column of a data line.
inline int on_flag_of(const std::string& line)
{
    return std::stoi(line.substr(16, 5));
}
