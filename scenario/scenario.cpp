#include "scenario/scenario.h"

#include <vector>

#include "dialogs/typed_entries.h"
#include "scenario/settings_table.h"

void clear_intervention(Scenario& scenario)
{
    for (auto it = scenario.texts.begin(); it != scenario.texts.end();) {
        const SettingRow* row = find_setting(it->first);
        if (row != nullptr && row->intervention != MODE_NONE) {
            it = scenario.texts.erase(it);
        } else {
            ++it;
        }
    }
    scenario.mode = MODE_NONE;
}

void set_intervention(Scenario& scenario, InterventionMode mode, const std::string& conflict)
{
    if (scenario.mode != MODE_NONE && scenario.mode != mode) {
        throw ScenarioError(conflict +
                            ": a one-time and an intermittent intervention cannot be combined");
    }
    scenario.mode = mode;
}

namespace {

// Types the scenario's entries of one dialog and presses OK; throws when
// the dialog refuses.
void enter_dialog(const Scenario& scenario, const DialogLogic& dialog)
{
    std::vector<TypedEntry> entries;
    for (const SettingRow& row : setting_rows()) {
        const auto given = scenario.texts.find(row.key);
        if (row.dialog == &dialog && given != scenario.texts.end()) {
            entries.push_back(TypedEntry{row.control_id, given->second.text});
        }
    }
    if (entries.empty()) {
        return;  // a dialog the user does not open changes nothing
    }
    const EntryVerdict verdict = enter_in_dialog(dialog, entries);
    if (verdict.accepted) {
        return;
    }
    for (const SettingRow& row : setting_rows()) {
        const auto given = scenario.texts.find(row.key);
        if (row.dialog == &dialog && row.control_id == verdict.refused_control &&
            given != scenario.texts.end()) {
            throw ScenarioError(given->second.origin + " \"" + given->second.text +
                                "\": " + verdict.rule);
        }
    }
    throw ScenarioError(std::string("the entries were refused: ") + verdict.rule);
}

}  // namespace

void apply_scenario(const Scenario& scenario)
{
    const SimulationSettingsRecord before = SimulationSettings;
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    try {
        for (const DialogLogic* dialog : dialogs_in_order()) {
            bool opened = true;
            for (const SettingRow& row : setting_rows()) {
                if (row.dialog == dialog && row.intervention != MODE_NONE &&
                    row.intervention != scenario.mode) {
                    opened = false;  // another intervention's dialog
                }
            }
            if (opened) {
                enter_dialog(scenario, *dialog);
            }
        }
    } catch (...) {
        SimulationSettings = before;
        throw;
    }
    SimulationSettings.intervention_mode = scenario.mode;
}
