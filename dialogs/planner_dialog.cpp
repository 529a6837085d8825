// The population the figures are given for, and the calendar date of day 0.
#include <cmath>
#include <cstring>
#include <string>

#include "dialogs/outcome_dialogs.h"
#include "engine/calendar.h"
#include "engine/outcome_settings.h"

namespace {

const char* const POPULATION_RULE = "the population must be a whole number from 1 to 10000000000";
const char* const DATE_RULE = "a start date is written YYYY-MM-DD (a real date), or left empty";

void fill(ControlTextStore& controls)
{
    const PlannerSettingsRecord& p = PlannerSettings;
    // '%.0f' shows the whole number that accept demands, so OK on the shown text keeps it.
    show_value(controls, IDC_POPULATION, "%.0f", p.population);
    // The string from iso_date lives until set_text returns, so its c_str stays valid for the
    // call; an undated setting shows an empty field.
    controls.set_text(IDC_START_DATE, p.dated ? iso_date(p.start_day).c_str() : "");
}

// The text without blanks around it.
std::string trimmed(const char* text)
{
    std::string value = text;
    const std::string::size_type first = value.find_first_not_of(" \t\r\n");
    // A text of blanks alone is empty, which means no date.
    if (first == std::string::npos) {
        return "";
    }
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

bool accept(ControlTextStore& controls)
{
    PlannerSettingsRecord entered = PlannerSettings;
    if (!read_value(controls, IDC_POPULATION, entered.population)) {
        return false;
    }
    const double p = entered.population;
    // Written as a negated test so that NaN, which fails every comparison, is refused too; 2.5
    // fails the floor test.
    if (!(p >= 1 && p <= MAX_POPULATION && p == std::floor(p))) {
        controls.note_refusal(IDC_POPULATION, POPULATION_RULE);
        return false;
    }
    char text[DIALOG_TEXT_BUFFER_SIZE];
    controls.get_text(IDC_START_DATE, text, DIALOG_TEXT_BUFFER_SIZE);
    const std::string date = trimmed(text);
    // An empty date clears dated and leaves start_day at 0.
    entered.dated = !date.empty();
    entered.start_day = 0;
    if (entered.dated && !read_iso_date(date, entered.start_day)) {
        controls.note_refusal(IDC_START_DATE, DATE_RULE);
        return false;
    }
    // The dialog ends and the settings are stored only after both checks, so a refusal changes
    // nothing.
    controls.end_dialog(DIALOG_RESULT_OK);
    PlannerSettings = entered;
    return true;
}

}  // namespace

const DialogLogic planner_dialog = {fill, accept};
