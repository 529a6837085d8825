// What a fit minimises: the sum over the observations of
// (log(1 + observed) - log(1 + model))^2, for the fitted settings at a point
// of the unit cube (0 is each setting's low bound, 1 its high one). Every
// point is typed into the dialogs like any run, and the run goes only as far
// as the last observation.
#pragma once

#include <string>
#include <vector>

#include "studies/fit.h"

// What a point the dialogs refuse (or a run that leaves the numbers)
// counts: worse than any real fit, and finite, as the optimisers need.
constexpr double FIT_REFUSED = 1e30;

class FitObjective {
public:
    // parameters as the request gives them; the base scenario applied once
    // to find the run's step, and the settings put back as they were.
    explicit FitObjective(const FitRequest& request);

    std::size_t dims() const { return request_.parameters.size(); }
    const FitRequest& request() const { return request_; }
    long runs() const { return runs_; }

    // The value of setting j at u (the high bound exactly at 1).
    double value_of(std::size_t j, double u) const;
    // The base scenario with the fitted settings at point u.
    Scenario scenario_at(const std::vector<double>& u) const;
    // The sum of squares at u; FIT_REFUSED when the dialogs refuse it or
    // the sum is not finite. Changes SimulationSettings and ModelRates.
    double sse(const std::vector<double>& u);

private:
    FitRequest request_;
    int last_line_ = 0;
    long runs_ = 0;
    std::vector<SeirState> lines_;
    std::vector<CareLine> care_lines_;
};
