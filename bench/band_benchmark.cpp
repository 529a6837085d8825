// A band of 10,000 members over 800 steps (Sobol points on R_0 and the
// latent period) on one and on two threads, beside the floor: the plain
// run_simulation loop, no file, for the same number of members. Items are
// members, so the rates compare directly.
#include <benchmark/benchmark.h>

#include "engine/simulation_run.h"
#include "studies/band.h"

namespace {

constexpr unsigned long long MEMBERS = 10000;

void BM_band_members(benchmark::State& state)
{
    BandRequest request;
    add_band_range(request, "r0=1.5:3.5", "--range");
    add_band_range(request, "latent=3:6", "--range");
    request.design = BandDesign::sobol;
    request.count = MEMBERS;
    request.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_band(request).lines.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(MEMBERS));
}
BENCHMARK(BM_band_members)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_band_floor(benchmark::State& state)
{
    for (auto _ : state) {
        for (unsigned long long m = 0; m < MEMBERS; ++m) {
            SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
            SimulationSettings.r0 = 1.5 + 2.0 * static_cast<double>(m) / MEMBERS;
            benchmark::DoNotOptimize(run_simulation(MODE_NONE, RunOutput{}));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(MEMBERS));
}
BENCHMARK(BM_band_floor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
