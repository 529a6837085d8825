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

std::string shown_text(const std::string& text)
{
    constexpr std::size_t MOST = 40;
    if (text.size() <= MOST) {
        return text;
    }
    // Cut before a UTF-8 continuation byte, never inside a character.
    std::size_t cut = MOST;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " characters)";
}

namespace {

// The dialog of an intervention's settings.
const DialogLogic* dialog_of_mode(InterventionMode mode)
{
    for (const SettingRow& row : setting_rows()) {
        if (row.intervention == mode) {
            return row.dialog;
        }
    }
    return nullptr;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Why a scenario's text is not a number as a whole, where the dialog would
// read only its start ("2,5" as 2, "2.5abc" as 2.5); "" when it is one, or
// when the dialog refuses it anyway with its own rule.
std::string partly_a_number(const std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && is_blank(text[begin])) {
        ++begin;
    }
    const std::size_t length = static_cast<std::size_t>(decimal_number_length(text.c_str() + begin));
    if (length == 0) {
        return "";
    }
    std::size_t end = begin + length;
    while (end < text.size() && is_blank(text[end])) {
        ++end;
    }
    if (end < text.size()) {
        const std::string number = text.substr(begin, length);
        return "only its start \"" + shown_text(number) + "\" is a number" +
               (text[begin + length] == ',' ? " (write decimals with a point, not a comma)" : "");
    }
    if (text.size() > DIALOG_TEXT_BUFFER_SIZE - 1) {
        return "longer than the " + std::to_string(DIALOG_TEXT_BUFFER_SIZE - 1) +
               " characters an entry holds";
    }
    return "";
}

// Types the scenario's entries of one dialog and presses OK; throws when
// the dialog refuses.
void enter_dialog(const Scenario& scenario, const DialogLogic& dialog)
{
    std::vector<TypedEntry> entries;
    for (const SettingRow& row : setting_rows()) {
        const auto given = scenario.texts.find(row.key);
        if (row.dialog == &dialog && given != scenario.texts.end()) {
            const std::string partly = partly_a_number(given->second.text);
            if (!partly.empty()) {
                throw ScenarioError(given->second.origin + " \"" + shown_text(given->second.text) +
                                    "\": " + partly);
            }
            entries.push_back(TypedEntry{row.control_id, given->second.text});
        }
    }
    const bool intervention_chosen = scenario.mode != MODE_NONE && dialog_of_mode(scenario.mode) == &dialog;
    if (entries.empty() && !intervention_chosen) {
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
            throw ScenarioError(given->second.origin + " \"" + shown_text(given->second.text) +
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
