#include "dialogs/typed_entries.h"

#include "dialogs/control_ids.h"
#include "dialogs/control_text_map.h"

EntryVerdict enter_in_dialog(const DialogLogic& dialog, const std::vector<TypedEntry>& entries)
{
    ControlTextMap controls;
    dialog.fill(controls);
    for (const TypedEntry& entry : entries) {
        controls.texts[entry.control_id] = entry.text;
    }
    if (dialog_command(dialog, controls, IDC_OK)) {
        return {true, 0, ""};
    }
    // The dialog itself says which entry it refused and by which rule.
    return {false, controls.refused_control,
            controls.refusal_rule != nullptr ? controls.refusal_rule : "the dialog refused the entries"};
}
