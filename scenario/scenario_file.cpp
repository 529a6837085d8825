#include "scenario/scenario_file.h"

#include "scenario/toml.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "engine/calendar.h"
#include "engine/number_text.h"
#include "scenario/settings_table.h"

namespace {

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// True when some key lies under prefix ("initial" for "initial.E").
bool is_group(const std::string& prefix)
{
    for (const SettingRow& row : setting_rows()) {
        if (starts_with(row.key, prefix + ".")) {
            return true;
        }
    }
    return false;
}

// The intervention whose settings lie under prefix ("intermittent"), or
// MODE_NONE.
InterventionMode intervention_of_group(const std::string& prefix)
{
    for (const SettingRow& row : setting_rows()) {
        if (starts_with(row.key, prefix + ".") && row.intervention != MODE_NONE) {
            return row.intervention;
        }
    }
    return MODE_NONE;
}

// True when the settings under prefix are the care outputs' ("care",
// "care.capacity.2").
bool is_care_group(const std::string& prefix)
{
    for (const SettingRow& row : setting_rows()) {
        if (row.care && starts_with(row.key, prefix + ".")) {
            return true;
        }
    }
    return false;
}

// A TOML date as a scenario's text, "2027-03-01".
std::string date_text(const toml::date& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year),
                  static_cast<int>(date.month), static_cast<int>(date.day));
    return text;
}

// The number of elements an array of tables may have ("one_time": 3).
int array_capacity(const std::string& prefix)
{
    int count = 0;
    while (is_group(prefix + "." + std::to_string(count + 1))) {
        ++count;
    }
    return count;
}

// A setting that may be written as a date: the start date, and any day
// (which a start date then turns into a day number).
bool takes_a_date(const SettingRow& row)
{
    return row.kind == SettingKind::date || std::string(row.unit) == "days";
}

class ScenarioReader {
public:
    ScenarioReader(Scenario& scenario, const std::string& source)
        : scenario_(scenario), source_(source)
    {
    }

    [[noreturn]] void refuse(const toml::node& node, const std::string& key,
                             const std::string& why) const
    {
        throw ScenarioError(origin(node, key) + ": " + why);
    }

    std::string origin(const toml::node& node, const std::string& key) const
    {
        std::ostringstream text;
        text << source_;
        if (node.source().begin.line > 0) {
            text << ":" << node.source().begin.line;
        }
        text << ": " << key;
        return text.str();
    }

    void add(const std::string& key, const toml::node& node)
    {
        if (const toml::table* table = node.as_table()) {
            add_table(key, node, *table);
        } else if (const toml::array* array = node.as_array()) {
            add_array(key, node, *array);
        } else {
            add_value(key, node);
        }
    }

private:
    void add_table(const std::string& key, const toml::node& node, const toml::table& table)
    {
        if (array_capacity(key) > 0) {
            refuse(node, key, "must be an array of tables ([[" + key + "]])");
        }
        if (!is_group(key)) {
            refuse(node, key, find_setting(key) != nullptr ? "must be a number or a text"
                                                           : "unknown setting");
        }
        choose_intervention_of(key, node);
        for (const auto& [name, value] : table) {
            add(key + "." + std::string(name.str()), value);
        }
    }

    // A table of an intervention chooses it even when it is empty: its keys
    // then keep their defaults. So does the care table for the care outputs.
    void choose_intervention_of(const std::string& key, const toml::node& node)
    {
        const InterventionMode mode = intervention_of_group(key);
        if (mode != MODE_NONE) {
            set_intervention(scenario_, mode, origin(node, key));
        }
        scenario_.care = scenario_.care || is_care_group(key);
    }

    void add_array(const std::string& key, const toml::node& node, const toml::array& array)
    {
        const int capacity = array_capacity(key);
        if (capacity == 0) {
            refuse(node, key, is_group(key) || find_setting(key) != nullptr
                                  ? "must not be an array"
                                  : "unknown setting");
        }
        if (array.empty()) {
            refuse(node, key, "an empty list: give 1 to " + std::to_string(capacity) +
                                  " tables or leave " + key + " out");
        }
        if (array.size() > static_cast<std::size_t>(capacity)) {
            refuse(node, key, "at most " + std::to_string(capacity) + " tables");
        }
        for (std::size_t k = 0; k < array.size(); ++k) {
            const std::string element = key + "." + std::to_string(k + 1);
            const toml::table* table = array.get(k)->as_table();
            if (table == nullptr) {
                refuse(*array.get(k), element, "must be a table");
            }
            choose_intervention_of(element, *table);
            for (const auto& [name, value] : *table) {
                add(element + "." + std::string(name.str()), value);
            }
        }
    }

    void add_value(const std::string& key, const toml::node& node)
    {
        const SettingRow* row = find_setting(key);
        if (row == nullptr) {
            refuse(node, key, is_group(key) || array_capacity(key) > 0 ? "must be a table"
                                                                       : "unknown setting");
        }
        std::string text;
        if (const auto* typed = node.as_string()) {
            text = typed->get();
        } else if (const auto* whole = node.as_integer()) {
            text = std::to_string(whole->get());
        } else if (const auto* real = node.as_floating_point()) {
            text = shortest_text(real->get());
        } else if (const auto* date = node.as_date(); date != nullptr && takes_a_date(*row)) {
            text = date_text(date->get());
        } else {
            refuse(node, key, takes_a_date(*row) ? "must be a number, a date or a text"
                                                 : "must be a number or a text");
        }
        if (row->intervention != MODE_NONE) {
            set_intervention(scenario_, row->intervention, origin(node, key));
        }
        scenario_.care = scenario_.care || row->care;
        scenario_.texts[key] = ScenarioText{text, origin(node, key)};
    }

    Scenario& scenario_;
    std::string source_;
};

std::string text_of(const ScenarioReader& reader, const toml::node& node, const std::string& key)
{
    const auto* text = node.as_string();
    if (text == nullptr) {
        reader.refuse(node, key, "must be a text in quotes");
    }
    return text->get();
}

void check_format(const ScenarioReader& reader, const toml::node& node)
{
    const auto* format = node.as_integer();
    if (format == nullptr || format->get() < 1) {
        reader.refuse(node, "format", "must be a whole number from 1");
    }
    if (format->get() > SCENARIO_FORMAT) {
        reader.refuse(node, "format",
                      std::to_string(format->get()) +
                          " is a newer scenario format than this program reads (format " +
                          std::to_string(SCENARIO_FORMAT) + ")");
    }
}

}  // namespace

namespace {

toml::table parse_document(const std::string& text, const std::string& source)
{
    if (text.size() > MAX_SCENARIO_BYTES) {
        throw ScenarioError(source + ": a scenario file is at most " +
                            std::to_string(MAX_SCENARIO_BYTES) + " bytes");
    }
    try {
        return toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        std::ostringstream message;
        message << source;
        if (error.source().begin.line > 0) {
            message << ":" << error.source().begin.line << ":" << error.source().begin.column;
        }
        message << ": " << error.description();
        throw ScenarioError(message.str());
    }
}

// One scenario's keys in a table (the document, or a [[scenario]] of a set).
Scenario scenario_of_table(const toml::table& table, const std::string& source)
{
    Scenario scenario;
    ScenarioReader reader(scenario, source);
    for (const auto& [name, node] : table) {
        const std::string key(name.str());
        if (key == "format") {
            // A set's scenarios may each say their format too.
            check_format(reader, node);
            continue;
        }
        if (key == "name") {
            scenario.name = text_of(reader, node, key);
        } else if (key == "description") {
            scenario.description = text_of(reader, node, key);
        } else {
            reader.add(key, node);
        }
    }
    return scenario;
}

// The format first: a newer file is refused for that, not for a key this
// program does not know.
void check_document_format(const toml::table& document, const std::string& source)
{
    Scenario unused;
    if (const toml::node* format = document.get("format")) {
        check_format(ScenarioReader(unused, source), *format);
    }
}

}  // namespace

Scenario read_scenario(const std::string& text, const std::string& source)
{
    const toml::table document = parse_document(text, source);
    check_document_format(document, source);
    return scenario_of_table(document, source);
}

std::vector<Scenario> read_scenario_set(const std::string& text, const std::string& source)
{
    const toml::table document = parse_document(text, source);
    check_document_format(document, source);
    const toml::node* set = document.get("scenario");
    if (set == nullptr) {
        return {scenario_of_table(document, source)};
    }
    Scenario unused;
    const ScenarioReader reader(unused, source);
    for (const auto& [name, node] : document) {
        const std::string key(name.str());
        if (key != "format" && key != "scenario") {
            reader.refuse(node, key, "a set of scenarios holds only format and [[scenario]] tables");
        }
    }
    const toml::array* tables = set->as_array();
    if (tables == nullptr || tables->empty() || !tables->is_array_of_tables()) {
        reader.refuse(*set, "scenario", "must be one or more [[scenario]] tables");
    }
    std::vector<Scenario> scenarios;
    for (const toml::node& element : *tables) {
        scenarios.push_back(scenario_of_table(*element.as_table(), source));
    }
    return scenarios;
}

namespace {

// The length of the UTF-8 character at text[k], 0 when the bytes there are
// not one (overlong forms, surrogates and values above U+10FFFF included).
std::size_t utf8_length(const std::string& text, std::size_t k)
{
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    const unsigned c = byte(k);
    if (c < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned value = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2, value = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, value = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, value = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    for (std::size_t n = 1; n < length; ++n) {
        if ((byte(k + n) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(k + n) & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value < least || value > 0x10FFFF || surrogate ? 0 : length;
}

// A number as a TOML value that reads back as the same double: the
// shortest text, with a negative zero kept as a float.
std::string toml_number(double value)
{
    if (value == 0 && std::signbit(value)) {
        return "-0.0";
    }
    return shortest_text(value);
}

// A text as a TOML basic string on one line. (A multi-line string would
// lose a line break at its start when read back.) Bytes that are not UTF-8
// become U+FFFD, so that the file stays readable.
std::string toml_text(const std::string& text)
{
    std::string quoted = "\"";
    for (std::size_t k = 0; k < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        const std::size_t length = utf8_length(text, k);
        if (length == 0) {
            quoted += "\xef\xbf\xbd";
            ++k;
            continue;
        }
        if (length > 1) {
            quoted.append(text, k, length);
        } else if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
        k += length;
    }
    return quoted + "\"";
}

// Where a key's value goes in the file: "one_time.2.from" is from in the
// second element of the array of tables one_time; "care.capacity.1.from" in
// the first of care.capacity; "initial.E" is E in the table initial.
struct KeyParts {
    std::string table;  // the table or array of tables; "" for the top
    int element = 0;    // from 1 for an element of an array of tables
    std::string name;
};

KeyParts parts_of(const std::string& key)
{
    std::vector<std::string> segments;
    for (std::string::size_type begin = 0;;) {
        const std::string::size_type dot = key.find('.', begin);
        segments.push_back(key.substr(begin, dot == std::string::npos ? dot : dot - begin));
        if (dot == std::string::npos) {
            break;
        }
        begin = dot + 1;
    }
    KeyParts parts;
    parts.name = segments.back();
    segments.pop_back();
    if (!segments.empty() && segments.back().find_first_not_of("0123456789") == std::string::npos) {
        parts.element = std::stoi(segments.back());
        segments.pop_back();
    }
    for (const std::string& segment : segments) {
        parts.table += (parts.table.empty() ? "" : ".") + segment;
    }
    return parts;
}

// A row's value as the file holds it: a date as a TOML local date, a
// number as a TOML number.
std::string toml_value(const SettingRow& row, double value)
{
    return row.kind == SettingKind::date ? iso_date(static_cast<long long>(value)) : toml_number(value);
}

// A scenario that could not be read back is not written.
void check_written_size(const std::string& text)
{
    if (text.size() > MAX_SCENARIO_BYTES) {
        throw ScenarioError("the scenario would take " + std::to_string(text.size()) +
                            " bytes, more than the " + std::to_string(MAX_SCENARIO_BYTES) +
                            " a scenario file may have: shorten its name or description");
    }
}

}  // namespace

std::string write_scenario(const ScenarioSettings& settings, InterventionMode mode,
                           const std::string& name, const std::string& description)
{
    std::string text = "format = " + std::to_string(SCENARIO_FORMAT) + "\n";
    if (!name.empty()) {
        text += "name = " + toml_text(name) + "\n";
    }
    if (!description.empty()) {
        text += "description = " + toml_text(description) + "\n";
    }
    // The values to write, by table and element; an element of an array of
    // tables that holds nothing is written empty when a later one holds
    // something, so that the elements keep their places.
    std::string table;
    int element = 0;
    std::string pending;  // headers of empty elements, written once a value follows
    for (const SettingRow& row : setting_rows()) {
        if ((row.intervention != MODE_NONE && row.intervention != mode) ||
            (row.care && !settings.care.enabled)) {
            continue;
        }
        const KeyParts parts = parts_of(row.key);
        const double value = row.stored(settings);
        if (parts.table != table || parts.element != element) {
            if (parts.table != table) {
                pending.clear();
            }
            table = parts.table;
            element = parts.element;
            const std::string header = element > 0   ? "\n[[" + table + "]]\n"
                                       : table.empty() ? ""
                                                       : "\n[" + table + "]\n";
            // The care table is written even when all it holds is defaults.
            const bool always = element == 0 && !table.empty();
            pending += always ? "" : header;
            if (always) {
                text += header;
            }
        }
        if (row.optional && (std::isnan(value) || value == row.stored(DEFAULT_SCENARIO_SETTINGS))) {
            continue;
        }
        text += pending;
        pending.clear();
        text += parts.name + " = " + toml_value(row, value) + "\n";
    }
    check_written_size(text);
    return text;
}

std::string write_scenario_set(const std::vector<SavedScenario>& scenarios)
{
    std::string text = "format = " + std::to_string(SCENARIO_FORMAT) + "\n";
    for (const SavedScenario& saved : scenarios) {
        const std::string single =
            write_scenario(saved.settings, saved.mode, saved.name, saved.description);
        text += "\n[[scenario]]\n";
        // The single file's lines after its format, its tables inside this
        // scenario's: [initial] becomes [scenario.initial].
        std::string::size_type begin = single.find('\n') + 1;
        while (begin < single.size()) {
            const std::string::size_type end = single.find('\n', begin);
            std::string line = single.substr(begin, end - begin);
            begin = end + 1;
            if (line.empty()) {
                continue;
            }
            if (line.rfind("[[", 0) == 0) {
                line = "[[scenario." + line.substr(2);
            } else if (line[0] == '[') {
                line = "[scenario." + line.substr(1);
            }
            text += line + "\n";
        }
    }
    check_written_size(text);
    return text;
}
