// Speed of the numerical core and of a whole run, with and without the
// run data file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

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

// Default runs of state.range(0) steps in a scratch folder; when
// file_blocked, a folder stands where "temp.dat" would go, so that opening
// it fails and only the arithmetic is timed.
void time_runs(benchmark::State& state, const char* name, bool file_blocked)
{
    const auto previous = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(file_blocked ? folder / RUN_DATA_FILE_NAME : folder);
    std::filesystem::current_path(folder);
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_simulation(MODE_INTERMITTENT));
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

void BM_run_simulation(benchmark::State& state)
{
    time_runs(state, "valdoric-bench", false);
}
BENCHMARK(BM_run_simulation)->Arg(800)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_run_simulation_without_file(benchmark::State& state)
{
    time_runs(state, "valdoric-bench-nofile", true);
}
BENCHMARK(BM_run_simulation_without_file)->Arg(800)->Arg(40000)->Unit(benchmark::kMicrosecond);

// Runs with the care states beside S, E, I and R, against the same runs
// without (both without a file, every step computed): what care costs.
void time_care_runs(benchmark::State& state, bool care)
{
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = 800;
    CareSettings = DEFAULT_CARE_SETTINGS;
    CareSettings.enabled = care;
    RunOutput output{};
    output.every_step = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_simulation(MODE_INTERMITTENT, output));
    }
    CareSettings = DEFAULT_CARE_SETTINGS;
}

void BM_run_without_care(benchmark::State& state)
{
    time_care_runs(state, false);
}
BENCHMARK(BM_run_without_care)->Unit(benchmark::kMicrosecond);

void BM_run_with_care(benchmark::State& state)
{
    time_care_runs(state, true);
}
BENCHMARK(BM_run_with_care)->Unit(benchmark::kMicrosecond);

// 10000 days without intervention and without a file: after the outbreak E
// and I come to rest on subnormal values. Computing every step (as before
// steps at rest were left out) beside the run as it is.
void time_long_run(benchmark::State& state, bool every_step)
{
    for (auto _ : state) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        SimulationSettings.step_count = MAX_STEP_COUNT;
        RunOutput output{};
        output.every_step = every_step;
        benchmark::DoNotOptimize(run_simulation(MODE_NONE, output));
    }
}

void BM_10000_days_every_step(benchmark::State& state)
{
    time_long_run(state, true);
}
BENCHMARK(BM_10000_days_every_step)->Unit(benchmark::kMicrosecond);

void BM_10000_days(benchmark::State& state)
{
    time_long_run(state, false);
}
BENCHMARK(BM_10000_days)->Unit(benchmark::kMicrosecond);

// Writing the bytes of a 40000-step run's data file, composed beforehand:
// the floor of what writing the file can cost.
void BM_write_composed_data_file(benchmark::State& state)
{
    const auto previous = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / "valdoric-bench-bytes";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = 40000;
    run_simulation(MODE_INTERMITTENT);
    std::string bytes;
    {
        std::FILE* file = std::fopen(RUN_DATA_FILE_NAME, "rb");
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            bytes.append(buffer, n);
        }
        std::fclose(file);
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen("composed.dat", "w");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_write_composed_data_file)->Unit(benchmark::kMicrosecond);

// Formatting one data line into memory with printf: what the file cost
// apart from I/O before the quick path.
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

// The same line composed by the run's own quick path.
void BM_format_data_line_quick(benchmark::State& state)
{
    char line[DATA_LINE_BUFFER_SIZE];
    double values[4] = {99998.99672, 0.9503263, 0.05164334, 0.001313131};
    int i = 0;
    for (auto _ : state) {
        values[2] += 0.25;
        ++i;
        benchmark::DoNotOptimize(format_data_line(line, i, i * 0.25, 0, values));
    }
}
BENCHMARK(BM_format_data_line_quick);

}  // namespace
