/*
 * Checks and stores the ranges a band varies, counts the band's members and gives each member's
 * values. add_band_range splits one KEY=LOW:HIGH text and refuses bad keys, repeated keys and bad
 * ends; when the key belongs to an intervention, it also switches the request's base into that
 * mode. band_member_count then checks the count against the chosen design and the member limit.
 * band_member_values maps a member index from 0 up to that count to one value per range, taken
 * either from a Sobol sequence or from a full grid.
 */
#include "studies/band.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <cstddef>  // emscripten's libc++ needs it before Boost's headers
#include <boost/random/sobol.hpp>

#include "dialogs/outcome_dialogs.h"
#include "engine/number_text.h"
#include "scenario/settings_table.h"

// Paired by index with BAND_FIGURE_NAMES, so 0.5 is the median and 0.0 and 1.0 are the minimum and
// maximum.
const double BAND_PROBABILITIES[BAND_FIGURES] = {0.0, 0.05, 0.25, 0.5, 0.75, 0.95, 1.0};
const char* const BAND_FIGURE_NAMES[BAND_FIGURES] = {"min", "p5",  "p25", "median",
                                                     "p75", "p95", "max"};

// Returns an empty string when the key may be varied, and otherwise the reason it may not. The
// unknown-key test comes first, so row is never dereferenced when it is null.
std::string varied_key_refusal(const std::string& key)
{
    const SettingRow* row = find_setting(key);
    if (row == nullptr) {
        return "no setting has the key \"" + key + "\"";
    }
    if (row->chart_only) {
        return "\"" + key + "\" only changes the chart, not the run; it cannot be varied";
    }
    if (key == "t_max") {
        return "the span cannot be varied (every run must have the same lines)";
    }
    if (row->dialog == &planner_dialog) {
        return "\"" + key + "\" only changes the units of the answers, not the run; it cannot be varied";
    }
    return "";
}

void add_band_range(BandRequest& request, const std::string& text, const std::string& origin)
{
    const std::size_t equals = text.find('=');
    // The colon is searched for from the equals sign on. For "beta=0.1:0.3", equals is 4 and colon
    // is 8, which gives the key "beta" and the ends "0.1" and "0.3".
    const std::size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
    // Exactly one colon may follow the equals sign, so a text such as "k=1:2:3" is refused.
    if (equals == std::string::npos || colon == std::string::npos ||
        text.find(':', colon + 1) != std::string::npos) {
        throw ScenarioError(origin + ": expected KEY=LOW:HIGH");
    }
    BandRange range;
    range.key = text.substr(0, equals);
    range.origin = origin;
    const std::string refusal = varied_key_refusal(range.key);
    if (!refusal.empty()) {
        throw ScenarioError(origin + ": " + refusal);
    }
    // This cannot be null here, because an empty refusal means find_setting found the key.
    const SettingRow* row = find_setting(range.key);
    for (const BandRange& given : request.ranges) {
        if (given.key == range.key) {
            throw ScenarioError(origin + ": \"" + range.key + "\" has a range already");
        }
    }
    const std::string ends[2] = {text.substr(equals + 1, colon - equals - 1),
                                 text.substr(colon + 1)};
    double values[2];
    for (int k = 0; k < 2; ++k) {
        if (!read_finite(ends[k], values[k])) {
            throw ScenarioError(origin + ": \"" + ends[k] + "\" is not a finite number");
        }
    }
    range.low = values[0];
    range.high = values[1];
    // A low end equal to the high end is allowed, and every member then gets that one value. The
    // negated comparison would also reject NaN.
    if (!(range.low <= range.high)) {
        throw ScenarioError(origin + ": the low end is above the high end");
    }
    // Two finite ends can still have a difference that overflows, for example -1e308 to 1e308, and
    // the spacing computed later would then be infinite.
    if (!std::isfinite(range.high - range.low)) {
        throw ScenarioError(origin + ": the range is too wide to divide");
    }
    if (row->intervention != MODE_NONE) {
        set_intervention(request.base, row->intervention, origin);
    }
    request.ranges.push_back(range);
}

unsigned long long band_member_count(const BandRequest& request)
{
    if (request.ranges.empty()) {
        throw ScenarioError("a band needs at least one --range");
    }
    const std::string limit = std::to_string(MAX_BAND_MEMBERS);
    // With Sobol's design the count is the number of samples itself, whatever the number of
    // ranges.
    if (request.design == BandDesign::sobol) {
        if (request.count < 1 || request.count > MAX_BAND_MEMBERS) {
            throw ScenarioError("--samples must be from 1 to " + limit + ", not " +
                                std::to_string(request.count));
        }
        // Each range takes one dimension of Boost's Sobol generator, which has a fixed maximum
        // number of dimensions.
        if (request.ranges.size() > BOOST_RANDOM_SOBOL_MAX_DIMENSION) {
            throw ScenarioError("Sobol's design takes at most 3667 ranges");
        }
        return request.count;
    }
    if (request.count < 2) {
        throw ScenarioError("--points must be at least 2 (both ends of every range), not " +
                            std::to_string(request.count));
    }
    unsigned long long members = 1;
    for (std::size_t j = 0; j < request.ranges.size(); ++j) {
        // The check is made before multiplying, so members never exceeds MAX_BAND_MEMBERS and
        // never overflows. For example, 5 points on 3 ranges gives 125 members.
        if (request.count > MAX_BAND_MEMBERS / members) {
            throw ScenarioError("a grid of " + std::to_string(request.count) + " points on " +
                                std::to_string(request.ranges.size()) +
                                " ranges has more than " + limit +
                                " members; give fewer points or use --samples");
        }
        members *= request.count;
    }
    return members;
}

std::vector<double> band_member_values(const BandRequest& request, unsigned long long m)
{
    const std::size_t d = request.ranges.size();
    std::vector<double> values(d);
    if (request.design == BandDesign::sobol) {
        // A fresh sequence is made on each call. Skipping m points of d draws each makes the call
        // return member m's point without any state between calls.
        boost::random::sobol sequence(d);
        sequence.discard(static_cast<boost::uintmax_t>(m) * d);
        for (std::size_t j = 0; j < d; ++j) {
            const BandRange& range = request.ranges[j];
            // The draws are 64-bit integers, so scaling by 2^-64 gives a value in [0, 1). A draw
            // near 2^64 can round up to exactly 1.0 when converted to double, and the next line
            // maps that case to the high end.
            const double u = static_cast<double>(sequence()) * 0x1p-64;
            values[j] = u >= 1.0 ? range.high : range.low + (range.high - range.low) * u;
        }
        return values;
    }
    const unsigned long long k = request.count;
    // The member index is read as a number in base count, with the last range varying fastest.
    // With 3 points and 2 ranges, member 5 gives index 2 (the high end) for the second range and
    // index 1 (the midpoint) for the first range.
    for (std::size_t j = d; j-- > 0;) {
        const BandRange& range = request.ranges[j];
        const unsigned long long index = m % k;
        m /= k;
        // The last point takes the high end exactly, rather than a value computed from low plus
        // the spacing, which could round away from it.
        values[j] = index + 1 == k ? range.high
                                   : range.low + (range.high - range.low) *
                                                     (static_cast<double>(index) /
                                                      static_cast<double>(k - 1));
    }
    return values;
}

// Gives "key low to high" for each range, joined by ", ", in the order the ranges were added.
std::string band_ranges_text(const BandRequest& request)
{
    std::string text;
    for (const BandRange& range : request.ranges) {
        text += (text.empty() ? "" : ", ") + range.key + " " + shortest_text(range.low) + " to " +
                shortest_text(range.high);
    }
    return text;
}

