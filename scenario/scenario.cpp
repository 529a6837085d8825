#include "scenario/scenario.h"

#include <vector>

#include "dialogs/outcome_dialogs.h"
#include "dialogs/typed_entries.h"
#include "engine/calendar.h"
#include "scenario/settings_table.h"

bool planner_given(const Scenario& scenario)
{
    for (const SettingRow& row : setting_rows()) {
        if (row.dialog == &planner_dialog && scenario.texts.count(row.key) > 0 &&
            !scenario.texts.at(row.key).text.empty()) {
            return true;
        }
    }
    return false;
}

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
               (text[begin + length] == ','
                    ? " (write decimals with a point, not a comma, and no separators between "
                      "thousands)"
                    : "");
    }
    if (text.size() > DIALOG_TEXT_BUFFER_SIZE - 1) {
        return "longer than the " + std::to_string(DIALOG_TEXT_BUFFER_SIZE - 1) +
               " characters an entry holds";
    }
    return "";
}

// Types the scenario's entries of one dialog and presses OK; throws when
// the dialog refuses.
// A day given as a date ("2027-03-10") as the day number the dialogs take,
// counted from the start date (set by then: its dialog comes first).
std::string day_of_date(const ScenarioText& given)
{
    const auto refuse = [&](const std::string& why) {
        throw ScenarioError(given.origin + " \"" + shown_text(given.text) + "\": " + why);
    };
    long long days = 0;
    if (!read_iso_date(given.text, days)) {
        refuse("not a real date (YYYY-MM-DD)");
    }
    if (!PlannerSettings.dated) {
        refuse("a date needs a start date (start_date, --start-date) to count days from");
    }
    return std::to_string(days - PlannerSettings.start_day);
}

// The text a row's entry is typed as: a day written as a date becomes its
// day number; a number must be one as a whole.
std::string entry_text(const SettingRow& row, const ScenarioText& given)
{
    if (std::string(row.unit) == "days" && looks_like_date(given.text)) {
        return day_of_date(given);
    }
    if (row.kind != SettingKind::date) {
        const std::string partly = partly_a_number(given.text);
        if (!partly.empty()) {
            throw ScenarioError(given.origin + " \"" + shown_text(given.text) + "\": " + partly);
        }
    }
    return given.text;
}

void enter_dialog(const Scenario& scenario, const DialogLogic& dialog)
{
    std::vector<TypedEntry> entries;
    for (const SettingRow& row : setting_rows()) {
        if (row.dialog != &dialog) {
            continue;  // looked up only for its own dialog: a band types many members
        }
        const auto given = scenario.texts.find(row.key);
        if (given != scenario.texts.end()) {
            entries.push_back(TypedEntry{row.control_id, entry_text(row, given->second)});
        }
    }
    const bool intervention_chosen = scenario.mode != MODE_NONE && dialog_of_mode(scenario.mode) == &dialog;
    const bool care_chosen = scenario.care && &dialog == &care_dialog;
    if (entries.empty() && !intervention_chosen && !care_chosen) {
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
    // An entry left at its default was refused (with what was given): it is
    // named by its key.
    for (const SettingRow& row : setting_rows()) {
        if (row.dialog == &dialog && row.control_id == verdict.refused_control) {
            throw ScenarioError(std::string(row.key) + ": " + verdict.rule);
        }
    }
    throw ScenarioError(std::string("the entries were refused: ") + verdict.rule);
}

}  // namespace

void apply_scenario(const Scenario& scenario)
{
    const ScenarioSettings before = current_settings();
    restore_settings(DEFAULT_SCENARIO_SETTINGS);
    try {
        for (const DialogLogic* dialog : dialogs_in_order()) {
            bool opened = true;
            for (const SettingRow& row : setting_rows()) {
                if ((row.dialog == dialog && row.intervention != MODE_NONE &&
                     row.intervention != scenario.mode) ||
                    (row.dialog == dialog && row.care && !scenario.care)) {
                    opened = false;  // another intervention's dialog, or care not asked for
                }
            }
            if (opened) {
                enter_dialog(scenario, *dialog);
            }
        }
    } catch (...) {
        restore_settings(before);
        throw;
    }
    SimulationSettings.intervention_mode = scenario.mode;
    CareSettings.enabled = scenario.care;
}
