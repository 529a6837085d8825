// Fitting a scenario's settings to observed cases: the chosen settings are
// searched within bounds, each candidate typed into the dialogs like any
// run, minimising the sum over the observations of
// (log(1 + observed) - log(1 + model))^2. The search starts dlib's BOBYQA
// (several settings) or its bounded one-variable search from a small grid
// and from the best of a screen of Sobol points, so that a local minimum
// does not stop it. For each fitted value a 95% profile interval: the values
// v for which n ln(SSE(v) / SSE_min) <= 3.84, with the other settings fitted
// again at every v. The profiles are walked from the fit to both bounds, so
// that a better point they meet replaces the fit (and the profiles start
// again), and a set within the threshold that is not one piece is told. The
// settings are searched in the table's order whatever order they are given
// in, and no random numbers are drawn: the same input gives the same bits.
// Settings that act only at the run's steps (window days, thresholds) are
// refused: the measure is flat between steps, which no such search ranks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "studies/comparison.h"
#include "studies/observed.h"

// The most settings one fit searches.
constexpr int MAX_FIT_PARAMETERS = 6;
// chi-square with one degree of freedom at 95%.
constexpr double PROFILE_THRESHOLD = 3.84;

struct FitParameter {
    std::string key;
    double low;
    double high;
};

struct FitRequest {
    Scenario base;
    ObservedData observed;
    std::vector<FitParameter> parameters;
};

// Reads "r0,infectious" or "r0=1:4,latent": keys of settings of the run
// that act smoothly, each once, with bounds given or the key's default
// bounds (R_0 0.1 to 20, periods 0.1 to 60 days, fractions 0 to 1, E(0),
// I(0), R(0) 0 to 1000). Throws ScenarioError naming origin.
void add_fit_parameters(FitRequest& request, const std::string& text, const std::string& origin,
                        double span);

struct FitInterval {
    double low;
    double high;
    bool low_at_bound;   // the profile stays below the threshold down to the bound
    bool high_at_bound;
    // Values beyond this interval's ends are within the threshold too: the
    // set is not one piece, and this is the piece that holds the fit.
    bool split = false;
};

struct FitResult {
    std::vector<double> values;  // as the dialogs stored them
    std::vector<FitInterval> intervals;
    double sse = 0.0;
    double rmse = 0.0;  // of log(1 + x), over the observations
    long runs = 0;      // model runs the fit took
    Scenario scenario;  // the base with the fitted values, as a scenario
    ComparedRun run;    // the fitted run in full
};

// Whether the fit's measure jumps as the fitted settings move (with an
// intermittent intervention, wherever a switch moves by a step): it then has
// many local minima, and the fit is the best of a wide search.
bool measure_jumps(const FitRequest& request);

// A fit in steps (the screen, each start, then each point of each profile),
// so that a page can draw between them.
class FitRun {
public:
    // Throws ScenarioError when the base scenario or a bound is refused.
    explicit FitRun(const FitRequest& request);
    ~FitRun();
    FitRun(const FitRun&) = delete;
    FitRun& operator=(const FitRun&) = delete;

    // The steps so far and a guess of all (it grows when a profile finds a
    // better fit and the profiles start again).
    int steps() const;
    int steps_done() const;
    // Does one step; true when the fit is done. Throws ScenarioError when no
    // point within the bounds gives a run that stays in the numbers.
    bool advance();
    FitResult result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

FitResult run_fit(const FitRequest& request);

// The result as valdoric-cli fit --json prints it, and as a table.
std::string fit_json(const FitRequest& request, const FitResult& result);
std::string fit_table(const FitRequest& request, const FitResult& result);
