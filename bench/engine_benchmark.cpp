// Speed of the numerical core and of a whole run, with and without the
// run data file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine/run_data_file.h"
#include "engine/seir_model.h"
#include "engine/simulation_run.h"

namespace {

void BM_rk4_step(benchmark::State& state)
{
    ModelRates = {5e-6, 5e-6, 0.2, 1.0 / 4.6};
    double t = 0.0;
    double y[4] = {99999.0, 1.0, 0.0, 0.0};
    for (auto _ : state) {
        rk4_step(t, y, 0.25, 4, seir_derivatives);
        benchmark::DoNotOptimize(y);
        if (t > 1000.0) {
            t = 0.0;
            y[0] = 99999.0; y[1] = 1.0; y[2] = 0.0; y[3] = 0.0;
        }
    }
}
BENCHMARK(BM_rk4_step);

// The run writing its file into a scratch folder.
void BM_run_simulation(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / "valdoric-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_simulation(MODE_INTERMITTENT));
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_run_simulation)->Arg(800)->Arg(40000)->Unit(benchmark::kMicrosecond);

// The same run where the file cannot be opened: the arithmetic alone.
void BM_run_simulation_without_file(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / "valdoric-bench-nofile";
    std::filesystem::create_directories(folder / RUN_DATA_FILE_NAME);  // a folder: fopen fails
    std::filesystem::current_path(folder);
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_simulation(MODE_INTERMITTENT));
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_run_simulation_without_file)->Arg(800)->Arg(40000)->Unit(benchmark::kMicrosecond);

// Formatting one data line into memory: what the file costs apart from I/O.
void BM_format_data_line(benchmark::State& state)
{
    char line[128];
    double values[4] = {99998.99672, 0.9503263, 0.05164334, 0.001313131};
    int i = 0;
    for (auto _ : state) {
        values[2] += 0.25;
        ++i;
        benchmark::DoNotOptimize(std::snprintf(line, sizeof line,
                                               "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", i,
                                               i * 0.25, 0, values[0], values[1], values[2],
                                               values[3]));
    }
}
BENCHMARK(BM_format_data_line);

}  // namespace
