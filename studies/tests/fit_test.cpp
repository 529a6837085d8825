// A fit gives back the settings that made its observations: exactly from
// the model's own curve, within its intervals from noisy counts, with an
// intervention in the scenario too; and observed-data files that cannot be
// read are refused with the line that is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scenario/scenario_file.h"
#include "studies/fit.h"
#include "studies/fit_objective.h"
#include "studies/portable_log.h"
#include "engine/simulation_run.h"
#include "tests/scratch_folder.h"

namespace {

// A run's state at every data line, kept by an observer of the run as it
// writes its lines: what the observations are made of, apart from the
// fit's own model function.
std::vector<SeirState> data_lines(const std::string& toml)
{
    const Scenario scenario = read_scenario(toml, "t.toml");
    apply_scenario(scenario);
    std::vector<SeirState> lines;
    RunOutput output{nullptr, nullptr,
                     [](void* context, int, double, int, const double state[MAX_EQUATIONS]) {
                         static_cast<std::vector<SeirState>*>(context)->push_back(values_to_state(state));
                     },
                     &lines};
    run_simulation(scenario.mode, output);
    return lines;
}

// Daily observations of the scenario's run (prevalence: I at the day's
// line; incidence: the growth of I + R over the day, four lines of 0.25
// day), each times a noise factor.
ObservedData observed_from(const std::string& toml, ObservedKind kind, int days, double sigma = 0.0)
{
    const std::vector<SeirState> lines = data_lines(toml);
    ObservedData data;
    data.kind = kind;
    std::mt19937 noise(20261212);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int day = 1; day <= days; ++day) {
        const SeirState& now = lines[static_cast<std::size_t>(4 * day)];
        const SeirState& before = lines[static_cast<std::size_t>(4 * day - 4)];
        const double value = kind == ObservedKind::prevalence ? now.I : (now.I + now.R) - (before.I + before.R);
        const double factor = sigma > 0 ? std::exp(sigma * normal(noise)) : 1.0;
        data.rows.push_back(Observation{static_cast<double>(day), value * factor, day + 1});
    }
    return data;
}

FitRequest request_of(const std::string& toml, const ObservedData& observed, const std::string& keys)
{
    FitRequest request;
    request.base = read_scenario(toml, "base.toml");
    request.observed = observed;
    add_fit_parameters(request, keys, "--fit", 200);
    return request;
}

std::string case_text(const std::string& name)
{
    return read_file_bytes(std::string(VALDORIC_FIT_CASES) + "/" + name);
}

// One of the fit cases: a scenario and its observed prevalence.
FitRequest case_request(const std::string& name, const std::string& day0, const std::string& keys)
{
    FitRequest request;
    request.base = read_scenario(case_text(name + ".toml"), name + ".toml");
    apply_scenario(request.base);
    ObservedOptions options;
    options.day0 = day0;
    request.observed = read_observed(case_text(name + ".csv"), name + ".csv", options,
                                     SimulationSettings.step_count * 0.25, 0.25);
    add_fit_parameters(request, keys, "--fit", SimulationSettings.step_count * 0.25);
    return request;
}

// n ln(SSE / SSE_min) with setting j held at v, the others fitted again.
double statistic_at(FitRequest request, std::size_t j, double v, const FitResult& fit)
{
    request.parameters[j].low = v;
    request.parameters[j].high = v + std::fabs(v) * 1e-12;
    const FitResult held = run_fit(request);
    return static_cast<double>(request.observed.rows.size()) * std::log(held.sse / fit.sse);
}

TEST(Fit, TheModelsOwnCurveGivesBackItsSettings)
{
    const char* truth = "r0 = 2.3\ninfectious = 6\n";
    for (const ObservedKind kind : {ObservedKind::prevalence, ObservedKind::incidence}) {
        const ObservedData observed = observed_from(truth, kind, 60);
        const FitResult alone = run_fit(request_of("infectious = 6\n", observed, "r0"));
        EXPECT_NEAR(alone.values[0], 2.3, 1e-6);
        EXPECT_LE(alone.intervals[0].low, alone.values[0]);
        EXPECT_GE(alone.intervals[0].high, alone.values[0]);
        const FitResult both = run_fit(request_of("", observed, "r0,infectious"));
        EXPECT_NEAR(both.values[0], 2.3, 1e-4);
        EXPECT_NEAR(both.values[1], 6.0, 1e-3);
        EXPECT_LT(both.rmse, 1e-4);
        EXPECT_GT(both.runs, 100);
    }
}

// For informative data each end lies inside the bounds, where the statistic
// crosses 3.84: just inside it is below, just outside above.
TEST(Fit, NoisyCountsHaveTheTruthInsideIntervalsThatEndAtTheThreshold)
{
    const char* truth = "r0 = 2.3\ninfectious = 6\n";
    const ObservedData observed = observed_from(truth, ObservedKind::prevalence, 60, 0.1);
    const FitRequest request = request_of("", observed, "r0,infectious");
    const FitResult fit = run_fit(request);
    const double truths[2] = {2.3, 6.0};
    for (std::size_t j = 0; j < 2; ++j) {
        const FitInterval& i = fit.intervals[j];
        EXPECT_LE(i.low, truths[j]) << request.parameters[j].key;
        EXPECT_GE(i.high, truths[j]) << request.parameters[j].key;
        EXPECT_LT(i.low, fit.values[j]);
        EXPECT_GT(i.high, fit.values[j]);
        EXPECT_FALSE(i.low_at_bound || i.high_at_bound || i.split);
        for (const double end : {i.low, i.high}) {
            EXPECT_NEAR(statistic_at(request, j, end, fit), PROFILE_THRESHOLD, 0.02)
                << request.parameters[j].key << " at " << end;
        }
        const double width = i.high - i.low;
        EXPECT_LT(statistic_at(request, j, i.low + width * 0.02, fit), PROFILE_THRESHOLD);
        EXPECT_GT(statistic_at(request, j, i.high + width * 0.02, fit), PROFILE_THRESHOLD);
    }
    // The same input gives the same bits.
    const FitResult again = run_fit(request);
    EXPECT_EQ(fit_json(request, again), fit_json(request, fit));
}

// A bound within the interval: that end is the bound, and the table says
// the data do not set it.
TEST(Fit, AnIntervalEndAtABoundIsSaid)
{
    const ObservedData observed =
        observed_from("r0 = 2.3\ninfectious = 6\n", ObservedKind::prevalence, 60, 0.1);
    for (const char* keys : {"r0=2.0:2.31", "r0=2.295:2.6"}) {
        const FitRequest request = request_of("infectious = 6\n", observed, keys);
        const FitResult fit = run_fit(request);
        const bool high = std::string(keys) == "r0=2.0:2.31";
        EXPECT_EQ(fit.intervals[0].high_at_bound, high) << keys;
        EXPECT_EQ(fit.intervals[0].low_at_bound, !high) << keys;
        EXPECT_EQ(high ? fit.intervals[0].high : fit.intervals[0].low, high ? 2.31 : 2.295) << keys;
        EXPECT_NE(fit_table(request, fit).find("* the interval reaches the search bound"), std::string::npos)
            << keys;
    }
}

// A fit done step by step, as the page does it between frames: its
// progress stays below the whole until it is done (also when the profiles
// start again past the first guess), and the settings and rates of the last
// run are as they were after it is made and after every step (the page
// keeps showing that run and its settings meanwhile).
TEST(Fit, StepsKeepTheLastRunAndCountTowardsTheWhole)
{
    const ObservedData observed =
        observed_from("r0 = 2.3\ninfectious = 6\n", ObservedKind::prevalence, 60, 0.1);
    apply_scenario(read_scenario("r0 = 1.7\n[care]\nhospital_fraction = 0.05\n", "last.toml"));
    ASSERT_EQ(run_simulation(MODE_NONE, RunOutput{}), RUN_OK);
    const SimulationSettingsRecord settings = SimulationSettings;
    const ModelRatesRecord rates = ModelRates;
    const bool care = CareSettings.enabled;
    const auto unchanged = [&](const std::string& when) {
        EXPECT_EQ(SimulationSettings.r0, settings.r0) << when;
        EXPECT_EQ(SimulationSettings.infectious_period, settings.infectious_period) << when;
        EXPECT_EQ(CareSettings.enabled, care) << when;
        EXPECT_EQ(std::memcmp(&ModelRates, &rates, sizeof rates), 0) << when;
    };
    // The infectious period held in a sliver: the profiles meet better
    // points and start again.
    const FitRequest request = request_of("", observed, "r0,infectious=7:7.00000001");
    {
        const FitObjective objective(request);
        unchanged("objective made");
    }
    FitRun run(request);
    unchanged("made");
    const int first_guess = run.steps();
    int last = 0;
    while (!run.advance()) {
        EXPECT_EQ(run.steps_done(), last + 1);
        last = run.steps_done();
        ASSERT_LT(run.steps_done(), run.steps());
        unchanged("step " + std::to_string(last));
    }
    EXPECT_LE(run.steps_done(), run.steps());
    // A profile met a better point and the profiles started again: more
    // steps than first guessed, and the guess grew with them.
    EXPECT_GT(run.steps_done(), first_guess);
    unchanged("done");
    EXPECT_NEAR(run.result().values[1], 7.0, 1e-8);
}

TEST(Fit, AnInterventionInTheScenarioIsKeptWhileR0IsFitted)
{
    const char* window = "[[one_time]]\nreduction = 0.5\nfrom = 20\nto = 45\n";
    const ObservedData observed =
        observed_from(std::string("r0 = 2.8\n") + window, ObservedKind::incidence, 70);
    const FitResult fit = run_fit(request_of(window, observed, "r0"));
    EXPECT_NEAR(fit.values[0], 2.8, 1e-6);
    EXPECT_EQ(fit.scenario.mode, MODE_ONE_TIME);
}

// Daily admissions from a run's care states at its data lines (the growth
// of A over each day), with noise from a fixed seed, give back R_0 and the
// fraction needing a bed inside their intervals.
TEST(Fit, AdmissionsGiveBackR0AndTheFractionNeedingABed)
{
    const char* care = "[care]\nadmission_delay = 5\nhospital_stay = 8\n";
    const Scenario truth = read_scenario(std::string("r0 = 2.2\n") + care + "hospital_fraction = 0.03\n", "t");
    apply_scenario(truth);
    struct Kept {
        std::vector<double> admitted;
    } kept;
    RunOutput output{nullptr, nullptr, [](void*, int, double, int, const double*) {}, &kept};
    output.care_observer = [](void* context, int, const double state[]) {
        static_cast<Kept*>(context)->admitted.push_back(state[CARE_ADMITTED]);
    };
    run_simulation(truth.mode, output);
    ObservedData observed;
    observed.kind = ObservedKind::admissions;
    std::mt19937 noise(20261213);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int day = 20; day <= 110; ++day) {
        const double value = kept.admitted[4 * day] - kept.admitted[4 * day - 4];
        observed.rows.push_back(Observation{static_cast<double>(day), value * std::exp(0.08 * normal(noise)), day});
    }
    FitRequest request;
    request.base = read_scenario(care, "base.toml");
    request.observed = observed;
    add_fit_parameters(request, "r0,care.hospital_fraction", "--fit", 200);
    const FitResult fit = run_fit(request);
    const double truths[2] = {2.2, 0.03};
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_LE(fit.intervals[j].low, truths[j]) << request.parameters[j].key;
        EXPECT_GE(fit.intervals[j].high, truths[j]) << request.parameters[j].key;
        EXPECT_FALSE(fit.intervals[j].low_at_bound || fit.intervals[j].high_at_bound);
    }
    EXPECT_TRUE(fit.scenario.care);
    // Without care settings there is nothing to compare admissions with.
    FitRequest without = request;
    without.base = read_scenario("", "plain.toml");
    EXPECT_THROW(run_fit(without), ScenarioError);
    FitRequest beds = request;
    EXPECT_THROW(add_fit_parameters(beds, "care.hospital_beds", "--fit", 200), ScenarioError);
}

// Without an intervention: the latent period's interval goes on to where
// the statistic crosses (near 3.15), not stopping at the fit (2.28).
TEST(Fit, AnIntervalEndIsWhereTheStatisticCrossesNotWhereASearchStalled)
{
    const FitRequest request = case_request("no_intervention", "2027-01-13", "r0,latent");
    const FitResult fit = run_fit(request);
    ASSERT_EQ(request.parameters[1].key, "latent");
    EXPECT_GT(fit.intervals[1].high, 3.0);
    EXPECT_LT(statistic_at(request, 1, 3.0, fit), PROFILE_THRESHOLD);
    for (std::size_t j = 0; j < 2; ++j) {
        for (const double end : {fit.intervals[j].low, fit.intervals[j].high}) {
            EXPECT_NEAR(statistic_at(request, j, end, fit), PROFILE_THRESHOLD, 0.02)
                << request.parameters[j].key << " at " << end;
        }
    }
}

// With an intermittent intervention the measure jumps: the wide search
// finds at least the best that a search of the box r0 3.9 to 4.1 found
// (RMSE 0.239006, where a narrower search once stopped at 0.24525).
TEST(Fit, AJumpingMeasureIsSearchedWidely)
{
    const FitRequest request = case_request("intermittent_a", "", "r0,latent");
    const FitResult fit = run_fit(request);
    EXPECT_TRUE(measure_jumps(request));
    EXPECT_LE(fit.rmse, 0.239006);
    EXPECT_LE(fit.intervals[0].low, fit.values[0]);
    EXPECT_GE(fit.intervals[0].high, fit.values[0]);
    EXPECT_NE(fit_table(request, fit).find("the measure jumps"), std::string::npos);
    EXPECT_NE(fit_json(request, fit).find("\"measure_jumps\": true"), std::string::npos);
}

// The order the settings are given in changes nothing but the order of the
// answer.
TEST(Fit, TheOrderOfTheKeysChangesNothing)
{
    const FitRequest one = case_request("intermittent_b", "2026-05-13", "latent,infectious");
    const FitRequest other = case_request("intermittent_b", "2026-05-13", "infectious,latent");
    const FitResult a = run_fit(one), b = run_fit(other);
    EXPECT_EQ(a.sse, b.sse);
    EXPECT_LE(a.rmse, 0.198956);
    EXPECT_EQ(a.values[0], b.values[1]);
    EXPECT_EQ(a.values[1], b.values[0]);
    EXPECT_EQ(a.intervals[0].low, b.intervals[1].low);
    EXPECT_EQ(a.intervals[1].high, b.intervals[0].high);
}

// Without bounds each setting is searched over the README's: R_0 0.1 to 20,
// periods 0.1 to 60 days, fractions 0 to 1, E(0), I(0), R(0) 0 to 1000. As
// many as six settings are fitted at once.
TEST(Fit, SettingsWithoutBoundsHaveTheReadmesBounds)
{
    const struct {
        const char* key;
        double low, high;
    } cases[] = {
        {"r0", 0.1, 20.0},
        {"latent", 0.1, 60.0},
        {"care.hospital_stay", 0.1, 60.0},
        {"intermittent.reduction", 0.0, 1.0},
        {"care.icu_fraction", 0.0, 1.0},
        {"initial.E", 0.0, 1000.0},
        {"initial.R", 0.0, 1000.0},
    };
    for (const auto& c : cases) {
        FitRequest request;
        add_fit_parameters(request, c.key, "--fit", 200);
        ASSERT_EQ(request.parameters.size(), 1u) << c.key;
        EXPECT_EQ(request.parameters[0].low, c.low) << c.key;
        EXPECT_EQ(request.parameters[0].high, c.high) << c.key;
    }
    // Six settings at once are taken.
    FitRequest six;
    add_fit_parameters(six, "r0,latent,infectious,initial.E,initial.I,initial.R", "--fit", 200);
    EXPECT_EQ(six.parameters.size(), 6u);
}

TEST(Fit, KeysAndBoundsThatCannotBeFittedAreRefused)
{
    const struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"r1", "--fit: no setting has the key \"r1\""},
        {"axis.y_max", "--fit: \"axis.y_max\" only changes the chart, not the run; it cannot be varied"},
        {"t_max", "--fit: the span cannot be varied (every run must have the same lines)"},
        {"r0,r0", "--fit: \"r0\" is given twice"},
        {"r0=3:2", "--fit: the bounds of \"r0\" must have the low one below the high one"},
        {"r0=2:2", "--fit: the bounds of \"r0\" must have the low one below the high one"},
        {"r0,latent,infectious,initial.E,initial.I,initial.R,one_time.1.reduction",
         "--fit: at most 6 settings are fitted at once"},
        {"r0=1", "--fit: expected KEY or KEY=LOW:HIGH, not \"r0=1\""},
        {"", "--fit: no setting has the key \"\""},
        // Settings that act only at steps: the measure is flat between them.
        {"r0,one_time.1.from",
         "--fit: \"one_time.1.from\" cannot be fitted: a window's day acts only at the 0.25-day "
         "steps (it is in force from the first step at or after it), so the fit's measure is flat "
         "between steps and jumps at them, which the search cannot rank; give it in the scenario "
         "and fit the other settings, or compare a few of its values with sweep or compare"},
        {"one_time.3.to", "--fit: \"one_time.3.to\" cannot be fitted: a window's day acts only at the 0.25-day "
         "steps (it is in force from the first step at or after it), so the fit's measure is flat between steps "
         "and jumps at them, which the search cannot rank; give it in the scenario and fit the other settings, or "
         "compare a few of its values with sweep or compare"},
        {"intermittent.on", "--fit: \"intermittent.on\" cannot be fitted: a threshold acts only when I crosses it "
         "at a step, so the fit's measure is flat between steps and jumps at them, which the search cannot rank; "
         "give it in the scenario and fit the other settings, or compare a few of its values with sweep or compare"},
        {"intermittent.off,r0", "--fit: \"intermittent.off\" cannot be fitted: a threshold acts only when I "
         "crosses it at a step, so the fit's measure is flat between steps and jumps at them, which the search "
         "cannot rank; give it in the scenario and fit the other settings, or compare a few of its values with "
         "sweep or compare"},
    };
    for (const auto& c : cases) {
        FitRequest request;
        try {
            add_fit_parameters(request, c.keys, "--fit", 200);
            ADD_FAILURE() << c.keys << ": not refused";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // The ends of the unit cube are the bounds exactly, though 0.7 plus
    // (3.1 - 0.7) is 3.1000000000000005.
    const FitObjective ends(request_of("", observed_from("", ObservedKind::prevalence, 10), "r0=0.7:3.1"));
    EXPECT_EQ(ends.value_of(0, 0.0), 0.7);
    EXPECT_EQ(ends.value_of(0, 1.0), 3.1);
    // A bound the dialogs refuse is named before any fitting.
    FitRequest request = request_of("", observed_from("", ObservedKind::prevalence, 10), "r0=2:3,latent=0:5");
    // Bounds where every run overflows leave nothing to fit: refused, not a
    // fit of 1e30.
    FitRequest overflowing = request_of("", observed_from("", ObservedKind::prevalence, 10), "r0=1e300:1e301");
    // Either refusal leaves the settings and rates of the last run as they were.
    apply_scenario(read_scenario("r0 = 1.9\nlatent = 4\n", "last.toml"));
    ASSERT_EQ(run_simulation(MODE_NONE, RunOutput{}), RUN_OK);
    const ModelRatesRecord rates = ModelRates;
    const auto unchanged = [&](const char* when) {
        EXPECT_EQ(SimulationSettings.r0, 1.9) << when;
        EXPECT_EQ(SimulationSettings.latent_period, 4.0) << when;
        EXPECT_EQ(std::memcmp(&ModelRates, &rates, sizeof rates), 0) << when;
    };
    try {
        run_fit(request);
        ADD_FAILURE() << "a bound the dialogs refuse was fitted";
    } catch (const ScenarioError& error) {
        EXPECT_STREQ(error.what(), "--fit latent \"0\": a period must not be zero, nor so small that 1/period overflows");
    }
    unchanged("a bound refused");
    try {
        run_fit(overflowing);
        ADD_FAILURE() << "a fit of runs that all overflow";
    } catch (const ScenarioError& error) {
        EXPECT_STREQ(error.what(), "no values within the bounds give a run that stays in the range of numbers, so "
                                   "there is nothing to fit: narrow the bounds of r0");
    }
    unchanged("nothing to fit");
    // A fit of no setting, or of no observations, is refused when made.
    const struct {
        FitRequest request;
        const char* message;
    } empty[] = {
        {FitRequest{}, "a fit needs at least one setting to fit (--fit KEYS)"},
        {request_of("", ObservedData{}, "r0"), "a fit needs observations"},
    };
    for (const auto& e : empty) {
        try {
            FitRun run(e.request);
            ADD_FAILURE() << e.message << ": not refused";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()), e.message);
        }
    }
}

// The README's example gives what the README shows.
TEST(Fit, TheReadmeExampleIsReproduced)
{
    const std::string readme = read_file_bytes(VALDORIC_README);
    const std::string::size_type at = readme.find("    Fit to 90 observations (incidence)");
    ASSERT_NE(at, std::string::npos);
    const std::string shown = readme.substr(at, readme.find("\n\n", at) - at);
    ObservedOptions options;
    options.kind = ObservedKind::incidence;
    options.population = 250000;
    options.day0 = "2026-03-02";
    FitRequest request;
    request.base = read_scenario("t_max = 150\n", "example");
    request.observed = read_observed(read_file_bytes(std::string(VALDORIC_EXAMPLES) + "/cases.csv"),
                                     "cases.csv", options, 150, 0.25);
    add_fit_parameters(request, "r0,infectious", "--fit", 150);
    std::string table = fit_table(request, run_fit(request));
    std::string indented;
    for (std::string::size_type begin = 0; begin < table.size();) {
        const std::string::size_type end = table.find('\n', begin);
        std::string line = table.substr(begin, end - begin);
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        indented += (indented.empty() ? "    " : "\n    ") + line;
        begin = end + 1;
    }
    EXPECT_EQ(indented, shown);
}

TEST(PortableLog, AgreesWithTheLibraryToTheLastBitsAndHasItsEdges)
{
    // Every power of two's neighbourhood, tiny to huge, and the fit's range.
    for (double x = 1e-300; x < 1e300; x *= 1.37) {
        EXPECT_NEAR(portable_log(x), std::log(x), 4 * std::abs(std::log(x)) * 0x1p-52 + 1e-300) << x;
    }
    for (double x = 1e-20; x < 1e6; x *= 1.11) {
        EXPECT_NEAR(portable_log1p(x), std::log1p(x), 4 * std::log1p(x) * 0x1p-52) << x;
    }
    EXPECT_EQ(portable_log(1.0), 0.0);
    EXPECT_EQ(portable_log1p(0.0), 0.0);
    EXPECT_EQ(portable_log(0.0), -INFINITY);
    EXPECT_TRUE(std::isnan(portable_log(-1.0)));
    EXPECT_EQ(portable_log(INFINITY), INFINITY);
}

TEST(ObservedData, FilesThatCannotBeReadSayWhichLine)
{
    const struct {
        const char* text;
        ObservedKind kind;
        double population;
        const char* message;
    } cases[] = {
        {"day,count\n1,5\n2,x\n", ObservedKind::prevalence, 0, "cases.csv:3: the count \"x\" is not a number"},
        {"day,count\n1,5\nsoon,6\n", ObservedKind::prevalence, 0, "cases.csv:3: the day \"soon\" is not a number"},
        {"day,count\n1,-5\n", ObservedKind::prevalence, 0, "cases.csv:2: the count -5 is negative"},
        {"day,count\n2,5\n1,6\n", ObservedKind::prevalence, 0, "cases.csv:3: the days must increase: 1 comes after "
         "2"},
        {"day,count\n2,5\n2,6\n", ObservedKind::prevalence, 0, "cases.csv:3: day 2 is given twice"},
        {"day,count\n1,5\n250,6\n", ObservedKind::prevalence, 0, "cases.csv:3: day 250 is beyond the run's span of 200 days"},
        {"", ObservedKind::prevalence, 0, "cases.csv: the file is empty"},
        {"day,count\n", ObservedKind::prevalence, 0, "cases.csv: no observations after the header"},
        {"day,count\n1,600\n", ObservedKind::prevalence, 500, "cases.csv:2: the count 600 is above the population (500)"},
        {"day,count\n1,2\n", ObservedKind::prevalence, 1, "cases.csv:2: the count 2 is above the population (1)"},
        {"day,count\n1,100001\n", ObservedKind::prevalence, 0, "cases.csv:2: the count 100001 is above the "
         "population (100000 per 100K)"},
        {"when,count\n1,5\n", ObservedKind::prevalence, 0, "cases.csv:1: the header must be \"day,count\" or "
         "\"date,count\", not \"when,count\""},
        {"date,count\n2026-02-30,5\n", ObservedKind::prevalence, 0, "cases.csv:2: \"2026-02-30\" is not a date "
         "(YYYY-MM-DD)"},
        {"day,count\n1.5,5\n", ObservedKind::incidence, 0, "cases.csv:2: a count of incidence is of a whole day "
         "from day 1 on, not day 1.5"},
        // Day 0's new cases or admissions have no day before to count from.
        {"day,count\n0,5\n1,6\n", ObservedKind::incidence, 0, "cases.csv:2: a count of incidence is of a whole day from day 1 on, not day 0"},
        {"day,count\n0,5\n", ObservedKind::admissions, 0, "cases.csv:2: a count of admissions is of a whole day from day 1 on, not day 0"},
        {"day,count\n1.1,5\n", ObservedKind::prevalence, 0, "cases.csv:2: day 1.1 is not on a data line (every "
         "0.25 day)"},
        {"day,count\n1,5,6\n", ObservedKind::prevalence, 0, "cases.csv:2: expected two fields separated by a "
         "comma, not \"1,5,6\""},
        {"day,count\n1,5\n7\n", ObservedKind::prevalence, 0, "cases.csv:3: expected two fields separated by a "
         "comma, not \"7\""},
        {"date,count\n2023-12-31,5\n", ObservedKind::prevalence, -1, "cases.csv:2: 2023-12-31 is before day 0"},
        {"date,count\n1900-02-29,5\n", ObservedKind::prevalence, 0, "cases.csv:2: \"1900-02-29\" is not a date "
         "(YYYY-MM-DD)"},
        {"date,count\n2100-02-29,5\n", ObservedKind::prevalence, 0, "cases.csv:2: \"2100-02-29\" is not a date "
         "(YYYY-MM-DD)"},
        // Without day 0 the first date is day 0, whose new cases have no
        // day before: the message says which day 0 to give.
        {"date,count\n2024-03-01,5\n2024-03-02,6\n", ObservedKind::incidence, 0,
         "cases.csv:2: the first date is day 0 when no day 0 is given, and the count of day 0 "
         "cannot be compared (it needs the day before): give the day before it as day 0 (--day0 2024-02-29)"},
        {"day,count\n1,5\n", ObservedKind::prevalence, -1, "cases.csv:1: day 0 (--day0) is for rows of dates; these rows are day numbers, counted from the run's start"},
        {"day,count\n-1,5\n", ObservedKind::prevalence, 0, "cases.csv:2: the day -1 is before day 0"},
        // Blank lines are passed over but counted.
        {"day,count\n\n1,5\n \t\n1,6\n", ObservedKind::prevalence, 0, "cases.csv:5: day 1 is given twice"},
    };
    for (const auto& c : cases) {
        ObservedOptions options;
        options.kind = c.kind;
        options.population = c.population < 0 ? 0 : c.population;
        options.day0 = c.population < 0 ? "2024-01-01" : "";
        try {
            read_observed(c.text, "cases.csv", options, 200, 0.25);
            ADD_FAILURE() << c.message << ": not refused";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    ObservedOptions undated;
    undated.day0 = "2026-13-01";
    try {
        read_observed("date,count\n2026-12-01,5\n", "cases.csv", undated, 200, 0.25);
        ADD_FAILURE() << "a day 0 that is no date taken";
    } catch (const ScenarioError& error) {
        EXPECT_STREQ(error.what(), "cases.csv: --day0 \"2026-13-01\" is not a date (YYYY-MM-DD)");
    }
    // A population that is not a finite count of at least one.
    for (const double population : {static_cast<double>(INFINITY), 0.5, -3.0}) {
        ObservedOptions options;
        options.population = population;
        EXPECT_THROW(read_observed("day,count\n1,5\n", "cases.csv", options, 200, 0.25), ScenarioError)
            << population;
    }
    // A long field is shown by its start, not echoed whole.
    try {
        read_observed("day,count\n1," + std::string(900000, '9') + "x\n", "long.csv", ObservedOptions{}, 200, 0.25);
        ADD_FAILURE() << "a long field read";
    } catch (const ScenarioError& error) {
        EXPECT_LT(std::string(error.what()).size(), 200u);
        EXPECT_EQ(std::string(error.what()), "long.csv:2: the count \"" + std::string(40, '9') +
                                                 "... (900001 characters)\" is not a number");
    }
    try {
        read_observed(std::string(MAX_OBSERVED_BYTES + 1, '1'), "big.csv", ObservedOptions{}, 200, 0.25);
        ADD_FAILURE() << "a file over the size read";
    } catch (const ScenarioError& error) {
        EXPECT_EQ(std::string(error.what()), "big.csv: the file is larger than 1048576 bytes; observed data are at most that");
    }
    // A file of the size exactly is read (blank lines fill it).
    std::string largest = "day,count\n1,5\n";
    largest.resize(1048576, '\n');
    EXPECT_EQ(read_observed(largest, "largest.csv", ObservedOptions{}, 200, 0.25).rows.size(), 1u);
}

TEST(ObservedData, DatesCountFromDayZeroAndCountsBecomePer100K)
{
    ObservedOptions options;
    options.population = 2000000;
    const ObservedData dated =
        read_observed("Date,Count\n2026-02-27,10\n2026-03-01,40\n", "d.csv", options, 200, 0.25);
    ASSERT_EQ(dated.rows.size(), 2u);
    EXPECT_EQ(dated.rows[0].day, 0.0);
    EXPECT_EQ(dated.rows[1].day, 2.0);  // 2026 is no leap year
    EXPECT_EQ(dated.rows[1].value, 2.0);
    options.day0 = "2026-02-20";
    EXPECT_EQ(read_observed("date,count\n2026-03-01,40\n", "d.csv", options, 200, 0.25).rows[0].day, 9.0);
}

// The model's value for an observation is read from the run's data lines:
// I at the day's line, or the growth of I + R over the day before it.
TEST(ObservedData, TheModelsValueIsReadFromTheDataLines)
{
    const std::vector<SeirState> lines = data_lines("r0 = 3.1\nt_max = 80\n[[one_time]]\nreduction = 0.4\nfrom = 10\nto = 30\n");
    ASSERT_EQ(lines.size(), 321u);
    for (int day = 1; day <= 80; ++day) {
        const SeirState& now = lines[static_cast<std::size_t>(4 * day)];
        const SeirState& before = lines[static_cast<std::size_t>(4 * day - 4)];
        EXPECT_EQ(model_value(lines, 0.25, ObservedKind::prevalence, day), now.I) << day;
        EXPECT_EQ(model_value(lines, 0.25, ObservedKind::incidence, day),
                  (now.I + now.R) - (before.I + before.R)) << day;
    }
    EXPECT_EQ(model_value(lines, 0.25, ObservedKind::prevalence, 2.25), lines[9].I);
    EXPECT_TRUE(std::isnan(model_value(lines, 0.25, ObservedKind::prevalence, 80.25)));
    EXPECT_TRUE(std::isnan(model_value(lines, 0.25, ObservedKind::incidence, 0)));
    EXPECT_TRUE(std::isnan(model_value(lines, 0.25, ObservedKind::prevalence, 1.1)));

    // Beds occupied at the day's line; admissions as the growth of those
    // admitted over the day. Made-up care states tell each apart.
    std::vector<CareLine> care;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double x = static_cast<double>(k);
        care.push_back(CareLine{x, 10 * x, 100 * x, x * x});
    }
    for (int day = 1; day <= 80; ++day) {
        const double now = 4.0 * day, before = now - 4.0;
        EXPECT_EQ(model_value(lines, care, 0.25, ObservedKind::ward, day), 10 * now) << day;
        EXPECT_EQ(model_value(lines, care, 0.25, ObservedKind::icu, day), 100 * now) << day;
        EXPECT_EQ(model_value(lines, care, 0.25, ObservedKind::admissions, day), now * now - before * before) << day;
    }
    EXPECT_TRUE(std::isnan(model_value(lines, {}, 0.25, ObservedKind::ward, 3)));

    // The marks: the observations scaled, and for the daily counts the
    // model's count on every whole day the run has.
    ObservedData data;
    data.rows = {Observation{3, 7, 2}, Observation{10, 2, 3}};
    for (const ObservedKind kind : {ObservedKind::prevalence, ObservedKind::incidence, ObservedKind::admissions}) {
        data.kind = kind;
        const ObservedMarks marks = observed_marks(data, lines, care, 0.25, 2.5);
        ASSERT_EQ(marks.points.size(), 2u);
        EXPECT_EQ(marks.points[1].day, 10);
        EXPECT_EQ(marks.points[1].value, 5);
        if (kind == ObservedKind::prevalence) {
            EXPECT_EQ(marks.label, "observed I");
            EXPECT_TRUE(marks.model.empty());
            continue;
        }
        EXPECT_EQ(marks.label, kind == ObservedKind::incidence ? "observed new I/day" : "observed admissions/day");
        EXPECT_EQ(marks.model_label, kind == ObservedKind::incidence ? "model new I/day" : "model admissions/day");
        ASSERT_EQ(marks.model.size(), 80u);
        for (int day = 1; day <= 80; ++day) {
            const SeirState& now = lines[static_cast<std::size_t>(4 * day)];
            const SeirState& before = lines[static_cast<std::size_t>(4 * day - 4)];
            const double count = kind == ObservedKind::incidence ? (now.I + now.R) - (before.I + before.R)
                                                                 : 16.0 * day * day - 16.0 * (day - 1) * (day - 1);
            EXPECT_EQ(marks.model[static_cast<std::size_t>(day - 1)].day, day);
            EXPECT_EQ(marks.model[static_cast<std::size_t>(day - 1)].value, count * 2.5) << day;
        }
    }
    // Without care states or a scale (a comparison's chart, per 100K): the
    // observations as they are.
    data.kind = ObservedKind::incidence;
    const ObservedMarks plain = observed_marks(data, lines, 0.25);
    ASSERT_EQ(plain.points.size(), 2u);
    EXPECT_EQ(plain.points[0].value, 7);
    EXPECT_EQ(plain.points[1].value, 2);
    ASSERT_EQ(plain.model.size(), 80u);
    EXPECT_EQ(plain.model[4].value, (lines[20].I + lines[20].R) - (lines[16].I + lines[16].R));
}

// What spreadsheets write is read alike: a byte-order mark, CR LF line ends,
// a last row without its line end; leap days where they exist.
TEST(ObservedData, SpreadsheetFilesAndLeapDaysRead)
{
    const std::string plain = "date,count\n2024-02-28,10\n2024-02-29,20\n2024-03-01,30\n";
    const std::string variants[] = {
        plain,
        "\xEF\xBB\xBF" + plain,
        "date,count\r\n2024-02-28,10\r\n2024-02-29,20\r\n2024-03-01,30",
        "\xEF\xBB\xBF" "date,count\n2024-02-28,10\n2024-02-29,20\n2024-03-01,30",
        // A header in capitals, with blanks and a carriage return.
        "DATE , COUNT \r\n2024-02-28,10\n2024-02-29,20\n2024-03-01,30\n",
    };
    for (const std::string& text : variants) {
        const ObservedData data = read_observed(text, "s.csv", ObservedOptions{}, 200, 0.25);
        ASSERT_EQ(data.rows.size(), 3u) << text;
        EXPECT_EQ(data.rows[1].day, 1.0);
        EXPECT_EQ(data.rows[2].day, 2.0);
        EXPECT_EQ(data.rows[2].value, 30.0);
        EXPECT_EQ(data.rows[2].line, 4);
    }
    ObservedOptions options;
    options.day0 = "1999-12-31";
    EXPECT_EQ(read_observed("date,count\n2000-02-29,1\n", "y2k.csv", options, 200, 0.25).rows[0].day,
              60.0);  // 31 of January, 29 of February, 2000 being a leap year
}

// What lies exactly on an edge is read: day 0 and the last day of the span,
// a count of 0 and one of the whole population, the first day of new cases,
// and the date that is day 0.
TEST(ObservedData, ValuesOnTheEdgesAreRead)
{
    const ObservedData edges =
        read_observed("day,count\n0,0\n200,100000\n", "e.csv", ObservedOptions{}, 200, 0.25);
    ASSERT_EQ(edges.rows.size(), 2u);
    EXPECT_EQ(edges.rows[0].day, 0.0);
    EXPECT_EQ(edges.rows[0].value, 0.0);
    EXPECT_EQ(edges.rows[1].day, 200.0);
    EXPECT_EQ(edges.rows[1].value, 100000.0);
    ObservedOptions persons;
    persons.population = 500;
    EXPECT_EQ(read_observed("day,count\n3,500\n", "p.csv", persons, 200, 0.25).rows[0].value, 100000.0);
    ObservedOptions incidence;
    incidence.kind = ObservedKind::incidence;
    EXPECT_EQ(read_observed("day,count\n1,7\n", "i.csv", incidence, 200, 0.25).rows[0].day, 1.0);
    ObservedOptions dated;
    dated.day0 = "2026-03-01";
    EXPECT_EQ(read_observed("date,count\n2026-03-01,4\n", "d.csv", dated, 200, 0.25).rows[0].day, 0.0);
}

// Observations every value fits exactly (nobody is ever infected, and none
// is observed) leave the setting unset: its interval is the whole of its
// bounds, both ends marked.
TEST(Fit, ObservationsEveryValueFitsExactlySetNothing)
{
    ObservedData zeros;
    zeros.kind = ObservedKind::prevalence;
    for (int day = 1; day <= 10; ++day) {
        zeros.rows.push_back(Observation{static_cast<double>(day), 0.0, day + 1});
    }
    const FitResult fit = run_fit(request_of("[initial]\nE = 0\nI = 0\n", zeros, "r0=0.5:4"));
    EXPECT_EQ(fit.sse, 0.0);
    ASSERT_EQ(fit.intervals.size(), 1u);
    EXPECT_EQ(fit.intervals[0].low, 0.5);
    EXPECT_EQ(fit.intervals[0].high, 4.0);
    EXPECT_TRUE(fit.intervals[0].low_at_bound);
    EXPECT_TRUE(fit.intervals[0].high_at_bound);
}

// The table and the JSON of a fit say what it found, whole: a result made by
// hand, with an end at a bound, an interval of more than one piece and a
// measure that jumps (an intermittent intervention).
TEST(Fit, TheTableAndTheJsonSayWhatTheFitFound)
{
    ObservedData observed;
    observed.kind = ObservedKind::incidence;
    for (int day = 1; day <= 3; ++day) {
        observed.rows.push_back(Observation{static_cast<double>(day), 10.0 * day, day + 1});
    }
    const FitRequest request = request_of("[intermittent]\non = 300\n", observed, "r0,latent");
    FitResult result;
    result.values = {2.5, 4.25};
    result.intervals = {FitInterval{2.25, 2.75, true, false, false}, FitInterval{3.5, 5.0, false, true, true}};
    result.sse = 0.5;
    result.rmse = 0.408248;
    result.runs = 1234;
    EXPECT_EQ(fit_table(request, result),
              "Fit to 3 observations (incidence): RMSE of log(1 + x) 0.408248, 1234 model runs\n"
              "setting                        fitted      95% low     95% high\n"
              "r0                                2.5        2.25*        2.75 \n"
              "latent                           4.25         3.5            5* ~\n"
              "* the interval reaches the search bound: the data do not set this end\n"
              "~ values beyond the interval fit within the threshold too: the set is not one\n"
              "  piece, and this is the piece that holds the fit\n"
              "With an intermittent intervention the measure jumps wherever a switch moves by\n"
              "a step, so it has many local minima: this is the best fit of a wide search, and\n"
              "values close to it may fit a little better.\n");
    EXPECT_EQ(fit_json(request, result),
              "{\n  \"observations\": 3,\n  \"kind\": \"incidence\",\n  \"sse\": 0.5,\n  \"rmse\": 0.408248,\n"
              "  \"runs\": 1234,\n  \"measure_jumps\": true,\n  \"fitted\": [\n"
              "    {\"key\": \"r0\", \"value\": 2.5, \"low\": 2.25, \"high\": 2.75, \"low_at_bound\": true, "
              "\"high_at_bound\": false, \"split\": false},\n"
              "    {\"key\": \"latent\", \"value\": 4.25, \"low\": 3.5, \"high\": 5, \"low_at_bound\": false, "
              "\"high_at_bound\": true, \"split\": true}\n  ]\n}\n");
    // Without either mark and with a smooth measure, no notes.
    const FitRequest smooth = request_of("", observed, "r0");
    result.values = {2.5};
    result.intervals = {FitInterval{2.25, 2.75, false, false, false}};
    EXPECT_EQ(fit_table(smooth, result),
              "Fit to 3 observations (incidence): RMSE of log(1 + x) 0.408248, 1234 model runs\n"
              "setting                        fitted      95% low     95% high\n"
              "r0                                2.5        2.25         2.75 \n");
}

}  // namespace
