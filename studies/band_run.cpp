// A band computed a block of lines at a time. Every member is typed into
// the dialogs like any run; its rates, rules and state then go into lanes,
// four members side by side, advanced by the vector kernel with the bits
// of their scalar runs. Each block's values are ranked without sorting, in
// passes split between the threads by members, so that two threads share
// every part of the work.
#include "studies/band.h"

#include <algorithm>
#include <cmath>

#include "engine/run_summary.h"
#include "studies/band_run_state.h"

namespace {

// Summary figures of every band, and those with R(t) or care.
const char* const SUMMARY_NAMES[] = {"peak_infectious", "peak_day", "attack_rate",
                                     "days_under_reduction", "rt_below_one_day", "ward_peak",
                                     "icu_peak", "ward_days_over", "icu_days_over",
                                     "ward_excess_bed_days", "icu_excess_bed_days"};
constexpr int RT_SUMMARY = 4, CARE_SUMMARY = 5;

}  // namespace

// The summary figures' quantiles over the members, ranked as the
// lines' are.
void BandRun::State::take_summary()
{
    // Each member's summary as its run would have it, one at a time.
    const auto run_summary_of = [&](std::size_t m) {
        const GroupTrack& track = tracks[m / LANES];
        const LaneGroup& g = lanes[m / LANES];
        const std::size_t lane = m % LANES;
        RunSummary run = start_run_summary(time_step);
        run.initial_s = track.initial_s[lane];
        run.peak_infectious = track.peak_infectious[lane];
        run.peak_day = track.peak_day[lane];
        run.final_state = SeirState{g.S[lane], g.E[lane], g.I[lane], g.R[lane]};
        run.steps_reduced = track.steps_reduced[lane];
        run.finite = track.finite[lane];
        return run;
    };
    for (std::size_t m = 0; m < members; ++m) {
        members_not_finite += tracks[m / LANES].finite[m % LANES] ? 0 : 1;
    }
    std::vector<std::size_t> rank_list = ranks;
    const auto figures_over = [&](auto value_of) {
        std::vector<OrderKey> keys(members);
        for (std::size_t m = 0; m < members; ++m) {
            keys[m] = order_key(value_of(m));
        }
        const std::vector<OrderKey> selected = select_ranks(std::move(keys), rank_list);
        BandFigures figures;
        for (int k = 0; k < BAND_FIGURES; ++k) {
            figures[static_cast<std::size_t>(k)] =
                quantile_from_ranks(members, rank_list, selected, BAND_PROBABILITIES[k]);
        }
        return figures;
    };
    summary.emplace_back(SUMMARY_NAMES[0], figures_over([&](std::size_t m) { return run_summary_of(m).peak_infectious; }));
    summary.emplace_back(SUMMARY_NAMES[1], figures_over([&](std::size_t m) { return run_summary_of(m).peak_day; }));
    summary.emplace_back(SUMMARY_NAMES[2], figures_over([&](std::size_t m) { return attack_rate(run_summary_of(m)); }));
    summary.emplace_back(SUMMARY_NAMES[3], figures_over([&](std::size_t m) { return days_under_reduction(run_summary_of(m)); }));
    if (request.with_rt) {
        summary.emplace_back(SUMMARY_NAMES[RT_SUMMARY], figures_over([&](std::size_t m) { return data[m].rt_below_one; }));
    }
    if (care) {
        for (int k = 0; k < 6; ++k) {
            // ward_peak, icu_peak, ward_days_over, ...: the ward's and
            // the ICU's in turn.
            const int icu = k % 2;
            summary.emplace_back(SUMMARY_NAMES[CARE_SUMMARY + k], figures_over([&](std::size_t m) {
                const CapacityFigures& f = member_care[m].figures[icu];
                return k < 2 ? f.peak : k < 4 ? f.days_over : f.excess_bed_days;
            }));
        }
    }
    // The members are no longer needed; the band is.
    std::vector<Member>().swap(data);
    std::vector<LaneGroup>().swap(lanes);
    std::vector<GroupTrack>().swap(tracks);
    std::vector<MemberCare>().swap(member_care);
    std::vector<OrderKey>().swap(block);
    std::vector<Part>().swap(parts);
}

BandRun::~BandRun() = default;

int BandRun::line_count() const
{
    return state_->line_count;
}

int BandRun::lines_done() const
{
    return state_->lines_done;
}

bool BandRun::advance(int max_lines)
{
    State& s = *state_;
    if (s.stopped) {
        return false;
    }
    int left = std::max(max_lines, 1);
    while (left > 0 && s.lines_done < s.line_count && !s.stop_asked()) {
        const int count = std::min({left, BLOCK_LINES, s.line_count - s.lines_done});
        s.take_block(count);
        s.lines_done += count;
        left -= count;
        if (s.lines_done == s.line_count) {
            s.take_summary();
        }
    }
    return s.lines_done == s.line_count;
}

bool BandRun::stopped() const
{
    return state_->stopped;
}

Band BandRun::band() const
{
    const State& s = *state_;
    Band band;
    band.request = s.request;
    band.members = s.members;
    band.time_step = s.central.settings.time_step;
    band.lines = s.lines;
    band.summary = s.summary;
    band.central = s.central;
    band.members_not_finite = s.members_not_finite;
    return band;
}

Band run_band(const BandRequest& request)
{
    BandRun run(request);
    while (!run.advance(run.line_count()) && !run.stopped()) {
    }
    return run.band();
}
