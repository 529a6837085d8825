#include "dialogs/dialog_pattern.h"

#include <cmath>
#include <cstdio>

#include "dialogs/control_ids.h"

bool dialog_command(const DialogLogic& logic, ControlTextStore& controls, int control_id)
{
    switch (control_id) {
    case IDC_OK:
        return logic.accept(controls);
    case IDC_CANCEL:
        controls.end_dialog(DIALOG_RESULT_CANCEL);
        return true;
    default:
        return false;  // Help does nothing
    }
}

void show_value(ControlTextStore& controls, int control_id, const char* format, double value)
{
    char text[DIALOG_TEXT_BUFFER_SIZE];
    std::snprintf(text, sizeof text, format, value);
    controls.set_text(control_id, text);
}

bool read_value(ControlTextStore& controls, int control_id, double& value)
{
    char text[DIALOG_TEXT_BUFFER_SIZE];
    if (controls.get_text(control_id, text, DIALOG_TEXT_BUFFER_SIZE) == 0) {
        return false;
    }
    double parsed = 0.0;
    if (std::sscanf(text, "%lf", &parsed) != 1 || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}
