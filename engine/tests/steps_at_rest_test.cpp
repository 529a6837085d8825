// Steps that leave the state as it was are not computed again: a run gives
// the same data file, byte for byte, and the same table rows and summary
// doubles, bit for bit, as a run that computes every step. Random runs of
// every mode, spans up to 10000 days, extreme R_0, periods, reductions and
// thresholds (zero and subnormal ones among them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/run_summary.h"
#include "engine/run_summary_text.h"
#include "engine/simulation_run.h"
#include "tests/scratch_folder.h"

namespace {

struct RunResult {
    std::string data;
    std::vector<SeirState> rows;
    RunSummary summary;
};

RunResult run_once(InterventionMode mode, bool every_step)
{
    RunResult result;
    result.summary = start_run_summary(SimulationSettings.time_step);
    const RunOutput output{"run.dat", nullptr, add_to_run_summary, &result.summary, every_step};
    EXPECT_EQ(run_simulation(mode, output), RUN_OK);
    result.data = read_file_bytes("run.dat");
    result.rows.assign(ResultTable, ResultTable + std::max(SimulationSettings.step_count, 0));
    return result;
}

bool same_bits(const void* a, const void* b, std::size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

double pick(std::mt19937_64& random, const std::vector<double>& choices)
{
    return choices[random() % choices.size()];
}

TEST(StepsAtRest, GiveTheSameFileRowsAndFiguresAsComputingEveryStep)
{
    ScratchFolder folder;
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double subnormal = 4.9406564584124654e-324;
    for (int n = 0; n < 160; ++n) {
        SimulationSettingsRecord& s = SimulationSettings;
        s = DEFAULT_SIMULATION_SETTINGS;
        const InterventionMode mode = n == 0 ? MODE_ONE_TIME : n % 3;
        s.step_count = static_cast<int>(random() % (MAX_STEP_COUNT + 1));
        if (n % 4 == 0) {
            s.step_count = MAX_STEP_COUNT;  // the long tail after the outbreak
        }
        s.r0 = pick(random, {2.5, 0.5, 1.2, 4.0, 1e-3, 30.0, 1e6, 1e40, 1e300,
                             0.5 + 5 * uniform(random)});
        s.latent_period = pick(random, {4.6, 0.01, 0.3, 50.0, 1e4, 1 + 9 * uniform(random)});
        s.infectious_period = pick(random, {5.0, 0.01, 0.5, 80.0, 1e4, 1 + 9 * uniform(random)});
        s.initial_state.E = pick(random, {1.0, 0.0, subnormal, 1e-300, 50.0, 1e4});
        s.initial_state.I = pick(random, {0.0, 1.0, subnormal, 3.0});
        s.initial_state.R = pick(random, {0.0, 1e3, 9e4});
        s.initial_state.S = MODEL_POPULATION - s.initial_state.E - s.initial_state.I - s.initial_state.R;
        for (OneTimeWindow& window : s.one_time_windows) {
            window.reduction = pick(random, {0.8, 0.0, 1.0, -0.5, uniform(random)});
            window.start = 10000 * uniform(random);
            window.stop = window.start + 3000 * uniform(random);
        }
        s.intermittent_reduction = pick(random, {0.8, 1.0, 0.0, -1.0, uniform(random)});
        s.on_threshold = pick(random, {350.0, 0.0, -0.0, subnormal, -subnormal, 1e-3, 5.0});
        s.off_threshold = pick(random, {50.0, 0.0, subnormal, -subnormal, 1e-3, 400.0});
        if (n == 0) {
            // No transmission for 5000 days: E and I decay to rest on
            // subnormal values; then the full rate comes back and moves the
            // values they rest on.
            s.step_count = MAX_STEP_COUNT;
            s.r0 = 2.5;
            s.latent_period = 4.6;
            s.infectious_period = 5.0;
            s.initial_state = DEFAULT_SIMULATION_SETTINGS.initial_state;
            s.one_time_windows[0] = {1.0, 0.0, 5000.0};
            s.one_time_windows[1] = s.one_time_windows[2] = {0.0, 5000.0, 5000.0};
        }

        const SimulationSettingsRecord settings = s;
        const RunResult every = run_once(mode, true);
        s = settings;
        const RunResult resting = run_once(mode, false);
        const std::string what = "run " + std::to_string(n) + ": mode " + std::to_string(mode) +
                                 ", " + std::to_string(settings.step_count) + " steps, R_0 " +
                                 std::to_string(settings.r0);
        EXPECT_EQ(resting.data, every.data) << what;
        ASSERT_EQ(resting.rows.size(), every.rows.size());
        EXPECT_TRUE(same_bits(resting.rows.data(), every.rows.data(),
                              every.rows.size() * sizeof(SeirState)))
            << what;
        const SummaryFigures a = summary_figures(resting.summary, mode);
        const SummaryFigures b = summary_figures(every.summary, mode);
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_TRUE(same_bits(&a[k].second, &b[k].second, sizeof(double)))
                << what << ": " << a[k].first;
        }
    }
}

}  // namespace
