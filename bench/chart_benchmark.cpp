// Speed of drawing the page on a surface that only counts calls: the
// chart's own work, without a device.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "chart/chart_drawing.h"
#include "chart/page.h"
#include "engine/run_data_file.h"
#include "engine/simulation_run.h"

namespace {

// Stands in for a device. Each object it creates is the surface itself, so no handle is null, and
// only line, text and delete calls are counted.
class CountingSurface : public DrawingSurface {
public:
    SurfaceObject device_default_font() override { return this; }
    SurfaceObject select_object(SurfaceObject object) override { return object; }
    void delete_object(SurfaceObject) override { ++calls; }
    void set_isotropic_mapping() override {}
    void set_window_extent(int, int) override {}
    void set_viewport_extent(int, int) override {}
    void set_window_origin(int, int) override {}
    SurfaceObject create_chart_font() override { return this; }
    // A fixed text height keeps the layout the same on every draw.
    int text_height() override { return 30; }
    SurfaceObject create_solid_pen(Colour) override { return this; }
    void move_to(int, int) override { ++calls; }
    void line_to(int, int) override { ++calls; }
    void text_out(int, int, const char*, int) override { ++calls; }
    long calls = 0;
};

// A run of step_count steps shown over x_max days.
void prepare(int step_count, double x_max)
{
    // The run is made in the temp folder, where its data file is then removed, and the working
    // folder is set back afterwards.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = step_count;
    SimulationSettings.x_max = x_max;
    SimulationSettings.intervention_mode = MODE_NONE;
    init_curve_colours();
    run_simulation(MODE_NONE);
    std::filesystem::remove(RUN_DATA_FILE_NAME);
    std::filesystem::current_path(previous);
}

void BM_draw_page(benchmark::State& state)
{
    // range(0) is the step count and range(1) the days shown.
    prepare(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)));
    CountingSurface surface;
    for (auto _ : state) {
        draw_page(nullptr, surface, 0, 0, 800, 600);
    }
    // Calls add up over all iterations, so dividing by the iteration count gives the calls made by
    // one draw_page.
    state.counters["calls_per_draw"] =
        static_cast<double>(surface.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_draw_page)->Args({800, 200})->Args({40000, 10000})->Unit(benchmark::kMicrosecond);

}  // namespace
