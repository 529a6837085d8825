/*
 * Builds a Scenario from the command line. Before parsing, add_scenario_options registers
 * --scenario and one option per option row. After parsing, build_scenario reads the scenario file
 * or standard input through read_scenario, then type_options_over lays the options' texts over it.
 * The option values sit in ScenarioOptions::values, keyed by option name, so registration must
 * come before type_options_over looks them up with at(). Every refusal is a CliError with
 * EXIT_USAGE.
 */
#include "cli/scenario_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_error.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_table.h"

namespace {

[[noreturn]] void refuse(const std::string& message)
{
    throw CliError(EXIT_USAGE, message);
}

// "a,b" gives two parts, "a," gives "a" and an empty part, and "" gives one empty part.
std::vector<std::string> split_list(const std::string& value)
{
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    while (true) {
        const std::string::size_type comma = value.find(',', begin);
        parts.push_back(value.substr(begin, comma == std::string::npos ? comma : comma - begin));
        if (comma == std::string::npos) {
            return parts;
        }
        begin = comma + 1;
    }
}

// One given value of an option: its items into the keys of its rows (of
// one repetition, for a repeated option).
void add_option_value(Scenario& scenario, const std::string& option, const std::string& value,
                      const std::vector<const SettingRow*>& rows)
{
    // A single row with no item takes the whole value, commas included, without splitting.
    if (rows.size() == 1 && rows[0]->item == nullptr) {
        scenario.texts[rows[0]->key] = ScenarioText{value, option};
        return;
    }
    const std::vector<std::string> parts = split_list(value);
    if (parts.size() != rows.size()) {
        std::string expected;
        for (const SettingRow* row : rows) {
            // The expected items are listed in row order, as in "expects 3 values E,I,R".
            expected += (expected.empty() ? "" : ",") + std::string(row->item);
        }
        refuse(option + " \"" + value + "\": expects " + std::to_string(rows.size()) +
               " values " + expected + " separated by commas");
    }
    for (std::size_t n = 0; n < rows.size(); ++n) {
        // Each part's origin is the option followed by the row's item name.
        scenario.texts[rows[n]->key] = ScenarioText{parts[n], option + " " + rows[n]->item};
    }
}

std::string read_stream(std::FILE* file, const std::string& path, const std::string& option)
{
    std::string text;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
        if (text.size() > MAX_SCENARIO_BYTES) {
            break;  // read_scenario refuses it by its size
        }
    }
    // The text is refused only when fread stopped on an error, not at end of file.
    if (std::ferror(file)) {
        refuse(option + " " + path + ": cannot be read: " + std::strerror(errno));
    }
    return text;
}

}  // namespace

void add_scenario_options(CLI::App& command, ScenarioOptions& options, bool with_file)
{
    // Only commands that read a scenario file get --scenario; build_scenario checks that the
    // option exists before counting it.
    if (with_file) {
        command
            .add_option("--scenario", options.file,
                        "Scenario file (TOML), - for standard input; options given here take "
                        "precedence")
            ->type_name("FILE.toml");
    }
    for (const OptionRow& row : option_rows()) {
        CLI::Option* option =
            command.add_option(row.option, options.values[row.option], option_help(row))
                ->type_name(row.value_name)
                ->expected(1);
        if (row.repeated) {
            // A repeated option keeps every occurrence in order, one repetition each.
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
    }
}

namespace {

// The text of a scenario file, - for standard input; a folder or a file
// that cannot be read is refused.
std::string scenario_file_text(const std::string& path, const std::string& option)
{
    // "-" reads standard input to its end.
    if (path == "-") {
        return read_stream(stdin, path, option);
    }
    struct stat info {};
    // A folder is refused before opening, so it gets its own message rather than a read error.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        refuse(option + " " + path + ": is a folder, not a scenario file");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        refuse(option + " " + path + ": cannot be read: " + std::strerror(errno));
    }
    std::string text;
    try {
        text = read_stream(file, path, option);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    return text;
}

std::string source_name(const std::string& path)
{
    // The name shown in messages: standard input gets a readable label instead of "-".
    return path == "-" ? "(standard input)" : path;
}

}  // namespace

Scenario load_scenario_file(const std::string& path, const std::string& option)
{
    return read_scenario(scenario_file_text(path, option), source_name(path));
}

std::vector<Scenario> load_scenario_set_file(const std::string& path, const std::string& option)
{
    return read_scenario_set(scenario_file_text(path, option), source_name(path));
}

Scenario build_scenario(const CLI::App& command, const ScenarioOptions& options,
                        const std::string* file_text)
{
    Scenario scenario;
    // The existence check comes first, so count is asked only about an option this command has.
    if (command.get_option_no_throw("--scenario") != nullptr && command.count("--scenario") > 0) {
        // A caller that already holds the file's text passes it in; it is parsed under
        // options.file instead of being read again.
        scenario = file_text != nullptr ? read_scenario(*file_text, options.file)
                                        : load_scenario_file(options.file, "--scenario");
    }
    return type_options_over(scenario, command, options);
}

Scenario type_options_over(Scenario scenario, const CLI::App& command,
                           const ScenarioOptions& options)
{
    // An intervention on the command line replaces the file's; two are
    // refused.
    std::string intervention_option;
    // This first pass handles interventions only: the first of an option's rows says which
    // intervention it sets. A second intervention option is refused. The first one clears the
    // file's intervention texts and mode, so the command line replaces the file's intervention
    // instead of conflicting with it.
    for (const OptionRow& row : option_rows()) {
        const SettingRow* first = rows_of_option(row.option).front();
        if (command.count(row.option) == 0 || first->intervention == MODE_NONE) {
            continue;
        }
        if (!intervention_option.empty()) {
            refuse(intervention_option + " and " + row.option +
                   ": choose one intervention, not both");
        }
        intervention_option = row.option;
        clear_intervention(scenario);
        set_intervention(scenario, first->intervention, row.option);
    }
    for (const OptionRow& row : option_rows()) {
        if (command.count(row.option) == 0) {
            continue;
        }
        const std::vector<std::string>& given = options.values.at(row.option);
        const std::vector<const SettingRow*> rows = rows_of_option(row.option);
        // Care is switched on by any care option and is never switched off here.
        scenario.care = scenario.care || rows.front()->care;
        // A repeated option may appear as many times as the repetition number of the last of its
        // rows, such as 3 when that row is of repetition 3. Any other option may appear once.
        const std::size_t repetitions = row.repeated ? static_cast<std::size_t>(rows.back()->repetition) : 1;
        if (given.size() > repetitions) {
            refuse(std::string(row.option) + ": given " + std::to_string(given.size()) +
                   " times, but there are at most " + std::to_string(repetitions));
        }
        // Occurrence k fills the rows of repetition k+1, so the second occurrence fills those of
        // repetition 2. A non-repeated option sends all its rows to its one value.
        for (std::size_t k = 0; k < given.size(); ++k) {
            std::vector<const SettingRow*> of_repetition;
            for (const SettingRow* setting : rows) {
                if (!row.repeated || setting->repetition == static_cast<int>(k + 1)) {
                    of_repetition.push_back(setting);
                }
            }
            add_option_value(scenario, row.option, given[k], of_repetition);
        }
    }
    return scenario;
}

std::string scenario_keys_help()
{
    std::string text = "\nKeys of a scenario file and of --vary (values as numbers or texts):\n";
    for (const SettingRow& row : setting_rows()) {
        // The unit is added only when it is not empty, followed by the default's text.
        const std::string meaning = std::string(row.help) +
                                    (row.unit[0] != '\0' ? std::string(", ") + row.unit : "") +
                                    " (default " + default_text(row) + ")";
        char line[200];
        // The key is padded to 24 columns; snprintf cuts off any line longer than the 200-byte
        // buffer.
        std::snprintf(line, sizeof line, "  %-24s %s\n", row.key, meaning.c_str());
        text += line;
    }
    // A fixed closing paragraph about the scenario file's tables follows the key list.
    return text +
           "In a scenario file: format = 1, name and description (texts), population,\n"
           "start_date (a date: start_date = 2027-03-01), r0, latent, infectious, t_max;\n"
           "[initial] E, I, R; [[one_time]] reduction, from, to (up to 3); [intermittent]\n"
           "reduction, on, off; [care] hospital_fraction, admission_delay, hospital_stay,\n"
           "icu_fraction, icu_stay, hospital_beds, icu_beds and [[care.capacity]] from,\n"
           "hospital_beds, icu_beds (up to 4); [axis] x_min, x_max, y_min, y_max. With a\n"
           "start date every day may be given as a date. The axis cannot be varied.\n"
           "run --save-scenario writes one.\n";
}
