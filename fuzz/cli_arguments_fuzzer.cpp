// valdoric-cli's command line and scenario files from the fuzzer, run in
// process up to the point where something would be computed or written: the
// options parsed, a scenario file's text read, the scenario built and typed
// into the dialogs' logic, a sweep's axes and shard read and its values
// checked, a band's ranges read (and a band of up to 8 runs computed), a
// fit's observed data (the scenario text's place) and settings read. The
// input is a scenario file's text, a 0x01 byte, then the
// arguments separated by NUL bytes.
//
// Invariants: nothing crashes or reads out of bounds; a scenario that was
// applied and saved reads back to the very same settings; a band's figures
// are in order on every line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/command_line.h"
#include "cli/sweep.h"
#include "studies/band.h"
#include "studies/fit.h"
#include "studies/comparison.h"
#include "fuzz/require.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_table.h"

namespace {

bool same_settings(const ScenarioSettings& a, const ScenarioSettings& b)
{
    for (const SettingRow& row : setting_rows()) {
        const double x = row.stored(a), y = row.stored(b);
        if (std::memcmp(&x, &y, sizeof x) != 0) {
            return false;
        }
    }
    return a.simulation.step_count == b.simulation.step_count &&
           a.simulation.intervention_mode == b.simulation.intervention_mode &&
           a.care.enabled == b.care.enabled;
}

// The scenario saved and opened again gives the same settings.
void check_round_trip(const Scenario& scenario)
{
    const ScenarioSettings applied = current_settings();
    std::string text;
    try {
        text = write_scenario(applied, scenario.mode, scenario.name, scenario.description);
    } catch (const ScenarioError&) {
        return;  // too long to be read back: not written
    }
    apply_scenario(read_scenario(text, "saved.toml"));
    require(same_settings(current_settings(), applied));
}

// One command line for every input: building the application costs far more
// than parsing, so it is built once and every value it holds is set back to
// its default before the next input (as a fresh one would have it).
CommandLine& reused_command_line()
{
    static CommandLine* line = new CommandLine("fuzz");
    line->app.clear();
    line->run_options = RunOptions{};
    line->sweep_options = SweepOptions{};
    line->merge_options = MergeOptions{};
    line->compare_options = CompareOptions{};
    line->band_options = BandOptions{};
    line->fit_options = FitOptions{};
    for (ScenarioOptions* options : {&line->run_scenario, &line->sweep_scenario,
                                     &line->compare_scenario, &line->band_scenario,
                                     &line->fit_scenario}) {
        options->file.clear();
        for (auto& [option, values] : options->values) {
            values.clear();
        }
    }
    return *line;
}

void run_arguments(const std::string& toml, std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"valdoric-cli"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    CommandLine& line = reused_command_line();
    if (line.parse(static_cast<int>(argv.size()), argv.data()) >= 0) {
        return;  // help, version or a refused option
    }
    if (*line.run) {
        check_run_options(*line.run, line.run_options);
        // The fuzzer's text stands in for the file --scenario names.
        const Scenario scenario = build_scenario(*line.run, line.run_scenario, &toml);
        apply_scenario(scenario);
        check_round_trip(scenario);
    } else if (*line.sweep) {
        SweepRequest request;
        build_sweep_request(*line.sweep, line.sweep_scenario, line.sweep_options, request, &toml);
        std::size_t values = 0;
        for (const SweepAxis& axis : request.axes) {
            values += axis.count;
        }
        if (values <= 64) {
            check_sweep_values(request);
            sweep_header(request);
        }
    } else if (*line.band) {
        BandRequest request;
        build_band_request(*line.band, line.band_scenario, line.band_options, request, &toml);
        request.threads = 1;
        // A small band is computed: its figures are in order on every line.
        if (band_member_count(request) <= 8) {
            BandRun run(request);
            if (run.line_count() > 2001) {
                return;
            }
            while (!run.advance(64)) {
            }
            for (const BandLine& bandLine : run.band().lines) {
                for (const BandFigures& figures : bandLine.compartments) {
                    for (int k = 1; k < BAND_FIGURES; ++k) {
                        require(!(figures[k] < figures[k - 1]));
                    }
                }
            }
        }
    } else if (*line.fit) {
        // The fuzzer's text stands for the observed-data file: read for the
        // scenario's span, with the settings to fit and their bounds.
        FitRequest request;
        request.base = build_scenario(*line.fit, line.fit_scenario);
        apply_scenario(request.base);
        const FitOptions& o = line.fit_options;
        ObservedOptions options;
        if (!observed_kind_of(o.observed.kind, options.kind)) {
            return;
        }
        options.population = observed_population(PlannerSettings);
        options.day0 = o.observed.day0;
        const double span = SimulationSettings.step_count * SimulationSettings.time_step;
        request.observed = read_observed(toml, "fuzz.csv", options, span, SimulationSettings.time_step);
        add_fit_parameters(request, o.fit, "--fit", span);
        for (const Observation& row : request.observed.rows) {
            require(row.day >= 0 && row.day <= span && row.value >= 0 &&
                    row.value <= MODEL_POPULATION * (1 + 1e-15));
        }
    } else if (*line.compare) {
        // Each file's scenarios (the fuzzer's text stands for every file),
        // with the options typed over them, applied as the comparison
        // would apply them.
        compartment_of(line.compare_options.compartment);
        for (const Scenario& scenario : read_scenario_set(toml, "fuzz.toml")) {
            const Scenario typed = type_options_over(scenario, *line.compare, line.compare_scenario);
            apply_scenario(typed);
            check_round_trip(typed);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // CLI11's help and refusals are not what is tested.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string::size_type split = input.find('\x01');
    const std::string toml = input.substr(0, split);
    std::vector<std::string> arguments;
    if (split != std::string::npos) {
        std::string::size_type begin = split + 1;
        while (begin <= input.size() && arguments.size() < 32) {
            const std::string::size_type end = input.find('\0', begin);
            arguments.push_back(input.substr(begin, end == std::string::npos ? end : end - begin));
            if (end == std::string::npos) {
                break;
            }
            begin = end + 1;
        }
    }
    restore_settings(DEFAULT_SCENARIO_SETTINGS);
    try {
        if (arguments.empty()) {
            const Scenario scenario = read_scenario(toml, "fuzz.toml");
            apply_scenario(scenario);
            check_round_trip(scenario);
        } else {
            run_arguments(toml, arguments);
        }
    } catch (const CliError&) {
    } catch (const ScenarioError&) {
    }
    return 0;
}
