/*
 * Turns a RunSummary into text in three forms: a fixed-width table, one JSON object, and the
 * ordered name and value list the JSON is built from. summary_figures fixes the order, and
 * figure_text renders each value for JSON or CSV.
 */
#include "engine/run_summary_text.h"

#include <cmath>
#include <cstdio>

#include "engine/number_text.h"

SummaryFigures summary_figures(const RunSummary& summary, InterventionMode mode)
{
    SummaryFigures figures = {
        {"peak_infectious", summary.peak_infectious},
        {"peak_day", summary.peak_day},
        {"peak_exposed", summary.peak_exposed},
        {"final_S", summary.final_state.S},
        {"final_E", summary.final_state.E},
        {"final_I", summary.final_state.I},
        {"final_R", summary.final_state.R},
        {"attack_rate", attack_rate(summary)},
        {"days_under_reduction", days_under_reduction(summary)},
    };
    // Only the intermittent intervention switches on and off, so only its figures carry a
    // "switches" entry.
    if (mode == MODE_INTERMITTENT) {
        figures.emplace_back("switches", summary.switches);
    }
    return figures;
}

std::string figure_text(double value, bool json)
{
    // JSON has no literal for infinity or NaN, so a non-finite figure becomes null there and an
    // empty field in a CSV.
    if (!std::isfinite(value)) {
        return json ? "null" : "";
    }
    return shortest_text(value);
}

std::string summary_table(const RunSummary& summary, InterventionMode mode)
{
    char text[1024];
    const SeirState& f = summary.final_state;
    int length = std::snprintf(
        text, sizeof text,
        "peak I                %10.2f per 100K, first on day %.2f\n"
        "peak E                %10.2f per 100K\n"
        "final S, E, I, R      %10.2f %10.2f %10.2f %10.2f\n"
        "attack rate           %10.6f\n"
        "days under reduction  %10.2f\n",
        summary.peak_infectious, summary.peak_day, summary.peak_exposed, f.S, f.E, f.I, f.R,
        attack_rate(summary), days_under_reduction(summary));
    // The switches line is added only when the first snprintf neither failed nor was cut short; a
    // length of 1024 or more would put text + length past the buffer.
    if (mode == MODE_INTERMITTENT && length > 0 && length < static_cast<int>(sizeof text)) {
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                "switches              %10d\n", summary.switches);
    }
    std::string table = text;
    // The figures are still printed, with the warning after them.
    if (!summary.finite) {
        table += "not finite: the run left the range of numbers (an overflow to infinity or an\n"
                 "undefined value), so these figures do not describe an outbreak\n";
    }
    return table;
}

std::string summary_json(const RunSummary& summary, InterventionMode mode)
{
    return summary_json(summary, mode, {});
}

std::string summary_json(const RunSummary& summary, InterventionMode mode,
                         const std::vector<std::pair<std::string, std::string>>& more)
{
    std::string json = "{";
    bool first = true;
    for (const auto& [name, value] : summary_figures(summary, mode)) {
        // Every figure but the first takes a leading comma, giving {"peak_infectious": ...,
        // "peak_day": ...}.
        json += (first ? "\"" : ", \"") + name + "\": " + figure_text(value, true);
        first = false;
    }
    for (const auto& [name, value] : more) {
        // Each extra value is pasted in as it stands, so it must already be JSON text, with quotes
        // of its own if it is a string.
        json += ", \"" + name + "\": " + value;
    }
    return json + ", \"finite\": " + (summary.finite ? "true" : "false") + "}\n";
}
