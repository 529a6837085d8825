// The one-time schedule of three reduction windows, and the intermittent
// reduction with its on and off thresholds.
#include "dialogs/control_ids.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/simulation_settings.h"

namespace {

// Control ids of window k's reduction, start and stop follow one another.
constexpr int window_control(int k, int member)
{
    return IDC_REDCT1 + 3 * k + member;
}

const char* const WINDOW_FORMATS[3] = {"%6.3f", "%6.2f", "%6.2f"};

double& window_member(OneTimeWindow& window, int member)
{
    return member == 0 ? window.reduction : member == 1 ? window.start : window.stop;
}

void fill_one_time(ControlTextStore& controls)
{
    for (int k = 0; k < ONE_TIME_WINDOW_COUNT; ++k) {
        for (int member = 0; member < 3; ++member) {
            show_value(controls, window_control(k, member), WINDOW_FORMATS[member],
                       window_member(SimulationSettings.one_time_windows[k], member));
        }
    }
}

// Raises each time to the one before it, so the windows come in order and
// never overlap; a window whose times collide becomes empty.
void order_window_times(OneTimeWindow* w)
{
    if (!(w[0].start >= 0)) {
        w[0].start = 0;
    }
    if (w[0].start > w[0].stop) {
        w[0].stop = w[0].start;
    }
    for (int k = 1; k < ONE_TIME_WINDOW_COUNT; ++k) {
        if (!(w[k].start >= w[k - 1].stop)) {
            w[k].start = w[k - 1].stop;
        }
        if (w[k].start > w[k].stop) {
            w[k].stop = w[k].start;
        }
    }
}

bool accept_one_time(ControlTextStore& controls)
{
    SimulationSettingsRecord entered = SimulationSettings;
    for (int k = 0; k < ONE_TIME_WINDOW_COUNT; ++k) {
        for (int member = 0; member < 3; ++member) {
            if (!read_value(controls, window_control(k, member),
                            window_member(entered.one_time_windows[k], member))) {
                return false;
            }
        }
    }
    controls.end_dialog(DIALOG_RESULT_OK);
    order_window_times(entered.one_time_windows);
    SimulationSettings = entered;
    return true;
}

void fill_intermittent(ControlTextStore& controls)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    show_value(controls, IDC_REDUCTION, "%6.3f", s.intermittent_reduction);
    show_value(controls, IDC_ON_THRESHOLD, "%6.2f", s.on_threshold);
    show_value(controls, IDC_OFF_THRESHOLD, "%6.2f", s.off_threshold);
}

// The intermittent dialog also keeps the first one-time window inside the
// simulated span.
void limit_first_window(SimulationSettingsRecord& s)
{
    OneTimeWindow& first = s.one_time_windows[0];
    if (!(first.start >= 0)) {
        first.start = 0;
    }
    if (!(first.start < first.stop)) {
        first.stop = first.start - s.time_step;
    }
    const double span_end = s.step_count * s.time_step;
    if (!(span_end >= first.stop)) {
        first.stop = span_end;
    }
}

bool accept_intermittent(ControlTextStore& controls)
{
    SimulationSettingsRecord entered = SimulationSettings;
    if (!read_value(controls, IDC_REDUCTION, entered.intermittent_reduction) ||
        !read_value(controls, IDC_ON_THRESHOLD, entered.on_threshold) ||
        !read_value(controls, IDC_OFF_THRESHOLD, entered.off_threshold)) {
        return false;
    }
    controls.end_dialog(DIALOG_RESULT_OK);
    limit_first_window(entered);
    SimulationSettings = entered;
    return true;
}

}  // namespace

const DialogLogic one_time_dialog = {fill_one_time, accept_one_time};
const DialogLogic intermittent_dialog = {fill_intermittent, accept_intermittent};
