// The four dialogs' accept logic on arbitrary texts, several dialogs in a
// row. A refused OK must leave the settings bit for bit as they were; an
// accepted one must leave settings the rest of the program can live with;
// and once a redisplay has been accepted, the next one changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/control_text_map.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/simulation_settings.h"
#include "fuzz/require.h"

namespace {

struct FuzzedDialog {
    const DialogLogic* logic;
    std::vector<int> entries;
};

const FuzzedDialog DIALOGS[] = {
    {&main_parameters_dialog,
     {IDC_BASIC_REPRODUCTION, IDC_LATENT_PERIOD, IDC_INFECTIOUS_PERIOD, IDC_T_MAX, IDC_E_INITIAL,
      IDC_I_INITIAL, IDC_R_INITIAL}},
    {&one_time_dialog,
     {IDC_REDCT1, IDC_T_SRT1, IDC_T_STP1, IDC_REDCT2, IDC_T_SRT2, IDC_T_STP2, IDC_REDCT3,
      IDC_T_SRT3, IDC_T_STP3}},
    {&intermittent_dialog, {IDC_REDUCTION, IDC_ON_THRESHOLD, IDC_OFF_THRESHOLD}},
    {&axis_scale_dialog, {IDC_X_MIN, IDC_X_MAX, IDC_Y_MIN, IDC_Y_MAX}},
};

bool same_bits(const SimulationSettingsRecord& a, const SimulationSettingsRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void check_settings(const SimulationSettingsRecord& s)
{
    const double values[] = {
        s.r0, s.latent_period, s.infectious_period, s.intermittent_reduction, s.on_threshold,
        s.off_threshold, s.initial_state.S, s.initial_state.E, s.initial_state.I,
        s.initial_state.R, s.x_min, s.x_max, s.y_min, s.y_max};
    for (double v : values) {
        require(std::isfinite(v));
    }
    for (const OneTimeWindow& w : s.one_time_windows) {
        require(std::isfinite(w.reduction) && std::isfinite(w.start) && std::isfinite(w.stop));
    }
    require(usable_period(s.latent_period) && usable_period(s.infectious_period));
    const SeirState& x = s.initial_state;
    require(x.S >= 0 && x.E >= 0 && x.I >= 0 && x.R >= 0);
    require(std::fabs((x.S + x.E + x.I + x.R) / MODEL_POPULATION - 1.0) <= 1e-9);
    require(s.step_count <= MAX_STEP_COUNT);
}

// After the one-time dialog the windows come in order and never overlap.
void check_window_order(const SimulationSettingsRecord& s)
{
    const OneTimeWindow* w = s.one_time_windows;
    require(0 <= w[0].start && w[0].start <= w[0].stop && w[0].stop <= w[1].start &&
            w[1].start <= w[1].stop && w[1].stop <= w[2].start && w[2].start <= w[2].stop);
}

// After the intermittent dialog the first window starts at 0 or later and
// stops by the span's end.
void check_first_window(const SimulationSettingsRecord& s)
{
    require(s.one_time_windows[0].start >= 0);
    require(s.one_time_windows[0].stop <= s.step_count * s.time_step);
}

bool press_ok_on_redisplay(const DialogLogic& logic)
{
    ControlTextMap controls;
    logic.fill(controls);
    return dialog_command(logic, controls, IDC_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    for (int round = 0; round < 4 && input.remaining_bytes() > 0; ++round) {
        const FuzzedDialog& dialog = DIALOGS[input.ConsumeIntegralInRange<int>(0, 3)];
        ControlTextMap controls;
        dialog.logic->fill(controls);
        for (int id : dialog.entries) {
            if (input.ConsumeBool()) {
                controls.texts[id] = input.ConsumeRandomLengthString(80);
            }
        }
        const SimulationSettingsRecord before = SimulationSettings;
        if (!dialog_command(*dialog.logic, controls, IDC_OK)) {
            require(same_bits(before, SimulationSettings));
            continue;
        }
        check_settings(SimulationSettings);
        if (dialog.logic == &one_time_dialog) {
            check_window_order(SimulationSettings);
        } else if (dialog.logic == &intermittent_dialog) {
            check_first_window(SimulationSettings);
        }
        // The first redisplay stores the values as shown (rounded to the
        // display format); from then on a redisplay and OK are a fixed point.
        require(press_ok_on_redisplay(*dialog.logic));
        check_settings(SimulationSettings);
        const SimulationSettingsRecord shown = SimulationSettings;
        require(press_ok_on_redisplay(*dialog.logic));
        require(same_bits(shown, SimulationSettings));
    }
    return 0;
}
