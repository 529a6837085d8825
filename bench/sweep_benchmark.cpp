// A sweep row beside a plain run of the same scenario (the floor: the run
// alone, no file, no summary), on one and on two threads at once. A row
// types its values into the dialogs' logic, runs with the summary gathered
// and composes its CSV text.
#include <benchmark/benchmark.h>

#include "cli/sweep.h"
#include "engine/simulation_run.h"

namespace {

void BM_plain_run(benchmark::State& state)
{
    for (auto _ : state) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        benchmark::DoNotOptimize(run_simulation(MODE_NONE, RunOutput{}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_plain_run)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_sweep_row(benchmark::State& state)
{
    SweepRequest request;
    add_sweep_axis(request, "r0=1:3:0.0002");
    unsigned long long combination = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sweep_row(request, combination));
        combination = (combination + 1) % 10001;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sweep_row)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
