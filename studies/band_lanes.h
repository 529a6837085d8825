// A band's members advanced side by side, four to a group of SIMD lanes:
// every lane does exactly the operations of rk4_step with seir_derivatives
// (and of rk4_step_with_care for the care states) on its own member, in the
// same order and with nothing fused, so each lane gives the bits of its
// member's scalar run. Natively the groups are advanced with AVX2 where the
// processor has it and SSE2 otherwise (chosen at run time); the page's
// WebAssembly build uses its 128-bit SIMD. The code is written once, in the
// compilers' vector types, and compiled for each.
#pragma once

#include <cstddef>

constexpr int LANES = 4;

// Four members' states and rates.
struct alignas(32) LaneGroup {
    double S[LANES], E[LANES], I[LANES], R[LANES];
    double W[LANES], H[LANES], C[LANES], A[LANES];  // care states, with care
    double beta[LANES];   // the transmission rate of the step
    double sigma[LANES];  // progression rate, 1 / latent period
    double gamma[LANES];  // recovery rate, 1 / infectious period
    double need_bed[LANES], admission[LANES], icu_share[LANES], ward_leave[LANES],
        icu_leave[LANES];
};

// One step of h days of count groups; the care states too when care.
void advance_lane_groups(LaneGroup* groups, std::size_t count, double h, bool care);

// The same with the baseline code whatever the processor has (SSE2 on
// x86-64), so that both kernels can be held to the scalar runs.
void advance_lane_groups_baseline(LaneGroup* groups, std::size_t count, double h, bool care);

// The instruction set the groups are advanced with: "AVX2", "SSE2" or
// "WebAssembly SIMD".
const char* lane_instruction_set();
