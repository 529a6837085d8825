// A dialog driven without a window: opened (its controls filled from the
// settings), the given texts typed over its entries, and OK pressed. Every
// text goes through the dialog's own parsing, checks and corrections, so a
// front end gets exactly the settings that typing into the dialog gives.
#pragma once

#include <string>
#include <vector>

#include "dialogs/dialog_pattern.h"

struct TypedEntry {
    int control_id;
    std::string text;
};

struct EntryVerdict {
    bool accepted;
    int refused_control;  // the first entry the dialog would not take
    const char* rule;     // why, for a message to the user
};

EntryVerdict enter_in_dialog(const DialogLogic& dialog, const std::vector<TypedEntry>& entries);
