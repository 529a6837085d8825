// The pattern all four parameter dialogs follow: fill the controls from the
// settings when the dialog opens; on OK read and check every entry, and only
// when all are accepted end the dialog and store them; on Cancel end it and
// store nothing.
#pragma once

#include "dialogs/control_text_store.h"
#include "engine/number_text.h"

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

// Formats one value with a printf format into text (capacity characters
// with the NUL). A value whose text would not fit is shown in the shortest
// form that reads back as the same double, so a redisplay never changes it.
void format_value(char* text, int capacity, const char* format, double value);

// Shows one value in a control (DIALOG_TEXT_BUFFER_SIZE characters).
void show_value(ControlTextStore& controls, int control_id, const char* format, double value);

// Length of the decimal number at the start of text: optional sign, digits
// with an optional point and fraction, an optional exponent; 0 when none.
int decimal_number_length(const char* text);

// The longest leading decimal number after blanks, as "%lf" reads it in the
// classic locale but decimal only: "0x10" is 0, "inf" and "nan" are not
// numbers. False when there is none or it is not finite.
bool parse_decimal(const char* text, double& value);

// Reads a control by parse_decimal: false (and the reason noted with the
// controls) when it is empty or holds no usable number. Only the first 63
// characters are read.
bool read_value(ControlTextStore& controls, int control_id, double& value);
