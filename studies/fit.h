// Fitting a scenario's settings to observed cases: the chosen settings are
// searched within bounds, each candidate typed into the dialogs like any
// run, minimising the sum over the observations of
// (log(1 + observed) - log(1 + model))^2. dlib's BOBYQA (several settings)
// or its bounded one-variable search, started from a small grid so that a
// local minimum does not stop it. For each fitted value a 95% profile
// interval: the values v for which n ln(SSE(v) / SSE_min) <= 3.84, with the
// other settings fitted again at every v. No random numbers: the same input
// gives the same bits.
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

// Reads "r0,infectious" or "r0=1:4,latent": keys of settings of the run,
// each once, with bounds given or the key's default bounds (R_0 0.1 to 20,
// periods 0.1 to 60 days, fractions 0 to 1, window days 0 to the span, E(0),
// I(0), R(0) 0 to 1000, thresholds 0 to 100000). Throws ScenarioError naming
// origin.
void add_fit_parameters(FitRequest& request, const std::string& text, const std::string& origin,
                        double span);

struct FitInterval {
    double low;
    double high;
    bool low_at_bound;   // the profile stays below the threshold down to the bound
    bool high_at_bound;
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

// A fit in steps (each start of the grid, then each end of each interval),
// so that a page can draw between them.
class FitRun {
public:
    // Throws ScenarioError when the base scenario or a bound is refused.
    explicit FitRun(const FitRequest& request);
    ~FitRun();
    FitRun(const FitRun&) = delete;
    FitRun& operator=(const FitRun&) = delete;

    int steps() const;
    int steps_done() const;
    // Does one step; true when the fit is done.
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
