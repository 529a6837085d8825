/*
 * Registers the observed-cases options on a command and turns them into ObservedData. The kind
 * text is checked, the population and day 0 come from the scenario's settings, and the file's
 * whole text goes to read_observed with the run's span and step. add_observed_options must run
 * before parsing so the ObservedFileOptions it binds are filled when load_observed reads them.
 */
#include "cli/observed_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/cli_error.h"
#include "engine/calendar.h"
#include "scenario/scenario.h"

void add_observed_options(CLI::App& command, ObservedFileOptions& options, bool required)
{
    CLI::Option* file =
        command
            .add_option("--observed", options.file,
                        "Observed cases: a CSV file with a header day,count or date,count")
            ->type_name("FILE.csv");
    // When required is set, CLI11 refuses a command line without --observed while it parses.
    if (required) {
        file->required();
    }
    command
        .add_option("--kind", options.kind,
                    "What the counts are: prevalence (infectious on that day, compared with I), "
                    "incidence (newly infectious that day), admissions (admitted that day), ward "
                    "or icu (beds occupied on that day); the last three need care settings")
        ->type_name("prevalence|incidence|admissions|ward|icu")
        ->capture_default_str();
    command
        .add_option("--day0", options.day0,
                    "For date rows: the date of day 0 (default: the start date, or the first "
                    "date); the counts are of --population")
        ->type_name("YYYY-MM-DD");
}

ObservedData load_observed(const CLI::App& command, const ObservedFileOptions& o,
                           const ScenarioSettings& settings)
{
    (void)command;
    const auto refuse = [](const std::string& message) { throw CliError(EXIT_USAGE, message); };
    ObservedOptions options;
    if (!observed_kind_of(o.kind, options.kind)) {
        refuse("--kind " + shown_text(o.kind) + ": expects prevalence, incidence, admissions, ward or icu");
    }
    // The counts are matched against the population that observed_population takes from the
    // planner settings.
    options.population = observed_population(settings.planner);
    options.day0 = o.day0;
    // A --day0 the user gave wins. Otherwise a dated scenario's start date becomes day 0, and the
    // flag records that it was not typed. An undated scenario with no --day0 leaves day 0 empty.
    if (options.day0.empty() && settings.planner.dated) {
        options.day0 = iso_date(settings.planner.start_day);
        options.day0_from_start_date = true;
    }
    struct stat info {};
    // Checked before opening, so a folder gets its own message rather than an open or read error.
    if (stat(o.file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        refuse("--observed " + o.file + ": is a folder, not a CSV file");
    }
    // The unique_ptr closes the file on every way out, including the refusals thrown below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(o.file.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        refuse("--observed " + o.file + ": cannot be read: " + std::strerror(errno));
    }
    std::string text;
    char buffer[65536];
    // fread returns nothing both at end of file and on an error; ferror below tells the two apart.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
        text.append(buffer, got);
        if (text.size() > MAX_OBSERVED_BYTES) {
            break;  // refused by its size
        }
    }
    if (std::ferror(file.get())) {
        refuse("--observed " + o.file + ": cannot be read: " + std::strerror(errno));
    }
    const SimulationSettingsRecord& s = settings.simulation;
    // The span is the step count times the step: for example, 1000 steps of 0.1 give 100.
    return read_observed(text, o.file, options, s.step_count * s.time_step, s.time_step);
}
