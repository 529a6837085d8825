// A block of lines ranked: the parts' values counted into buckets by the
// threads, the buckets that hold the wanted ranks gathered and finished
// (or, for a few members, each quantity's order kept from line to line),
// and the figures written into the band's lines.
#include <algorithm>

#include "studies/band_run_state.h"

// Phase 2: a part's counts for the selections that need them.
void BandRun::State::count_part(Part& part, int count)
{
    std::fill(part.counts.begin(), part.counts.end(), 0u);
    const std::size_t first = part.first_group * LANES;
    const std::size_t last = std::min(part.last_group * LANES, members);
    for (int b = 0; b < count; ++b) {
        for (std::size_t q = 0; q < quantity_count(); ++q) {
            const std::size_t s = static_cast<std::size_t>(b) * quantity_count() + q;
            if (!alike[s]) {
                selections[s].count(keys_at(b, q) + first, last - first,
                                    &part.counts[s * RANK_BUCKETS]);
            }
        }
    }
}

// Phase 3: a part's keys in the buckets of the ranks.
void BandRun::State::gather_part(Part& part, int count)
{
    const std::size_t first = part.first_group * LANES;
    const std::size_t last = std::min(part.last_group * LANES, members);
    for (int b = 0; b < count; ++b) {
        for (std::size_t q = 0; q < quantity_count(); ++q) {
            const std::size_t s = static_cast<std::size_t>(b) * quantity_count() + q;
            part.gathered[s].clear();
            if (!alike[s]) {
                selections[s].gather(keys_at(b, q) + first, last - first, part.gathered[s]);
            }
        }
    }
}

// Phase 4: one line and quantity's figures from what the parts found.
void BandRun::State::figures_of(int b, std::size_t q)
{
    const std::size_t s = static_cast<std::size_t>(b) * quantity_count() + q;
    std::vector<OrderKey> gathered;
    for (Part& part : parts) {
        gathered.insert(gathered.end(), part.gathered[s].begin(), part.gathered[s].end());
    }
    put_figures(b, q, selections[s].finish(gathered));
}

// A line and quantity's figures from the keys at the ranks.
void BandRun::State::put_figures(int b, std::size_t q, const std::vector<OrderKey>& keys)
{
    BandLine& line = lines[static_cast<std::size_t>(lines_done + b)];
    BandFigures& figures = figures_at(line, quantities[q]);
    for (int k = 0; k < BAND_FIGURES; ++k) {
        figures[static_cast<std::size_t>(k)] =
            quantile_from_ranks(members, ranks, keys, BAND_PROBABILITIES[k]);
    }
}

void BandRun::State::take_block(int count)
{
    const std::size_t selections_count = static_cast<std::size_t>(count) * quantity_count();
    on_parts([&](Part& part) { advance_part(part, count); });
    if (!kept.empty()) {
        // A few members: each quantity's order kept from line to line.
        pool->run(static_cast<int>(quantity_count()), [&](int task) {
            const std::size_t q = static_cast<std::size_t>(task);
            for (int b = 0; b < count; ++b) {
                put_figures(b, q, kept[q].ranks_of(keys_at(b, q), ranks));
            }
        });
        take_line_counts(count);
        return;
    }
    // The ranges of all members, and the selections they allow.
    for (std::size_t s = 0; s < selections_count; ++s) {
        KeyRange range;
        for (const Part& part : parts) {
            range.merge(part.ranges[s]);
        }
        alike[s] = selections[s].set_range(range);
    }
    on_parts([&](Part& part) { count_part(part, count); });
    // The parts' counts added up, selection by selection.
    pool->run(static_cast<int>(selections_count), [&](int task) {
        const std::size_t s = static_cast<std::size_t>(task);
        if (alike[s]) {
            return;
        }
        std::uint32_t* const sum = &parts.front().counts[s * RANK_BUCKETS];
        for (std::size_t p = 1; p < parts.size(); ++p) {
            const std::uint32_t* const counts = &parts[p].counts[s * RANK_BUCKETS];
            for (int k = 0; k < RANK_BUCKETS; ++k) {
                sum[k] += counts[k];
            }
        }
        selections[s].set_counts(sum);
    });
    on_parts([&](Part& part) { gather_part(part, count); });
    pool->run(static_cast<int>(selections_count), [&](int s) {
        figures_of(s / static_cast<int>(quantity_count()), static_cast<std::size_t>(s) % quantity_count());
    });
    take_line_counts(count);
}

// The lines' t, and the members not finite or over capacity there.
void BandRun::State::take_line_counts(int count)
{
    for (int b = 0; b < count; ++b) {
        BandLine& line = lines[static_cast<std::size_t>(lines_done + b)];
        line.t = times[static_cast<std::size_t>(lines_done + b)];
        line.not_finite = 0;
        unsigned long long over[2] = {0, 0}, with_beds[2] = {0, 0};
        for (const Part& part : parts) {
            line.not_finite += part.not_finite[b];
            for (int k = 0; k < 2; ++k) {
                over[k] += part.over[b][k];
                with_beds[k] += part.with_beds[b][k];
            }
        }
        line.ward_over_share = with_beds[0] > 0 ? static_cast<double>(over[0]) / static_cast<double>(members) : NAN;
        line.icu_over_share = with_beds[1] > 0 ? static_cast<double>(over[1]) / static_cast<double>(members) : NAN;
    }
}
