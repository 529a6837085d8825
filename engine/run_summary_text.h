// The summary figures of a run as a short table, as one JSON object, and as
// the named values of a sweep's CSV rows or a web page's list.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/run_summary.h"

using SummaryFigures = std::vector<std::pair<std::string, double>>;

// In a fixed order; "switches" only for the intermittent intervention.
SummaryFigures summary_figures(const RunSummary& summary, InterventionMode mode);

std::string summary_table(const RunSummary& summary, InterventionMode mode);
std::string summary_json(const RunSummary& summary, InterventionMode mode);
// With more fields (name, JSON value) after the figures, before "finite".
std::string summary_json(const RunSummary& summary, InterventionMode mode,
                         const std::vector<std::pair<std::string, std::string>>& more);

// A figure for a CSV or JSON: the shortest exact text; null for JSON or an
// empty text for CSV when it is not finite.
std::string figure_text(double value, bool json);
