// R_0, the two periods, the span T_max and the initial compartments. S(0)
// is shown, not edited: it is derived so that the four add up to 100000.
#include <climits>
#include <cmath>

#include "dialogs/control_ids.h"
#include "dialogs/parameter_dialogs.h"
#include "engine/simulation_settings.h"

int step_count_for_span(double t_max, double time_step)
{
    // Worked in doubles: a span beyond the int range must not be converted
    // to int before it is limited.
    const double steps = std::trunc(std::trunc(t_max) / time_step);
    if (steps > MAX_STEP_COUNT) {
        return MAX_STEP_COUNT;
    }
    if (steps < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(steps);
}

namespace {

const char* const PERIOD_RULE = "a period must not be zero, nor so small that 1/period overflows";
const char* const COMPARTMENT_RULE = "E(0), I(0) and R(0) must not be negative";

// A period shorter than 0.005 days would show as 0.00, and OK would then
// refuse the dialog's own display as a zero period: such a period is shown
// in its shortest exact form instead.
void show_period(ControlTextStore& controls, int control_id, double days)
{
    char text[DIALOG_TEXT_BUFFER_SIZE];
    format_value(text, DIALOG_TEXT_BUFFER_SIZE, "%6.2f", days);
    double shown = 0.0;
    if (!parse_decimal(text, shown) || !usable_period(shown)) {
        format_shortest(text, DIALOG_TEXT_BUFFER_SIZE, days);
    }
    controls.set_text(control_id, text);
}

void fill(ControlTextStore& controls)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    show_value(controls, IDC_BASIC_REPRODUCTION, "%6.2f", s.r0);
    show_period(controls, IDC_LATENT_PERIOD, s.latent_period);
    show_period(controls, IDC_INFECTIOUS_PERIOD, s.infectious_period);
    show_value(controls, IDC_T_MAX, "%8.2f", s.step_count * s.time_step);
    show_value(controls, IDC_S_INITIAL, "%7.2f", s.initial_state.S);
    show_value(controls, IDC_E_INITIAL, "%7.2f", s.initial_state.E);
    show_value(controls, IDC_I_INITIAL, "%7.2f", s.initial_state.I);
    show_value(controls, IDC_R_INITIAL, "%7.2f", s.initial_state.R);
}

// Takes an excess of E + I + R over the population out of R, then I, then E.
void derive_susceptibles(SeirState& state)
{
    state.S = MODEL_POPULATION - state.E - state.I - state.R;
    if (state.S >= 0) {
        return;
    }
    state.S = 0;
    state.R = MODEL_POPULATION - state.E - state.I;
    if (state.R >= 0) {
        return;
    }
    state.R = 0;
    state.I = MODEL_POPULATION - state.E;
    if (state.I >= 0) {
        return;
    }
    state.I = 0;
    state.E = MODEL_POPULATION;
}

bool accept(ControlTextStore& controls)
{
    SimulationSettingsRecord entered = SimulationSettings;
    SeirState& initial = entered.initial_state;
    double t_max = 0.0;
    const bool parsed = read_value(controls, IDC_BASIC_REPRODUCTION, entered.r0) &&
                        read_value(controls, IDC_LATENT_PERIOD, entered.latent_period) &&
                        read_value(controls, IDC_INFECTIOUS_PERIOD, entered.infectious_period) &&
                        read_value(controls, IDC_T_MAX, t_max) &&
                        read_value(controls, IDC_E_INITIAL, initial.E) &&
                        read_value(controls, IDC_I_INITIAL, initial.I) &&
                        read_value(controls, IDC_R_INITIAL, initial.R);
    if (!parsed) {
        return false;
    }
    // Negative compartments make no population; a period of zero, or one so
    // small that its reciprocal overflows, makes no rate.
    const struct {
        int control_id;
        bool refused;
        const char* rule;
    } checks[] = {
        {IDC_LATENT_PERIOD, !usable_period(entered.latent_period), PERIOD_RULE},
        {IDC_INFECTIOUS_PERIOD, !usable_period(entered.infectious_period), PERIOD_RULE},
        {IDC_E_INITIAL, !(initial.E >= 0), COMPARTMENT_RULE},
        {IDC_I_INITIAL, !(initial.I >= 0), COMPARTMENT_RULE},
        {IDC_R_INITIAL, !(initial.R >= 0), COMPARTMENT_RULE},
    };
    for (const auto& check : checks) {
        if (check.refused) {
            controls.note_refusal(check.control_id, check.rule);
            return false;
        }
    }
    controls.end_dialog(DIALOG_RESULT_OK);
    derive_susceptibles(initial);
    entered.step_count = step_count_for_span(t_max, entered.time_step);
    SimulationSettings = entered;
    return true;
}

}  // namespace

const DialogLogic main_parameters_dialog = {fill, accept};
