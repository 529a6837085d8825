// Members advanced four to a group of SIMD lanes give the bits of their
// scalar runs: rk4_step with seir_derivatives, and rk4_step_with_care for
// the care states, step after step, for random rates and states (some far
// out of range, some infinite or not a number), with the kernel chosen for
// this processor and with the baseline one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/care_model.h"
#include "engine/seir_model.h"
#include "engine/simulation_settings.h"
#include "studies/band_lanes.h"

namespace {

struct Member {
    double y[MAX_EQUATIONS];
    double care[CARE_STATES];
    ModelRatesRecord rates;
    CareRatesRecord care_rates;
};

// The same bits, or both NaN: a NaN's sign and payload follow the order in
// which the compiler puts an operation's operands, which differs between
// builds and between the scalar and the vector code (the band writes every
// NaN alike).
bool same(double a, double b)
{
    if (std::isnan(a) && std::isnan(b)) {
        return true;
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<Member> random_members(std::size_t count, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double odd[] = {std::numeric_limits<double>::infinity(), NAN, 1e300, 1e-310, 0.0};
    std::vector<Member> members(count);
    for (std::size_t m = 0; m < count; ++m) {
        Member& member = members[m];
        const double e = unit(random) * 1000.0, i = unit(random) * 1000.0, r = unit(random) * 1000.0;
        member.y[0] = 100000.0 - e - i - r;
        member.y[1] = e;
        member.y[2] = i;
        member.y[3] = r;
        const double beta = (0.5 + 4.0 * unit(random)) / 5.0 / 100000.0;
        member.rates = ModelRatesRecord{beta, beta * unit(random), 1.0 / (1.0 + 9.0 * unit(random)),
                                        1.0 / (1.0 + 9.0 * unit(random))};
        member.care_rates = CareRatesRecord{0.1 * unit(random), 1.0 / (1.0 + 9.0 * unit(random)),
                                            unit(random), 1.0 / (2.0 + 20.0 * unit(random)),
                                            1.0 / (2.0 + 20.0 * unit(random))};
        for (double& c : member.care) {
            c = 10.0 * unit(random);
        }
        // One member in eight has a rate or a state out of the ordinary.
        if (random() % 8 == 0) {
            const double value = odd[random() % 5];
            switch (random() % 4) {
            case 0: member.rates.transmission_rate = value; break;
            case 1: member.y[random() % MAX_EQUATIONS] = value; break;
            case 2: member.care[random() % CARE_STATES] = value; break;
            default: member.rates.transmission_rate = 1e150 * unit(random); break;  // overflows
            }
        }
    }
    return members;
}

void into_lanes(const std::vector<Member>& members, std::vector<LaneGroup>& groups)
{
    groups.assign(members.size() / LANES, LaneGroup{});
    for (std::size_t m = 0; m < members.size(); ++m) {
        LaneGroup& g = groups[m / LANES];
        const std::size_t l = m % LANES;
        const Member& member = members[m];
        g.S[l] = member.y[0];
        g.E[l] = member.y[1];
        g.I[l] = member.y[2];
        g.R[l] = member.y[3];
        g.W[l] = member.care[CARE_WAITING];
        g.H[l] = member.care[CARE_WARD];
        g.C[l] = member.care[CARE_ICU];
        g.A[l] = member.care[CARE_ADMITTED];
        g.beta[l] = member.rates.transmission_rate;
        g.sigma[l] = member.rates.progression_rate;
        g.gamma[l] = member.rates.recovery_rate;
        g.need_bed[l] = member.care_rates.need_bed;
        g.admission[l] = member.care_rates.admission;
        g.icu_share[l] = member.care_rates.icu_share;
        g.ward_leave[l] = member.care_rates.ward_leave;
        g.icu_leave[l] = member.care_rates.icu_leave;
    }
}

using Kernel = void (*)(LaneGroup*, std::size_t, double, bool);

TEST(BandLanes, EveryLaneIsItsMembersScalarRun)
{
    std::mt19937_64 random(7);
    const std::vector<Member> members = random_members(4 * 64, random);
    const ModelRatesRecord saved_rates = ModelRates;
    const CareRatesRecord saved_care = CareRates;
    const int steps = 120;
    for (const double h : {0.25, 0.1}) {
        for (const bool care : {false, true}) {
            // The scalar runs, each with its member's rates in the records.
            std::vector<Member> scalar = members;
            for (Member& member : scalar) {
                ModelRates = member.rates;
                CareRates = member.care_rates;
                double t = 0.0;
                for (int s = 0; s < steps; ++s) {
                    if (care) {
                        rk4_step_with_care(t, member.y, member.care, h);
                    } else {
                        rk4_step(t, member.y, h, MAX_EQUATIONS, seir_derivatives);
                    }
                }
            }
            for (const Kernel kernel : {&advance_lane_groups, &advance_lane_groups_baseline}) {
                std::vector<LaneGroup> groups;
                into_lanes(members, groups);
                for (int s = 0; s < steps; ++s) {
                    kernel(groups.data(), groups.size(), h, care);
                }
                for (std::size_t m = 0; m < members.size(); ++m) {
                    const LaneGroup& g = groups[m / LANES];
                    const std::size_t l = m % LANES;
                    const double lanes[MAX_EQUATIONS + CARE_STATES] = {
                        g.S[l], g.E[l], g.I[l], g.R[l], g.W[l], g.H[l], g.C[l], g.A[l]};
                    const int count = care ? MAX_EQUATIONS + CARE_STATES : MAX_EQUATIONS;
                    for (int k = 0; k < count; ++k) {
                        const double expected = k < MAX_EQUATIONS ? scalar[m].y[k]
                                                                  : scalar[m].care[k - MAX_EQUATIONS];
                        ASSERT_TRUE(same(lanes[k], expected))
                            << "member " << m << " state " << k << (care ? " with care" : "")
                            << " h " << h << (kernel == &advance_lane_groups ? " " : " baseline ")
                            << lanes[k] << " against " << expected;
                    }
                }
            }
        }
    }
    ModelRates = saved_rates;
    CareRates = saved_care;
}

}  // namespace
