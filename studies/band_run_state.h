// What a band keeps while it runs, shared by the files that make its
// members (band_members.cpp), advance them and take their values
// (band_lines.cpp), rank each block of lines (band_block.cpp) and finish
// the summary (band_run.cpp). Only those files include it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/care_model.h"
#include "engine/intervention_rules.h"
#include "studies/band.h"
#include "studies/band_lanes.h"
#include "studies/band_ranks.h"
#include "studies/care_figures.h"
#include "studies/planner_figures.h"
#include "studies/worker_pool.h"

// Lines advanced between two takings of the figures: the buffer of values
// holds this many lines of every member.
constexpr int BLOCK_LINES = 8;
// Up to this many members each quantity's order is kept from line to line
// (one pass a line where curves seldom cross); a larger band selects its
// ranks by buckets, whose few passes over the values cost the same however
// many cross.
constexpr std::size_t KEPT_ORDER_MEMBERS = 4096;

struct BandRun::State {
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

    // What changes at every line, four members to a group as their lanes
    // are: the base rate and latest on_flag of the intervention's
    // decisions, and what the summary keeps of them (as add_to_run_summary
    // keeps it).
    struct alignas(32) GroupTrack {
        double base_rate[LANES];
        double initial_s[LANES];
        double peak_infectious[LANES];
        double peak_day[LANES];
        int on_flag[LANES];
        int steps_reduced[LANES];
        bool finite[LANES];
    };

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
    std::vector<bool> alike;  // per selection of the block: every value the same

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

    // Making the members (band_members.cpp).
    // A member typed into the dialogs, into its place and lane.
    void start_member(std::size_t m, const SimulationSettingsRecord& s);
    // Lanes with no member run a copy of the last member's lane.
    void fill_empty_lanes();

    // Advancing them (band_lines.cpp).
    // A group's members at a line: their intervention decided for the
    // step, their summaries, and their values' keys into the block (with
    // the part's ranges of them).
    void take_group(Part& part, int b, std::size_t gi, bool stepping);
    // R(t) of a member at a line, noting the first whole day it is below one.
    double reproduction_number_of(Member& member, int on_flag, double S, int line) const;
    // The peaks and days over capacity of a member, as capacity_figures
    // finds them for a run; and whether it is over at this line.
    void take_care(Part& part, int b, std::size_t m, const LaneGroup& g, int lane, int line);
    // Phase 1: a part's members through count lines of the block, a few
    // groups at a time so that they stay in the cache between their taking
    // and their step.
    void advance_part(Part& part, int count);

    // Ranking a block (band_block.cpp).
    // Phase 2: a part's counts for the selections that need them.
    void count_part(Part& part, int count);
    // Phase 3: a part's keys in the buckets of the ranks.
    void gather_part(Part& part, int count);
    // Phase 4: one line and quantity's figures from what the parts found.
    void figures_of(int b, std::size_t q);
    // A line and quantity's figures from the keys at the ranks.
    void put_figures(int b, std::size_t q, const std::vector<OrderKey>& keys);
    // A block of count lines, from the members' steps to the lines' figures.
    void take_block(int count);
    // The lines' t, and the members not finite or over capacity there.
    void take_line_counts(int count);

    // The end (band_run.cpp).
    // The summary figures' quantiles over the members, ranked as the
    // lines' are.
    void take_summary();
};
