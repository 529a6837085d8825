// A band's members advanced through a block of lines, a few lane groups at
// a time: the intervention decided for each member's step, its summary and
// care figures kept, and its values written into the block as order keys.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/reproduction.h"
#include "engine/seir_model.h"
#include "studies/band_run_state.h"

// A group's members at a line: their intervention decided for the
// step, their summaries, and their values' keys into the block (with
// the part's ranges of them).
void BandRun::State::take_group(Part& part, int b, std::size_t gi, bool stepping)
{
    LaneGroup& g = lanes[gi];
    GroupTrack& track = tracks[gi];
    const int line = lines_done + b;
    const double t = times[static_cast<std::size_t>(line)];
    const std::size_t first = gi * LANES;
    const int count = static_cast<int>(std::min<std::size_t>(LANES, members - first));
    // Without an intervention every step has the base rate already.
    if (stepping && mode != MODE_NONE) {
        for (int lane = 0; lane < count; ++lane) {
            track.on_flag[lane] = decide_for(data[first + static_cast<std::size_t>(lane)].rules,
                                             track.base_rate[lane], mode, t, g.I[lane],
                                             track.on_flag[lane], g.beta[lane]);
        }
    }
    // A run's summary: a line's I above the peak so far (never a NaN)
    // is the new peak; the flag of every line but the final one counts;
    // a value out of range anywhere makes the run not finite.
    for (int lane = 0; lane < count; ++lane) {
        if (g.I[lane] > track.peak_infectious[lane]) {
            track.peak_infectious[lane] = g.I[lane];
            track.peak_day[lane] = t;
        }
        track.steps_reduced[lane] += stepping && track.on_flag[lane] != ON_FLAG_NONE ? 1 : 0;
        const bool finite = std::isfinite(g.S[lane]) && std::isfinite(g.E[lane]) &&
                            std::isfinite(g.I[lane]) && std::isfinite(g.R[lane]);
        track.finite[lane] = track.finite[lane] && finite;
        part.not_finite[b] += finite ? 0 : 1;
    }
    const double* const rows[MAX_EQUATIONS] = {g.S, g.E, g.I, g.R};
    for (std::size_t q = 0; q < quantity_count(); ++q) {
        OrderKey* keys = keys_at(b, q) + first;
        KeyRange& range = part.ranges[static_cast<std::size_t>(b) * quantity_count() + q];
        const int kind = quantities[q];
        if (kind < MAX_EQUATIONS && !kept.empty()) {
            // A compartment of a few members: their keys alone (their
            // order is kept, no range is wanted).
            for (int lane = 0; lane < count; ++lane) {
                keys[lane] = order_key(rows[kind][lane]);
            }
            continue;
        }
        for (int lane = 0; lane < count; ++lane) {
            double value;
            if (kind < MAX_EQUATIONS) {
                value = rows[kind][lane];
            } else if (kind == QUANTITY_RT) {
                value = reproduction_number_of(data[first + static_cast<std::size_t>(lane)],
                                               track.on_flag[lane], g.S[lane], line);
            } else {
                value = in_persons(kind == QUANTITY_WARD ? g.H[lane] : g.C[lane], planner);
            }
            keys[lane] = order_key(value);
            range.add(keys[lane]);
        }
    }
    if (care) {
        for (int lane = 0; lane < count; ++lane) {
            take_care(part, b, first + static_cast<std::size_t>(lane), g, lane, line);
        }
    }
}

// R(t) of a member at a line, noting the first whole day it is below one.
double BandRun::State::reproduction_number_of(Member& member, int on_flag, double S, int line) const
{
    double reduction = 0.0;
    const InterventionRules& r = member.rules;
    if (on_flag >= 1 && on_flag <= ONE_TIME_WINDOW_COUNT) {
        reduction = r.one_time_windows[on_flag - 1].reduction;
    } else if (on_flag == ON_FLAG_INTERMITTENT) {
        reduction = r.intermittent_reduction;
    }
    const double value = ((member.r0 * (1.0 - reduction)) * S) / MODEL_POPULATION;
    if (line % per_day == 0 && std::isnan(member.rt_below_one) && value < 1.0) {
        member.rt_below_one = static_cast<double>(line / per_day);
    }
    return value;
}

// The peaks and days over capacity of a member, as capacity_figures
// finds them for a run; and whether it is over at this line.
void BandRun::State::take_care(Part& part, int b, std::size_t m, const LaneGroup& g, int lane, int line)
{
    const double t = times[static_cast<std::size_t>(line)];
    for (int k = 0; k < 2; ++k) {
        CapacityFigures& f = member_care[m].figures[k];
        const double value = in_persons(k == 0 ? g.H[lane] : g.C[lane], planner);
        if (line == 0 || value > f.peak) {
            f.peak = value;
            f.peak_day = static_cast<double>(line) * time_step;
        }
        const double beds = beds_on_day(member_care[m].capacity, k == 1, std::floor(t));
        if (std::isnan(beds)) {
            continue;
        }
        ++part.with_beds[b][k];
        part.over[b][k] += value > beds ? 1 : 0;
        if (line % per_day != 0) {
            continue;
        }
        f.has_capacity = true;
        if (std::isnan(f.days_over)) {
            f.days_over = 0.0;
            f.excess_bed_days = 0.0;
        }
        if (value > beds) {
            f.days_over += 1.0;
            f.excess_bed_days += value - beds;
        }
    }
}

// Phase 1: a part's members through count lines of the block, a few
// groups at a time so that they stay in the cache between their taking
// and their step.
void BandRun::State::advance_part(Part& part, int count)
{
    constexpr std::size_t CHUNK = 64;
    for (KeyRange& range : part.ranges) {
        range = KeyRange{};
    }
    std::fill(std::begin(part.not_finite), std::end(part.not_finite), 0ULL);
    std::memset(part.over, 0, sizeof part.over);
    std::memset(part.with_beds, 0, sizeof part.with_beds);
    for (int b = 0; b < count; ++b) {
        const bool stepping = lines_done + b < step_count;
        for (std::size_t gi = part.first_group; gi < part.last_group; gi += CHUNK) {
            const std::size_t end = std::min(gi + CHUNK, part.last_group);
            for (std::size_t g = gi; g < end; ++g) {
                take_group(part, b, g, stepping);
            }
            if (stepping) {
                advance_lane_groups(&lanes[gi], end - gi, time_step, care);
            }
        }
    }
}
