// A band's members: each typed into the dialogs like any run, its rates,
// rules and state then put into its lane.
#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "engine/seir_model.h"
#include "engine/simulation_run.h"
#include "studies/band_run_state.h"

namespace {

// The base scenario with the ranged settings at the given values.
Scenario member_scenario(const BandRequest& request, const std::vector<double>& values,
                         const std::string& which)
{
    // The copy keeps every base setting, and only each range's key gets new text; values must hold
    // one entry per range, in the ranges' order. Appending which to the origin lets a refused
    // value name its member.
    Scenario scenario = request.base;
    for (std::size_t j = 0; j < request.ranges.size(); ++j) {
        scenario.texts[request.ranges[j].key] =
            ScenarioText{shortest_text(values[j]), request.ranges[j].origin + which};
    }
    return scenario;
}

// Midpoint of each range, e.g. low 0.1 and high 0.3 give 0.2; the central run and the end checks
// start from these.
std::vector<double> middles(const BandRequest& request)
{
    std::vector<double> values;
    for (const BandRange& range : request.ranges) {
        values.push_back(range.low + (range.high - range.low) * 0.5);
    }
    return values;
}

}  // namespace

// The central run comes first because its settings give the step count, time step and planner that
// size every buffer below; the members are then typed in and started lane by lane, and the ranking
// buffers are sized last.
BandRun::BandRun(const BandRequest& request) : state_(new State)
{
    State& s = *state_;
    s.request = request;
    s.mode = request.base.mode;
    s.members = static_cast<std::size_t>(band_member_count(request));
    s.care = request.base.care;
    // apply_scenario and start_run write the global settings and rates, so they are saved here and
    // put back both when anything throws and after the last member.
    const ScenarioSettings saved = current_settings();
    const ModelRatesRecord saved_rates = ModelRates;
    const CareRatesRecord saved_care_rates = CareRates;
    // At least one thread, even when the request asks for zero or fewer.
    s.pool = std::make_unique<WorkerPool>(std::max(1, request.threads));
    try {
        // The central run first: a base scenario the dialogs refuse is
        // reported as such, before any member.
        s.central = run_scenario(NamedScenario{"central run",
                                               member_scenario(request, middles(request), "")});
        // Each end of every range on its own, so that a refused end is named
        // before the members are made.
        for (std::size_t j = 0; j < request.ranges.size(); ++j) {
            // Values are rebuilt from the middles for each end, so only range j differs from the
            // central run; two ranges give four checks.
            for (const double end : {request.ranges[j].low, request.ranges[j].high}) {
                std::vector<double> values = middles(request);
                values[j] = end;
                apply_scenario(member_scenario(request, values, ""));
            }
        }
        s.step_count = std::max(s.central.settings.step_count, 0);
        s.time_step = s.central.settings.time_step;
        // Steps per day, rounded: a time step of 0.25 gives 4.
        s.per_day = static_cast<int>(std::lround(1.0 / s.time_step));
        s.planner = s.central.planner;
        s.line_count = s.step_count + 1;
        // Groups round up: 10 members with LANES 4 give 3 groups, the last with two spare lanes.
        s.lanes.resize((s.members + LANES - 1) / LANES);
        s.tracks.resize(s.lanes.size());
        s.data.resize(s.members);
        if (s.care) {
            s.member_care.resize(s.members);
        }
        const std::size_t groups = s.lanes.size();
        // Parts never outnumber the groups, yet with no members there is still one part. Part k
        // gets groups [groups*k/parts, groups*(k+1)/parts): 10 groups and 3 parts give [0,3),
        // [3,6), [6,10), so no two parts write one group.
        const std::size_t part_count =
            std::min<std::size_t>(static_cast<std::size_t>(s.pool->threads()), std::max<std::size_t>(groups, 1));
        s.parts.resize(part_count);
        for (std::size_t k = 0; k < part_count; ++k) {
            s.parts[k].first_group = groups * k / part_count;
            s.parts[k].last_group = groups * (k + 1) / part_count;
        }
        s.on_parts([&](const State::Part& part) {
            for (std::size_t m = part.first_group * LANES; m < std::min(part.last_group * LANES, s.members); ++m) {
                // The stop request is checked at every 1024th member, m = 0 included.
                if (m % 1024 == 0 && s.stop_asked()) {
                    return;
                }
                apply_scenario(member_scenario(request, band_member_values(request, m),
                                               " (member " + std::to_string(m + 1) + ")"));
                // apply_scenario has just set SimulationSettings for this member, so start_member
                // reads the member's own settings.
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
    // Runs only once every member has started, since the spare lanes copy the last member's
    // values.
    s.fill_empty_lanes();
    // Quantities 0 to 3 are the compartments, followed by R(t) and then ward and ICU when present.
    // A block holds BLOCK_LINES lines of each quantity for every member.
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
        // Each part has its own RANK_BUCKETS counts per slot, so parts can count without sharing.
        part.counts.resize(per_block * RANK_BUCKETS);
        part.gathered.resize(per_block);
    }
    s.ranks = ranks_for(s.members, BAND_PROBABILITIES, BAND_FIGURES);
    // Only bands of at most KEPT_ORDER_MEMBERS keep a line-to-line order, one for each quantity.
    if (s.members <= KEPT_ORDER_MEMBERS) {
        s.kept.assign(s.quantity_count(), KeptOrder(s.members));
    }
    s.selections.assign(per_block, RankSelection(s.ranks));
    s.alike.assign(per_block, false);
    s.lines.resize(static_cast<std::size_t>(s.line_count));
    s.times.resize(static_cast<std::size_t>(s.line_count));
    // Each line's time comes from applying rk4_time_after_step to the one before, starting from 0.
    double t = 0.0;
    for (std::size_t line = 0; line < s.times.size(); ++line) {
        s.times[line] = t;
        t = rk4_time_after_step(t, s.time_step);
    }
}

// A member typed into the dialogs, into its place and lane.
void BandRun::State::start_member(std::size_t m, const SimulationSettingsRecord& s)
{
    RunProgress progress;
    // A refusal throws, and the constructor's catch restores the saved settings before rethrowing;
    // members are numbered from 1 in the message.
    if (!start_run(progress)) {
        throw ScenarioError("member " + std::to_string(m + 1) + ": the settings cannot be run");
    }
    Member& member = data[m];
    member.rules = rules_of(s);
    member.r0 = s.r0;
    // NaN until a day with R(t) below one is found.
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
    // Care rates go into the lanes whether or not the band has care.
    g.need_bed[lane] = CareRates.need_bed;
    g.admission[lane] = CareRates.admission;
    g.icu_share[lane] = CareRates.icu_share;
    g.ward_leave[lane] = CareRates.ward_leave;
    g.icu_leave[lane] = CareRates.icu_leave;
    if (care) {
        // Both the ward and the ICU capacity figures start as NaN until the run gives them.
        const CapacityFigures none{NAN, NAN, false, NAN, NAN, NAN};
        member_care[m] = MemberCare{CareSettings, {none, none}};
    }
}

// Lanes with no member run a copy of the last member's lane.
void BandRun::State::fill_empty_lanes()
{
    // Nothing to fill when the last group is full or there are no groups. With 10 members and
    // LANES 4, last is 1 and lanes 2 and 3 take lane 1's values, so every lane of the group holds
    // a real member's state and rates.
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
