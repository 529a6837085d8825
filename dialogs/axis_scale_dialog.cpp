// The four limits of the chart's axes. Equal or reversed limits are
// accepted: the chart copes with both.
#include "dialogs/control_ids.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/simulation_settings.h"

namespace {

// Each limit is shown with %12.5g; format_value falls back to the shortest exact form when a value
// would not fit.
void fill(ControlTextStore& controls)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    show_value(controls, IDC_X_MIN, "%12.5g", s.x_min);
    show_value(controls, IDC_X_MAX, "%12.5g", s.x_max);
    show_value(controls, IDC_Y_MIN, "%12.5g", s.y_min);
    show_value(controls, IDC_Y_MAX, "%12.5g", s.y_max);
}

bool accept(ControlTextStore& controls)
{
    // All four are read into a copy, so a refusal of any one leaves SimulationSettings untouched
    // and the dialog open.
    SimulationSettingsRecord entered = SimulationSettings;
    if (!read_value(controls, IDC_X_MIN, entered.x_min) ||
        !read_value(controls, IDC_X_MAX, entered.x_max) ||
        !read_value(controls, IDC_Y_MIN, entered.y_min) ||
        !read_value(controls, IDC_Y_MAX, entered.y_max)) {
        return false;
    }
    controls.end_dialog(DIALOG_RESULT_OK);
    SimulationSettings = entered;
    return true;
}

}  // namespace

// dialog_command runs accept on OK; fill runs when the dialog opens.
const DialogLogic axis_scale_dialog = {fill, accept};
