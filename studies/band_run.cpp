// A band computed a block of lines at a time. Every member is typed into
// the dialogs like any run; its rates, rules and state then go into lanes,
// four members side by side, advanced by the vector kernel with the bits
// of their scalar runs. Each block's values are ranked without sorting, in
// passes split between the threads by members, so that two threads share
// every part of the work.
#include "studies/band.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/care_model.h"
#include "engine/intervention_rules.h"
#include "engine/number_text.h"
#include "engine/reproduction.h"
#include "engine/run_summary.h"
#include "engine/seir_model.h"
#include "engine/simulation_run.h"
#include "studies/band_lanes.h"
#include "studies/band_ranks.h"
#include "studies/care_figures.h"
#include "studies/worker_pool.h"

namespace {

// Lines advanced between two takings of the figures: the buffer of values
// holds this many lines of every member.
constexpr int BLOCK_LINES = 8;
// Up to this many members each quantity's order is kept from line to line
// (one pass a line where curves seldom cross); a larger band selects its
// ranks by buckets, whose few passes over the values cost the same however
// many cross.
constexpr std::size_t KEPT_ORDER_MEMBERS = 4096;
// Summary figures of every band, and those with R(t) or care.
const char* const SUMMARY_NAMES[] = {"peak_infectious", "peak_day", "attack_rate",
                                     "days_under_reduction", "rt_below_one_day", "ward_peak",
                                     "icu_peak", "ward_days_over", "icu_days_over",
                                     "ward_excess_bed_days", "icu_excess_bed_days"};
constexpr int RT_SUMMARY = 4, CARE_SUMMARY = 5;

// The base scenario with the ranged settings at the given values.
Scenario member_scenario(const BandRequest& request, const std::vector<double>& values,
                         const std::string& which)
{
    Scenario scenario = request.base;
    for (std::size_t j = 0; j < request.ranges.size(); ++j) {
        scenario.texts[request.ranges[j].key] =
            ScenarioText{shortest_text(values[j]), request.ranges[j].origin + which};
    }
    return scenario;
}

std::vector<double> middles(const BandRequest& request)
{
    std::vector<double> values;
    for (const BandRange& range : request.ranges) {
        values.push_back(range.low + (range.high - range.low) * 0.5);
    }
    return values;
}

// What a member needs besides its lanes and what changes at every line:
// its rules, R_0, and the first day its R(t) is below one.
struct Member {
    InterventionRules rules;
    double r0;
    double rt_below_one;
};

// With care, a member's beds, and of the ward and the ICU the peaks and
// days over capacity as a single run's figures have them.
struct MemberCare {
    CareSettingsRecord capacity;
    CapacityFigures figures[2];
};

// What changes at every line, four members to a group as their lanes are:
// the base rate and latest on_flag of the intervention's decisions, and
// what the summary keeps of them (as add_to_run_summary keeps it).
struct alignas(32) GroupTrack {
    double base_rate[LANES];
    double initial_s[LANES];
    double peak_infectious[LANES];
    double peak_day[LANES];
    int on_flag[LANES];
    int steps_reduced[LANES];
    bool finite[LANES];
};

}  // namespace

struct BandRun::State {
    BandRequest request;
    InterventionMode mode = MODE_NONE;
    std::size_t members = 0;
    int line_count = 0;
    int lines_done = 0;
    int step_count = 0;
    double time_step = 0.25;
    int per_day = 4;  // lines per whole day
    bool care = false;
    std::vector<int> quantities;  // by block position: 0 to 3, QUANTITY_RT, _WARD, _ICU
    std::atomic<bool> stopped{false};
    std::vector<double> times;    // t of every line

    std::vector<LaneGroup> lanes;
    std::vector<GroupTrack> tracks;
    std::vector<Member> data;
    std::vector<MemberCare> member_care;  // with care
    PlannerSettingsRecord planner{};
    std::vector<OrderKey> block;  // keys of the values, [line][quantity][member]

    // A part of the members, by lane groups, and what its passes give.
    struct Part {
        std::size_t first_group = 0, last_group = 0;
        std::vector<KeyRange> ranges;            // per line and quantity of the block
        std::vector<std::uint32_t> counts;       // per line and quantity, RANK_BUCKETS each
        std::vector<std::vector<OrderKey>> gathered;
        unsigned long long not_finite[BLOCK_LINES] = {};
        unsigned long long over[BLOCK_LINES][2] = {};
        unsigned long long with_beds[BLOCK_LINES][2] = {};
    };
    std::vector<Part> parts;
    std::unique_ptr<WorkerPool> pool;
    std::vector<RankSelection> selections;  // per line and quantity of the block
    std::vector<KeptOrder> kept;            // per quantity, for a few members
    std::vector<std::size_t> ranks;

    std::vector<BandLine> lines;
    std::vector<std::pair<std::string, BandFigures>> summary;
    ComparedRun central;
    unsigned long long members_not_finite = 0;

    bool stop_asked()
    {
        if (request.stop_requested != nullptr && request.stop_requested()) {
            stopped = true;
        }
        return stopped;
    }

    std::size_t quantity_count() const { return quantities.size(); }

    OrderKey* keys_at(int line, std::size_t q)
    {
        return &block[(static_cast<std::size_t>(line) * quantity_count() + q) * members];
    }

    // A group's members at a line: their intervention decided for the
    // step, their summaries, and their values' keys into the block (with
    // the part's ranges of them).
    void take_group(Part& part, int b, std::size_t gi, bool stepping)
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
    double reproduction_number_of(Member& member, int on_flag, double S, int line) const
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
    void take_care(Part& part, int b, std::size_t m, const LaneGroup& g, int lane, int line)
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
    void advance_part(Part& part, int count)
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

    // Phase 2: a part's counts for the selections that need them.
    void count_part(Part& part, int count)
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
    void gather_part(Part& part, int count)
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

    std::vector<bool> alike;  // per selection: every value the same

    // Phase 4: one line and quantity's figures from what the parts found.
    void figures_of(int b, std::size_t q)
    {
        const std::size_t s = static_cast<std::size_t>(b) * quantity_count() + q;
        std::vector<OrderKey> gathered;
        for (Part& part : parts) {
            gathered.insert(gathered.end(), part.gathered[s].begin(), part.gathered[s].end());
        }
        put_figures(b, q, selections[s].finish(gathered));
    }

    // A line and quantity's figures from the keys at the ranks.
    void put_figures(int b, std::size_t q, const std::vector<OrderKey>& keys)
    {
        BandLine& line = lines[static_cast<std::size_t>(lines_done + b)];
        BandFigures& figures = figures_at(line, quantities[q]);
        for (int k = 0; k < BAND_FIGURES; ++k) {
            figures[static_cast<std::size_t>(k)] =
                quantile_from_ranks(members, ranks, keys, BAND_PROBABILITIES[k]);
        }
    }

    static BandFigures& figures_at(BandLine& line, int kind)
    {
        switch (kind) {
        case QUANTITY_RT: return line.rt;
        case QUANTITY_WARD: return line.ward;
        case QUANTITY_ICU: return line.icu;
        default: return line.compartments[kind];
        }
    }

    // Each part on its own thread, the same one every time.
    template <typename Work>
    void on_parts(Work work)
    {
        pool->run_on_each([&](int k) {
            if (static_cast<std::size_t>(k) < parts.size()) {
                work(parts[static_cast<std::size_t>(k)]);
            }
        });
    }

    void take_block(int count)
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
    void take_line_counts(int count)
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

    // The summary figures' quantiles over the members, ranked as the
    // lines' are.
    void take_summary()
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

    // A member typed into the dialogs, into its place and lane.
    void start_member(std::size_t m, const SimulationSettingsRecord& s)
    {
        RunProgress progress;
        if (!start_run(progress)) {
            throw ScenarioError("member " + std::to_string(m + 1) + ": the settings cannot be run");
        }
        Member& member = data[m];
        member.rules = rules_of(s);
        member.r0 = s.r0;
        member.rt_below_one = NAN;
        LaneGroup& g = lanes[m / LANES];
        const int lane = static_cast<int>(m % LANES);
        // The summary starts at line 0, whose I is the first peak.
        GroupTrack& track = tracks[m / LANES];
        track.base_rate[lane] = ModelRates.base_transmission_rate;
        track.on_flag[lane] = ON_FLAG_NONE;
        track.initial_s[lane] = progress.state[0];
        track.peak_infectious[lane] = progress.state[2];
        track.peak_day[lane] = 0.0;
        track.steps_reduced[lane] = 0;
        track.finite[lane] = true;
        g.S[lane] = progress.state[0];
        g.E[lane] = progress.state[1];
        g.I[lane] = progress.state[2];
        g.R[lane] = progress.state[3];
        g.W[lane] = g.H[lane] = g.C[lane] = g.A[lane] = 0.0;
        g.beta[lane] = ModelRates.base_transmission_rate;
        g.sigma[lane] = ModelRates.progression_rate;
        g.gamma[lane] = ModelRates.recovery_rate;
        g.need_bed[lane] = CareRates.need_bed;
        g.admission[lane] = CareRates.admission;
        g.icu_share[lane] = CareRates.icu_share;
        g.ward_leave[lane] = CareRates.ward_leave;
        g.icu_leave[lane] = CareRates.icu_leave;
        if (care) {
            const CapacityFigures none{NAN, NAN, false, NAN, NAN, NAN};
            member_care[m] = MemberCare{CareSettings, {none, none}};
        }
    }

    // Lanes with no member run a copy of the last member's lane.
    void fill_empty_lanes()
    {
        if (members % LANES == 0 || lanes.empty()) {
            return;
        }
        LaneGroup& g = lanes.back();
        const int last = static_cast<int>((members - 1) % LANES);
        double* const arrays[] = {g.S, g.E, g.I, g.R, g.W, g.H, g.C, g.A, g.beta, g.sigma, g.gamma,
                                  g.need_bed, g.admission, g.icu_share, g.ward_leave, g.icu_leave};
        for (double* array : arrays) {
            for (int lane = last + 1; lane < LANES; ++lane) {
                array[lane] = array[last];
            }
        }
    }
};

BandRun::BandRun(const BandRequest& request) : state_(new State)
{
    State& s = *state_;
    s.request = request;
    s.mode = request.base.mode;
    s.members = static_cast<std::size_t>(band_member_count(request));
    s.care = request.base.care;
    const ScenarioSettings saved = current_settings();
    const ModelRatesRecord saved_rates = ModelRates;
    const CareRatesRecord saved_care_rates = CareRates;
    s.pool = std::make_unique<WorkerPool>(std::max(1, request.threads));
    try {
        // The central run first: a base scenario the dialogs refuse is
        // reported as such, before any member.
        s.central = run_scenario(NamedScenario{"central run",
                                               member_scenario(request, middles(request), "")});
        // Each end of every range on its own, so that a refused end is named
        // before the members are made.
        for (std::size_t j = 0; j < request.ranges.size(); ++j) {
            for (const double end : {request.ranges[j].low, request.ranges[j].high}) {
                std::vector<double> values = middles(request);
                values[j] = end;
                apply_scenario(member_scenario(request, values, ""));
            }
        }
        s.step_count = std::max(s.central.settings.step_count, 0);
        s.time_step = s.central.settings.time_step;
        s.per_day = static_cast<int>(std::lround(1.0 / s.time_step));
        s.planner = s.central.planner;
        s.line_count = s.step_count + 1;
        s.lanes.resize((s.members + LANES - 1) / LANES);
        s.tracks.resize(s.lanes.size());
        s.data.resize(s.members);
        if (s.care) {
            s.member_care.resize(s.members);
        }
        const std::size_t groups = s.lanes.size();
        const std::size_t part_count =
            std::min<std::size_t>(static_cast<std::size_t>(s.pool->threads()), std::max<std::size_t>(groups, 1));
        s.parts.resize(part_count);
        for (std::size_t k = 0; k < part_count; ++k) {
            s.parts[k].first_group = groups * k / part_count;
            s.parts[k].last_group = groups * (k + 1) / part_count;
        }
        s.on_parts([&](const State::Part& part) {
            for (std::size_t m = part.first_group * LANES; m < std::min(part.last_group * LANES, s.members); ++m) {
                if (m % 1024 == 0 && s.stop_asked()) {
                    return;
                }
                apply_scenario(member_scenario(request, band_member_values(request, m),
                                               " (member " + std::to_string(m + 1) + ")"));
                s.start_member(m, SimulationSettings);
            }
        });
    } catch (...) {
        restore_settings(saved);
        ModelRates = saved_rates;
        CareRates = saved_care_rates;
        throw;
    }
    restore_settings(saved);
    ModelRates = saved_rates;
    CareRates = saved_care_rates;
    s.fill_empty_lanes();
    s.quantities = {0, 1, 2, 3};
    if (request.with_rt) {
        s.quantities.push_back(QUANTITY_RT);
    }
    if (s.care) {
        s.quantities.push_back(QUANTITY_WARD);
        s.quantities.push_back(QUANTITY_ICU);
    }
    const std::size_t per_block = static_cast<std::size_t>(BLOCK_LINES) * s.quantity_count();
    s.block.resize(per_block * s.members);
    for (State::Part& part : s.parts) {
        part.ranges.resize(per_block);
        part.counts.resize(per_block * RANK_BUCKETS);
        part.gathered.resize(per_block);
    }
    s.ranks = ranks_for(s.members, BAND_PROBABILITIES, BAND_FIGURES);
    if (s.members <= KEPT_ORDER_MEMBERS) {
        s.kept.assign(s.quantity_count(), KeptOrder(s.members));
    }
    s.selections.assign(per_block, RankSelection(s.ranks));
    s.alike.assign(per_block, false);
    s.lines.resize(static_cast<std::size_t>(s.line_count));
    s.times.resize(static_cast<std::size_t>(s.line_count));
    double t = 0.0;
    for (std::size_t line = 0; line < s.times.size(); ++line) {
        s.times[line] = t;
        t = rk4_time_after_step(t, s.time_step);
    }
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
