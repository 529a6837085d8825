// valdoric-cli: the window program's simulation, dialogs' entry rules and
// chart from the command line. "run" calculates one scenario and writes its
// data file, chart and summary; "sweep" runs every combination of varied
// settings into one CSV table; "merge" puts a sweep's shards back together;
// "compare" sets runs side by side; "band" runs ranges of settings; "fit"
// fits settings to observed cases.
#include "chart/chart_drawing.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/stop_signal.h"

int main(int argc, char** argv)
{
    init_curve_colours();
    install_stop_handlers();
    CommandLine line(VALDORIC_VERSION);
    const int parsed = line.parse(argc, argv);
    if (parsed >= 0) {
        return parsed;
    }
    try {
        if (*line.run) {
            run_command(*line.run, line.run_scenario, line.run_options);
        } else if (*line.sweep) {
            return sweep_command(*line.sweep, line.sweep_scenario, line.sweep_options);
        } else if (*line.fit) {
            return fit_command(*line.fit, line.fit_scenario, line.fit_options);
        } else if (*line.band) {
            return band_command(*line.band, line.band_scenario, line.band_options);
        } else if (*line.compare) {
            compare_command(*line.compare, line.compare_scenario, line.compare_options);
        } else {
            merge_command(line.merge_options);
        }
    } catch (const CliError& error) {
        std::fprintf(stderr, "valdoric-cli: %s\n", error.what());
        return error.status();
    } catch (const ScenarioError& error) {
        std::fprintf(stderr, "valdoric-cli: %s\n", error.what());
        return EXIT_USAGE;
    }
    return 0;
}
