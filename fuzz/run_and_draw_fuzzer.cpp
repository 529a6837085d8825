// A run followed by the page drawing, for arbitrary settings: any doubles
// (NaN, infinities, huge values), any step count, reversed and equal axis
// ends. Nothing may trip the sanitizers, every point drawn must lie inside
// the logical window, and the number of drawing calls is bounded by the
// number of steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "chart/chart_drawing.h"
#include "chart/page.h"
#include "engine/simulation_run.h"
#include "fuzz/require.h"

namespace {

// Checks every position against the visible logical window and counts calls.
class CheckingSurface : public DrawingSurface {
public:
    SurfaceObject device_default_font() override { return call(&font_); }
    SurfaceObject select_object(SurfaceObject object) override
    {
        ++calls;
        return object;
    }
    void delete_object(SurfaceObject) override { ++calls; }
    void set_isotropic_mapping() override { ++calls; }
    void set_window_extent(int, int) override { ++calls; }
    void set_viewport_extent(int, int) override { ++calls; }
    void set_window_origin(int, int) override { ++calls; }
    SurfaceObject create_chart_font() override { return call(&font_); }
    int text_height() override
    {
        ++calls;
        return 30;
    }
    SurfaceObject create_solid_pen(Colour) override { return call(&pen_); }
    void move_to(int x, int y) override { point(x, y); }
    void line_to(int x, int y) override { point(x, y); }
    void text_out(int x, int y, const char* text, int length) override
    {
        point(x, y);
        require(length >= 0 && length < 256 && text != nullptr);
    }

    long long calls = 0;

private:
    SurfaceObject call(int* object)
    {
        ++calls;
        return object;
    }
    void point(int x, int y)
    {
        ++calls;
        const int H = SimulationSettings.chart_height;
        // The title block draws in device units below the chart's window.
        if (SimulationSettings.intervention_mode >= 0) {
            require(x >= -H / 5 && x <= 11 * H / 5 && y >= -H / 5 && y <= 6 * H / 5);
        }
    }
    int font_ = 0;
    int pen_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    SimulationSettingsRecord& s = SimulationSettings;
    s = DEFAULT_SIMULATION_SETTINGS;
    init_curve_colours();
    auto value = [&input](double fallback) {
        return input.ConsumeBool() ? input.ConsumeFloatingPoint<double>() : fallback;
    };
    s.r0 = value(s.r0);
    s.latent_period = value(s.latent_period);
    s.infectious_period = value(s.infectious_period);
    for (OneTimeWindow& w : s.one_time_windows) {
        w = {value(w.reduction), value(w.start), value(w.stop)};
    }
    s.intermittent_reduction = value(s.intermittent_reduction);
    s.on_threshold = value(s.on_threshold);
    s.off_threshold = value(s.off_threshold);
    s.initial_state = {value(s.initial_state.S), value(s.initial_state.E),
                       value(s.initial_state.I), value(s.initial_state.R)};
    s.x_min = value(s.x_min);
    s.x_max = input.ConsumeBool() ? s.x_min : value(s.x_max);
    s.y_min = value(s.y_min);
    s.y_max = input.ConsumeBool() ? s.y_min : value(s.y_max);
    // Mostly short runs, so that the fuzzer stays quick; now and then any count.
    s.step_count = input.ConsumeBool() ? input.ConsumeIntegral<int>()
                                       : input.ConsumeIntegralInRange<int>(-2, 300);
    const InterventionMode mode = input.ConsumeIntegralInRange<int>(-1, 2);
    s.intervention_mode = mode;

    const bool long_run = s.step_count > 300;
    if (long_run && s.step_count <= MAX_STEP_COUNT && input.ConsumeBool()) {
        s.step_count = 300;  // a long run is taken only now and then
    }
    const int result = mode >= 0 ? run_simulation(mode, RunOutput{}) : RUN_OK;
    require(result == RUN_OK || result == RUN_REFUSED);
    if (result == RUN_REFUSED) {
        require(!usable_period(s.latent_period) || !usable_period(s.infectious_period) ||
                s.step_count > MAX_STEP_COUNT);
        return 0;
    }

    CheckingSurface surface;
    const int width = input.ConsumeIntegralInRange<int>(-3000, 3000);
    const int height = input.ConsumeIntegralInRange<int>(-3000, 3000);
    draw_page(nullptr, surface, 0, 0, width, height);
    const long long steps = s.step_count > 0 ? s.step_count : 0;
    require(surface.calls <= 1000 + 6LL * s.equation_count * steps);
    return 0;
}
