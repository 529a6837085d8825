// The care states ride on the run without touching it: S, E, I and R are
// the same bits with care as without, for every mode; what waits and what
// is admitted add up to the fraction needing a bed of the flow into I (a
// linear invariant RK4 keeps to rounding); and once admissions stop, the
// beds empty at the rate of the stays.
#include "engine/care_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/simulation_run.h"

namespace {

struct Line {
    double t;
    int flag;
    double state[MAX_EQUATIONS];
    double care[CARE_STATES];
};

struct Kept {
    std::vector<Line> lines;
};

void keep_state(void* context, int, double t, int flag, const double state[MAX_EQUATIONS])
{
    Line line{t, flag, {}, {}};
    std::memcpy(line.state, state, sizeof line.state);
    static_cast<Kept*>(context)->lines.push_back(line);
}

void keep_care(void* context, int, const double care[])
{
    std::memcpy(static_cast<Kept*>(context)->lines.back().care, care, CARE_STATES * sizeof(double));
}

Kept run(InterventionMode mode, bool care)
{
    Kept kept;
    CareSettings.enabled = care;
    RunOutput output{nullptr, nullptr, keep_state, &kept};
    output.care_observer = keep_care;
    EXPECT_EQ(run_simulation(mode, output), RUN_OK);
    CareSettings = DEFAULT_CARE_SETTINGS;
    return kept;
}

class CareModel : public testing::Test {
protected:
    void SetUp() override
    {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        CareSettings = DEFAULT_CARE_SETTINGS;
        CareSettings.hospital_fraction = 0.05;
        CareSettings.admission_delay = 3.5;
        CareSettings.hospital_stay = 9;
        CareSettings.icu_fraction = 0.3;
        CareSettings.icu_stay = 14;
    }
};

TEST_F(CareModel, TheRunIsTheSameBitsWithCareAsWithout)
{
    SimulationSettings.step_count = 2400;  // long enough to rest, then not
    for (const InterventionMode mode : {MODE_NONE, MODE_ONE_TIME, MODE_INTERMITTENT}) {
        const CareSettingsRecord with = CareSettings;
        const Kept plain = run(mode, false);
        CareSettings = with;
        const Kept cared = run(mode, true);
        ASSERT_EQ(plain.lines.size(), cared.lines.size());
        for (std::size_t j = 0; j < plain.lines.size(); ++j) {
            ASSERT_EQ(std::memcmp(plain.lines[j].state, cared.lines[j].state, sizeof plain.lines[j].state), 0)
                << "mode " << mode << " line " << j;
            ASSERT_EQ(plain.lines[j].flag, cared.lines[j].flag);
            ASSERT_EQ(std::memcmp(&plain.lines[j].t, &cared.lines[j].t, sizeof(double)), 0);
        }
        CareSettings = with;
    }
}

// d/dt (A + W - h (I + R)) = 0: RK4 keeps linear invariants, so at every
// line A + W = h ((I + R) - (I + R)(0)) but for rounding.
TEST_F(CareModel, AdmittedAndWaitingAreTheFractionOfTheFlowIntoI)
{
    for (const InterventionMode mode : {MODE_NONE, MODE_ONE_TIME, MODE_INTERMITTENT}) {
        const CareSettingsRecord with = CareSettings;
        const Kept kept = run(mode, true);
        CareSettings = with;
        const double start = kept.lines.front().state[2] + kept.lines.front().state[3];
        for (const Line& line : kept.lines) {
            const double flow = (line.state[2] + line.state[3]) - start;
            EXPECT_NEAR(line.care[CARE_ADMITTED] + line.care[CARE_WAITING], with.hospital_fraction * flow,
                        1e-9 * (1 + flow))
                << "mode " << mode << " t " << line.t;
        }
    }
}

// Transmission stopped at day 100: long after it nobody waits, and each
// day the ward keeps e^(-1/stay) of its patients and the ICU e^(-1/stay) of
// its own, as RK4 gives the exponential (to its error of order h^4).
TEST_F(CareModel, BedsEmptyAtTheRateOfTheStaysOnceAdmissionsStop)
{
    SimulationSettings.step_count = 2000;  // 500 days
    SimulationSettings.one_time_windows[0] = OneTimeWindow{1.0, 100.0, 500.0};
    const CareSettingsRecord with = CareSettings;
    const Kept kept = run(MODE_ONE_TIME, true);
    for (std::size_t j = 1200; j + 4 < kept.lines.size(); j += 4) {
        const Line& now = kept.lines[j];
        const Line& later = kept.lines[j + 4];
        ASSERT_LT(now.care[CARE_WAITING], 1e-6 * now.care[CARE_WARD]) << j;
        EXPECT_NEAR(later.care[CARE_WARD] / now.care[CARE_WARD], std::exp(-1.0 / with.hospital_stay), 1e-6) << j;
        EXPECT_NEAR(later.care[CARE_ICU] / now.care[CARE_ICU], std::exp(-1.0 / with.icu_stay), 1e-6) << j;
    }
}

}  // namespace
