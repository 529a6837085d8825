// The pattern all four parameter dialogs follow: fill the controls from the
// settings when the dialog opens; on OK read and check every entry, and only
// when all are accepted end the dialog and store them; on Cancel end it and
// store nothing.
#pragma once

#include "dialogs/control_text_store.h"

constexpr int DIALOG_TEXT_BUFFER_SIZE = 64;
constexpr int DIALOG_RESULT_OK = 0;
constexpr int DIALOG_RESULT_CANCEL = 1;

struct DialogLogic {
    // Sets every value control from the settings.
    void (*fill)(ControlTextStore& controls);
    // Reads every entry into a working copy of the settings and checks it;
    // false (nothing stored, dialog stays open) on the first refusal.
    // Otherwise ends the dialog with DIALOG_RESULT_OK, applies the dialog's
    // corrections and stores the copy, and returns true.
    bool (*accept)(ControlTextStore& controls);
};

// A dialog command by control id; true when it was handled. OK accepts,
// Cancel ends with DIALOG_RESULT_CANCEL, anything else (Help, the edit
// controls' notifications) is not handled.
bool dialog_command(const DialogLogic& logic, ControlTextStore& controls, int control_id);

// Shows one value in a control with a printf format, bounded by the buffer.
void show_value(ControlTextStore& controls, int control_id, const char* format, double value);

// Reads a control as "%lf": false when it is empty, does not begin with a
// number, or gives a value that is not finite. Only the first 63 characters
// are read.
bool read_value(ControlTextStore& controls, int control_id, double& value);
