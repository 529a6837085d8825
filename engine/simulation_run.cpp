#include "engine/simulation_run.h"

#include <cmath>
#include <cstring>

#include "engine/care_model.h"
#include "engine/run_data_file.h"
#include "engine/seir_model.h"

int decide_transmission(InterventionMode mode, double t, double I, int on_flag)
{
    return decide_for(SimulationSettings, ModelRates.base_transmission_rate, mode, t, I, on_flag,
                      ModelRates.transmission_rate);
}

namespace {

RunDataFile open_output(const RunOutput& output)
{
    if (output.data_file_path != nullptr) {
        return open_run_data_file(output.data_file_path);
    }
    if (output.data_stream != nullptr) {
        return run_data_file_on_stream(output.data_stream);
    }
    return no_run_data_file();
}

void put_data_line(RunDataFile& data_file, const RunOutput& output, int index,
                   const RunProgress& progress)
{
    write_data_line(data_file, index, progress.t, progress.on_flag, progress.state);
    if (output.observer != nullptr) {
        output.observer(output.observer_context, index, progress.t, progress.on_flag,
                        progress.state);
    }
    if (output.care_observer != nullptr && CareSettings.enabled) {
        output.care_observer(output.observer_context, index, progress.care);
    }
}

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

int run_simulation(InterventionMode mode)
{
    return run_simulation(mode, RunOutput{RUN_DATA_FILE_NAME, nullptr, nullptr, nullptr});
}

bool start_run(RunProgress& progress)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    // ResultTable has MAX_STEP_COUNT rows: a longer run would write past it.
    if (!usable_period(s.latent_period) || !usable_period(s.infectious_period) ||
        s.step_count > MAX_STEP_COUNT) {
        return false;
    }
    ModelRates.progression_rate = 1.0 / s.latent_period;
    ModelRates.recovery_rate = 1.0 / s.infectious_period;
    ModelRates.base_transmission_rate = (s.r0 * ModelRates.recovery_rate) * 1e-5;
    if (CareSettings.enabled) {
        start_care_rates();
    }
    progress.t = 0.0;
    state_to_values(s.initial_state, progress.state);
    for (double& value : progress.care) {
        value = 0.0;
    }
    progress.on_flag = ON_FLAG_NONE;
    progress.at_rest = false;
    progress.rate_at_rest = 0.0;
    return true;
}

void decide_step(InterventionMode mode, RunProgress& progress)
{
    progress.on_flag = decide_transmission(mode, progress.t, progress.state[2], progress.on_flag);
}

void advance_step(RunProgress& progress, bool every_step)
{
    // A step depends only on the state and the rates (the model does not
    // read t). Once a step leaves the state as it was, bit for bit, every
    // following step under the same transmission rate does the same: those
    // steps only advance t. This is what a long run spends most of its time
    // on after an outbreak, with E and I stuck at their smallest subnormal
    // values, where the arithmetic is slowest.
    const SimulationSettingsRecord& s = SimulationSettings;
    if (progress.at_rest && same_bits(ModelRates.transmission_rate, progress.rate_at_rest)) {
        progress.t = rk4_time_after_step(progress.t, s.time_step);
        return;
    }
    double before[MAX_EQUATIONS];
    double care_before[CARE_STATES];
    std::memcpy(before, progress.state, sizeof before);
    std::memcpy(care_before, progress.care, sizeof care_before);
    if (CareSettings.enabled && s.equation_count == MAX_EQUATIONS) {
        rk4_step_with_care(progress.t, progress.state, progress.care, s.time_step);
    } else {
        rk4_step(progress.t, progress.state, s.time_step, s.equation_count, seir_derivatives);
    }
    // With care, the step is at rest only when the care states are too.
    progress.at_rest = !every_step && s.equation_count <= MAX_EQUATIONS &&
                       std::memcmp(before, progress.state, sizeof before) == 0 &&
                       std::memcmp(care_before, progress.care, sizeof care_before) == 0;
    progress.rate_at_rest = ModelRates.transmission_rate;
}

int run_simulation(InterventionMode mode, const RunOutput& output)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    RunProgress progress;
    if (!start_run(progress)) {
        return RUN_REFUSED;
    }
    ResultTable[0] = s.initial_state;

    // The trajectory is computed even when the file cannot be written, so
    // that the chart never shows an old run under the new settings.
    RunDataFile data_file = open_output(output);
    write_parameter_line(data_file);
    write_intervention_line(data_file, mode);
    write_column_header_line(data_file);

    for (int i = 0; i < s.step_count; ++i) {
        decide_step(mode, progress);
        put_data_line(data_file, output, i, progress);
        advance_step(progress, output.every_step);
        if (i + 1 < s.step_count) {
            ResultTable[i + 1] = values_to_state(progress.state);
        }
    }
    const int steps_taken = s.step_count > 0 ? s.step_count : 0;
    put_data_line(data_file, output, steps_taken, progress);

    return close_run_data_file(data_file) ? RUN_OK : RUN_DATA_FILE_FAILED;
}
