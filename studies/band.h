// Uncertainty bands: one scenario with ranges for some of its settings,
// run as a deterministic set of members (a grid with both ends of every
// range, or the first points of a Sobol sequence mapped onto the ranges),
// each member typed into the dialogs like any run. For every data line and
// compartment the band holds min, P5, P25, median, P75, P95 and max over
// the members, equally weighted; the same figures of the summary; and the
// central run (every range at its middle) in full.
//
// The members advance side by side, a few lines at a time, and each line's
// figures are taken before the next lines are computed, so memory grows
// with the number of members and not with members x lines. The figures do
// not depend on the number of threads.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/band_chart.h"
#include "studies/comparison.h"

// The most members one band may have.
constexpr unsigned long long MAX_BAND_MEMBERS = 1000000ULL;

// The probabilities of the seven figures, and their names in tables.
extern const double BAND_PROBABILITIES[BAND_FIGURES];
extern const char* const BAND_FIGURE_NAMES[BAND_FIGURES];

struct BandRange {
    std::string key;
    double low;
    double high;
    std::string origin;  // "--range r0=2:3", for messages
};

enum class BandDesign { grid, sobol };

struct BandRequest {
    Scenario base;
    // R(t) too, as a fifth quantity of every line (and the first day it is
    // below one in the summary).
    bool with_rt = false;
    std::vector<BandRange> ranges;  // the first varies slowest in a grid
    BandDesign design = BandDesign::grid;
    unsigned long long count = 0;  // points per range (grid) or members (Sobol)
    int threads = 1;
    // Asked now and then while the members are made and advanced; when it
    // returns true the work stops where it is (the band is not finished).
    bool (*stop_requested)() = nullptr;
};

// Why a study cannot vary a setting ("" when it can): a key that names no
// setting, a setting of the chart's axes, or the span (which would give the
// runs different lines).
std::string varied_key_refusal(const std::string& key);

// Reads "KEY=LOW:HIGH" and adds the range to the request: the key must name
// a setting of the run (not the chart's axes, and not the span, which would
// give the members different lines), given once, with LOW <= HIGH both
// finite. A range of an intervention's setting gives the base scenario that
// intervention. Throws ScenarioError naming origin.
void add_band_range(BandRequest& request, const std::string& text, const std::string& origin);

// The number of members; throws ScenarioError when there is no range, K < 2,
// N < 1, or the count is above MAX_BAND_MEMBERS.
unsigned long long band_member_count(const BandRequest& request);

// The values of member m, one per range: in a grid the first range varies
// slowest; in Sobol's design point m + 1 of Boost.Random's sequence (which
// leaves out the point at the origin), coordinate u mapped to LOW + (HIGH -
// LOW) u. Both designs give the ends exactly.
std::vector<double> band_member_values(const BandRequest& request, unsigned long long m);

struct BandLine {
    double t;
    BandFigures compartments[MAX_EQUATIONS];
    BandFigures rt{};    // with_rt only
    BandFigures ward{};  // beds occupied (persons), with care only
    BandFigures icu{};
    // With care: the share of the members whose occupancy is above their
    // beds at this line (NaN where none has beds).
    double ward_over_share = NAN;
    double icu_over_share = NAN;
    // Members with a value at this line that is not a number or infinite.
    unsigned long long not_finite = 0;
};

struct Band {
    BandRequest request;
    unsigned long long members = 0;
    double time_step = 0.0;
    std::vector<BandLine> lines;
    // peak_infectious, peak_day, attack_rate, days_under_reduction; with
    // R(t) rt_below_one_day; with care the ward's and the ICU's peaks, days
    // over capacity and excess bed-days.
    std::vector<std::pair<std::string, BandFigures>> summary;
    ComparedRun central;
    // Members whose run left the range of numbers at some line.
    unsigned long long members_not_finite = 0;
};

// A band computed in steps, so that a page can draw between them. The
// constructor types every member into the dialogs (throws ScenarioError
// when one is refused or the request is) and leaves SimulationSettings as
// it found them.
class BandRun {
public:
    explicit BandRun(const BandRequest& request);
    ~BandRun();
    BandRun(const BandRun&) = delete;
    BandRun& operator=(const BandRun&) = delete;

    int line_count() const;
    int lines_done() const;
    // Computes up to max_lines more lines (at least one); true when every
    // line is done.
    bool advance(int max_lines);
    // The request's stop_requested said so while the members were made or
    // advanced: the band cannot be finished.
    bool stopped() const;
    // The band, once every line is done.
    Band band() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole band at once.
Band run_band(const BandRequest& request);

// The ranges as the caption says them: "r0 2 to 3, latent 4 to 6".
std::string band_ranges_text(const BandRequest& request);

// What a band can show: compartment_of's letters, and with care "ward",
// "icu" (beds occupied) and "over" (the chance over capacity); -1 for
// anything else.
int band_quantity_of(const std::string& letter);

// One row per line: index, t (and its date with a start date), the seven
// figures of S, E, I and R, how many members are not finite at that line,
// with R(t) its seven figures, and with care the seven figures of the ward's
// and the ICU's beds occupied and the shares of the members over their beds.
std::string band_csv(const Band& band);
// The request, the summary figures, and the chosen quantity's figures line
// by line, as one JSON object; for the chance over capacity, the two shares
// at every line. Without lines: all but the lines (a page's summary of the
// band, quick to write).
std::string band_json(const Band& band, int compartment, bool with_lines = true);
// The summary figures for people.
std::string band_table(const Band& band);

BandPicture band_picture(const Band& band, int compartment);
