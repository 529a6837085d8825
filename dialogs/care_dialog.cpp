// Hospital and ICU care: the fraction of the newly infectious who need a
// bed, the mean delay to admission, the stays, the fraction of admissions
// in intensive care, and the beds there are (from day 0 and from the days
// capacity changes). Beds may be left empty: then there is no capacity to
// compare with.
#include <cmath>

#include "dialogs/outcome_dialogs.h"
#include "engine/outcome_settings.h"

namespace {

// Rule texts that refuse hands to note_refusal, so a front end can show why an entry was turned
// down.
const char* const FRACTION_RULE = "a fraction must be from 0 to 1";
const char* const TIME_RULE =
    "a mean time must be above zero days, and not so small that 1/time overflows";
const char* const BEDS_RULE = "beds must not be negative";
const char* const FROM_RULE = "a change of capacity is from a day at or after day 0";
const char* const ORDER_RULE = "the changes of capacity must come in the order of their days";
const char* const NO_DAY_RULE = "give the day from which these beds are there";

// A value in its shortest exact text, or empty when it is not given.
void show_optional(ControlTextStore& controls, int control_id, double value)
{
    // Starting empty makes a NaN (not given) show as a blank control, which read_optional reads
    // back as NaN.
    char text[DIALOG_TEXT_BUFFER_SIZE] = "";
    if (!std::isnan(value)) {
        format_shortest(text, DIALOG_TEXT_BUFFER_SIZE, value);
    }
    controls.set_text(control_id, text);
}

void fill(ControlTextStore& controls)
{
    const CareSettingsRecord& c = CareSettings;
    show_optional(controls, IDC_HOSPITAL_FRACTION, c.hospital_fraction);
    show_optional(controls, IDC_ADMISSION_DELAY, c.admission_delay);
    show_optional(controls, IDC_HOSPITAL_STAY, c.hospital_stay);
    show_optional(controls, IDC_ICU_FRACTION, c.icu_fraction);
    show_optional(controls, IDC_ICU_STAY, c.icu_stay);
    show_optional(controls, IDC_HOSPITAL_BEDS, c.hospital_beds);
    show_optional(controls, IDC_ICU_BEDS, c.icu_beds);
    for (int k = 0; k < CARE_CAPACITY_CHANGES; ++k) {
        show_optional(controls, capacity_control(k, 0), c.changes[k].from);
        show_optional(controls, capacity_control(k, 1), c.changes[k].hospital_beds);
        show_optional(controls, capacity_control(k, 2), c.changes[k].icu_beds);
    }
}

// An entry that may be left empty (NaN then).
bool read_optional(ControlTextStore& controls, int control_id, double& value)
{
    char text[DIALOG_TEXT_BUFFER_SIZE];
    // A 0 from get_text means an empty control, caught here because read_value would refuse it.
    if (controls.get_text(control_id, text, DIALOG_TEXT_BUFFER_SIZE) == 0) {
        value = NAN;
        return true;
    }
    // Only spaces and tabs count as blank; any other text goes to read_value and must begin with a
    // number.
    bool blank = true;
    for (const char* c = text; *c != '\0'; ++c) {
        blank = blank && (*c == ' ' || *c == '\t');
    }
    if (blank) {
        value = NAN;
        return true;
    }
    return read_value(controls, control_id, value);
}

bool refuse(ControlTextStore& controls, int control_id, const char* rule)
{
    controls.note_refusal(control_id, rule);
    return false;
}

bool accept(ControlTextStore& controls)
{
    CareSettingsRecord entered = CareSettings;
    // Each entry holds a reference into the working copy, so read_value writes straight into
    // entered.
    const struct {
        int control_id;
        double& value;
        bool fraction;
    } required[] = {
        {IDC_HOSPITAL_FRACTION, entered.hospital_fraction, true},
        {IDC_ADMISSION_DELAY, entered.admission_delay, false},
        {IDC_HOSPITAL_STAY, entered.hospital_stay, false},
        {IDC_ICU_FRACTION, entered.icu_fraction, true},
        {IDC_ICU_STAY, entered.icu_stay, false},
    };
    for (const auto& entry : required) {
        if (!read_value(controls, entry.control_id, entry.value)) {
            return false;
        }
        // The negated range also fails NaN: 1.2 or -0.1 are refused, 0 and 1 pass.
        if (entry.fraction && !(entry.value >= 0 && entry.value <= 1)) {
            return refuse(controls, entry.control_id, FRACTION_RULE);
        }
        // The fraction flag picks the check: both fractions get 0 to 1, the delay and the stays
        // the time test.
        if (!entry.fraction && !(entry.value > 0 && usable_period(entry.value))) {
            return refuse(controls, entry.control_id, TIME_RULE);
        }
    }
    const struct {
        int control_id;
        double& value;
    } beds[] = {{IDC_HOSPITAL_BEDS, entered.hospital_beds}, {IDC_ICU_BEDS, entered.icu_beds}};
    for (const auto& entry : beds) {
        if (!read_optional(controls, entry.control_id, entry.value)) {
            return false;
        }
        // An empty count is NaN and NaN < 0 is false, so it passes as no capacity; -1 is refused.
        if (entry.value < 0) {
            return refuse(controls, entry.control_id, BEDS_RULE);
        }
    }
    // Minus infinity lets the first given change pass the order test whatever its day; skipped
    // rows never move it.
    double last_from = -INFINITY;
    for (int k = 0; k < CARE_CAPACITY_CHANGES; ++k) {
        CareCapacity& change = entered.changes[k];
        if (!read_optional(controls, capacity_control(k, 0), change.from) ||
            !read_optional(controls, capacity_control(k, 1), change.hospital_beds) ||
            !read_optional(controls, capacity_control(k, 2), change.icu_beds)) {
            return false;
        }
        // Beds with no day are refused; a wholly empty row is skipped, so rows 0 and 2 may be
        // given with row 1 empty.
        if (std::isnan(change.from)) {
            if (!std::isnan(change.hospital_beds) || !std::isnan(change.icu_beds)) {
                return refuse(controls, capacity_control(k, 0), NO_DAY_RULE);
            }
            continue;
        }
        if (!(change.from >= 0)) {
            return refuse(controls, capacity_control(k, 0), FROM_RULE);
        }
        // Days must strictly rise: changes on days 10 and 10 are refused, 10 then 20 pass.
        if (!(change.from > last_from)) {
            return refuse(controls, capacity_control(k, 0), ORDER_RULE);
        }
        last_from = change.from;
        // Members 1 and 2 are the hospital and ICU columns, as fill lays them out; empty counts
        // pass as above.
        for (int member = 1; member <= 2; ++member) {
            const double value = member == 1 ? change.hospital_beds : change.icu_beds;
            if (value < 0) {
                return refuse(controls, capacity_control(k, member), BEDS_RULE);
            }
        }
    }
    // Reached only when every entry passed; only then is the copy stored.
    controls.end_dialog(DIALOG_RESULT_OK);
    CareSettings = entered;
    return true;
}

}  // namespace

const DialogLogic care_dialog = {fill, accept};
