// Figures that sum up one run, gathered from its data lines as the run
// writes them: the peaks, the final state, the attack rate and how long a
// reduction was in force.
#pragma once

#include "engine/simulation_run.h"

struct RunSummary {
    int line_count;            // data lines seen, the final one included
    double initial_s;          // S on line 0
    double peak_infectious;    // largest I on any line
    double peak_day;           // t of the first line with that I
    double peak_exposed;       // largest E on any line
    SeirState final_state;     // the final line's state
    int steps_reduced;         // steps (lines before the final one) with on_flag != 0
    int switches;              // steps whose on_flag differs from the step before
                               // (the first step is compared with "off")
    int last_step_flag;        // flag of the last step counted
    int latest_flag;           // flag of the latest line, counted when another follows
    double time_step;
    bool finite;               // every value of every line finite: the run stayed in range
};

// An empty summary for a run with the given step length.
RunSummary start_run_summary(double time_step);

// The observer to hand to run_simulation, with a RunSummary as context.
void add_to_run_summary(void* summary, int index, double t, int on_flag,
                        const double state[MAX_EQUATIONS]);

// (S(0) - S at the end) / 100000.
double attack_rate(const RunSummary& summary);
// Steps under a reduction times the step length.
double days_under_reduction(const RunSummary& summary);
