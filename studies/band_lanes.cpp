/*
 * Advances groups of four members one step of h days with a four-stage Runge-Kutta scheme, each
 * lane holding one member's states and rates. step_group loads a group's arrays into vectors, runs
 * the four stages and stores the states back, and step_groups applies it to consecutive groups.
 * advance_lane_groups uses the AVX2-compiled copy when the x86-64 processor reports AVX2 and the
 * baseline copy otherwise, and lane_instruction_set reports the same choice.
 */
#include "studies/band_lanes.h"

#include "engine/seir_model.h"

namespace {

// Four doubles per value, so each arithmetic expression acts on all four lanes at once, lane by
// lane.
typedef double Lanes __attribute__((vector_size(LANES * sizeof(double))));

// Loads and stores of a group's arrays (aligned: the group is).
#define LOAD(array) (*reinterpret_cast<const Lanes*>(array))
#define STORE(array, value) (*reinterpret_cast<Lanes*>(array) = (value))

// The step of one group, inlined into each instruction set's loop. The
// grouping of every expression is seir_derivatives', care_derivatives' and
// rk4_step's, term for term.
template <bool Care>
__attribute__((always_inline)) inline void step_group(LaneGroup& g, double h)
{
    const Lanes beta = LOAD(g.beta), sigma = LOAD(g.sigma), gamma = LOAD(g.gamma);
    Lanes y[8] = {LOAD(g.S), LOAD(g.E), LOAD(g.I), LOAD(g.R),
                  LOAD(g.W), LOAD(g.H), LOAD(g.C), LOAD(g.A)};
    constexpr int count = Care ? 8 : 4;
    Lanes y0[8], ys[8], k[8];
    for (int i = 0; i < count; ++i) {
        y0[i] = y[i];
        ys[i] = y[i];
    }
    Lanes need_bed{}, admission{}, icu_share{}, ward_leave{}, icu_leave{};
    if (Care) {
        need_bed = LOAD(g.need_bed);
        admission = LOAD(g.admission);
        icu_share = LOAD(g.icu_share);
        ward_leave = LOAD(g.ward_leave);
        icu_leave = LOAD(g.icu_leave);
    }
    // y collects each stage's weighted slope onto the start of the step, while ys becomes the
    // point the next stage's slopes are taken at: y0 plus that stage's fraction of h times this
    // slope.
    for (int s = 0; s < 4; ++s) {
        const Lanes S = ys[0], E = ys[1], I = ys[2];
        k[0] = ((-beta) * S) * I;
        k[1] = ((beta * S) * I) - (sigma * E);
        k[2] = (sigma * E) - (gamma * I);
        k[3] = gamma * I;
        if (Care) {
            const Lanes flow = sigma * E;
            const Lanes admitted = ys[4] * admission;
            k[4] = (need_bed * flow) - admitted;
            k[5] = ((1.0 - icu_share) * admitted) - (ys[5] * ward_leave);
            k[6] = (icu_share * admitted) - (ys[6] * icu_leave);
            // A only accumulates admissions; nothing is ever subtracted from it.
            k[7] = admitted;
        }
        const double weight = rk4_weights[s] * h;
        const double fraction = rk4_stage_fractions[s] * h;
        for (int i = 0; i < count; ++i) {
            y[i] = (weight * k[i]) + y[i];
            ys[i] = (fraction * k[i]) + y0[i];
        }
    }
    STORE(g.S, y[0]);
    STORE(g.E, y[1]);
    STORE(g.I, y[2]);
    STORE(g.R, y[3]);
    if (Care) {
        STORE(g.W, y[4]);
        STORE(g.H, y[5]);
        STORE(g.C, y[6]);
        STORE(g.A, y[7]);
    }
}

template <bool Care>
__attribute__((always_inline)) inline void step_groups(LaneGroup* groups, std::size_t count, double h)
{
    for (std::size_t n = 0; n < count; ++n) {
        step_group<Care>(groups[n], h);
    }
}

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
// The same template compiled with AVX2 enabled; it is only called after has_avx2 returns true,
// since elsewhere it would run instructions the processor lacks.
__attribute__((target("avx2"))) void advance_avx2(LaneGroup* groups, std::size_t count, double h,
                                                  bool care)
{
    care ? step_groups<true>(groups, count, h) : step_groups<false>(groups, count, h);
}

bool has_avx2()
{
    // Probed once, on the first call; later calls return the cached answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

}  // namespace

void advance_lane_groups_baseline(LaneGroup* groups, std::size_t count, double h, bool care)
{
    care ? step_groups<true>(groups, count, h) : step_groups<false>(groups, count, h);
}

void advance_lane_groups(LaneGroup* groups, std::size_t count, double h, bool care)
{
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
    if (has_avx2()) {
        advance_avx2(groups, count, h, care);
        return;
    }
#endif
    advance_lane_groups_baseline(groups, count, h, care);
}

const char* lane_instruction_set()
{
#if defined(__EMSCRIPTEN__)
    return "WebAssembly SIMD";
#elif defined(__x86_64__)
    return has_avx2() ? "AVX2" : "SSE2";
#else
    return "scalar";
#endif
}
