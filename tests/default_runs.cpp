// Writes the default run of each intervention mode as mode0.dat, mode1.dat
// and mode2.dat, and the longest run (40000 steps, intermittent) as
// steps40000.dat, and 10000 days without intervention as rest10000.dat, in
// the working directory, so that the files of the native
// and the Windows build can be compared byte for byte.
#include <cstdio>
#include <string>

#include "engine/run_data_file.h"
#include "engine/simulation_run.h"

int main()
{
    for (InterventionMode mode : {MODE_NONE, MODE_ONE_TIME, MODE_INTERMITTENT}) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        if (run_simulation(mode) != RUN_OK) {
            std::fprintf(stderr, "run in mode %d failed\n", mode);
            return 1;
        }
        const std::string name = "mode" + std::to_string(mode) + ".dat";
        std::remove(name.c_str());
        if (std::rename(RUN_DATA_FILE_NAME, name.c_str()) != 0) {
            std::fprintf(stderr, "cannot rename to %s\n", name.c_str());
            return 1;
        }
    }
    // The longest run, intermittent; and 10000 days without intervention,
    // where E and I end at rest on subnormal values and the steps are no
    // longer computed.
    const struct {
        InterventionMode mode;
        const char* name;
    } longest[] = {{MODE_INTERMITTENT, "steps40000.dat"}, {MODE_NONE, "rest10000.dat"}};
    for (const auto& run : longest) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        SimulationSettings.step_count = MAX_STEP_COUNT;
        if (run_simulation(run.mode, RunOutput{run.name, nullptr, nullptr, nullptr}) != RUN_OK) {
            std::fprintf(stderr, "the 40000-step run into %s failed\n", run.name);
            return 1;
        }
    }
    return 0;
}
