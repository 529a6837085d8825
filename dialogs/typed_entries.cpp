#include "dialogs/typed_entries.h"

#include "dialogs/control_ids.h"
#include "dialogs/control_text_map.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/simulation_settings.h"

namespace {

bool is_initial_compartment(int id)
{
    return id == IDC_E_INITIAL || id == IDC_I_INITIAL || id == IDC_R_INITIAL;
}

bool is_period(int id)
{
    return id == IDC_LATENT_PERIOD || id == IDC_INFECTIOUS_PERIOD;
}

// Why the dialog refused, found the way it reads: entries in id order (the
// order of every field table), the display-only S(0) left out.
EntryVerdict find_refusal(const DialogLogic& dialog, ControlTextMap& controls)
{
    for (const auto& [id, text] : controls.texts) {
        if (id == IDC_S_INITIAL) {
            continue;
        }
        char buffer[DIALOG_TEXT_BUFFER_SIZE];
        if (controls.get_text(id, buffer, DIALOG_TEXT_BUFFER_SIZE) == 0) {
            return {false, id, "an entry must not be empty"};
        }
        double value = 0.0;
        if (!parse_decimal(buffer, value)) {
            return {false, id, "an entry must begin with a finite decimal number"};
        }
        if (&dialog == &main_parameters_dialog) {
            if (is_initial_compartment(id) && !(value >= 0)) {
                return {false, id, "E(0), I(0) and R(0) must not be negative"};
            }
            if (is_period(id) && !usable_period(value)) {
                return {false, id, "a period must not be zero, nor so small that 1/period overflows"};
            }
        }
    }
    return {false, 0, "the dialog refused the entries"};
}

}  // namespace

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
    return find_refusal(dialog, controls);
}
