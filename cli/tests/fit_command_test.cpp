// valdoric-cli fit and run --observed as a user runs them: the fitted
// scenario saved is the one reported, the observations lie over the chart
// where the mapping puts them, and a file that cannot be used is refused
// with its line and nothing written.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "cli/tests/cairo_pixels.h"
#include "cli/tests/cli_runner.h"
#include "tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class FitCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // Prevalence per 100K of a run with R_0 2.5 (the defaults), days 20 to 80.
        const Outcome run = cli("run --data truth.dat");
        ASSERT_EQ(run.status, 0) << run.err;
        std::string csv = "day,count\n";
        for (const std::string& line : lines_of(read_file_bytes("truth.dat"))) {
            const std::vector<std::string> fields = split(line, ' ');
            std::vector<std::string> values;
            for (const std::string& field : fields) {
                if (!field.empty()) values.push_back(field);
            }
            if (values.size() == 7 && values[0] != "%" && std::stoi(values[0]) % 40 == 0 &&
                std::stoi(values[0]) >= 80 && std::stoi(values[0]) <= 320) {
                csv += std::to_string(std::stoi(values[0]) / 4) + "," + values[5] + "\n";
            }
        }
        write_text("cases.csv", csv);
    }
    ScratchFolder folder_;
};

TEST_F(FitCommand, TheSavedScenarioIsTheFitReported)
{
    const Outcome fit = cli("fit --observed cases.csv --fit r0 --json --save-scenario fitted.toml");
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::string::size_type at = fit.out.find("{\"key\": \"r0\"");
    ASSERT_NE(at, std::string::npos) << fit.out;
    const auto figures = json_figures(fit.out.substr(at, fit.out.find('}', at) - at + 1));
    EXPECT_NEAR(std::stod(figures.at("value")), 2.5, 1e-2);
    EXPECT_NE(read_file_bytes("fitted.toml").find("r0 = " + figures.at("value") + "\n"),
              std::string::npos)
        << read_file_bytes("fitted.toml");
    // The same command gives the same bits.
    EXPECT_EQ(cli("fit --observed cases.csv --fit r0 --json").out, fit.out);
    // - is standard output, as for every other output.
    const Outcome shown = cli("fit --observed cases.csv --fit r0 --save-scenario -");
    EXPECT_EQ(shown.out, read_file_bytes("fitted.toml"));
    EXPECT_FALSE(fs::exists("-"));
}

// I is as high on day 60 when R_0 is near 3 (rising) as near 7.5 (falling
// after its peak), so three level observations around day 60 fit both
// stretches of R_0 and none between: the interval is the piece that holds
// the fit and is marked as not the whole set. An R_0 far beyond it, worked
// out from the run's data lines, fits within the threshold.
TEST_F(FitCommand, AnIntervalThatIsNotOnePieceIsMarked)
{
    write_text("level.csv", "day,count\n59,2000\n60,2000\n61,2000\n");
    const Outcome fit = cli("fit --observed level.csv --fit r0 --json");
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::string::size_type at = fit.out.find("{\"key\": \"r0\"");
    ASSERT_NE(at, std::string::npos) << fit.out;
    const auto figures = json_figures(fit.out.substr(at, fit.out.find('}', at) - at + 1));
    EXPECT_EQ(figures.at("split"), "true");
    const double high = std::stod(figures.at("high"));
    const auto whole = json_figures(fit.out);
    const double least = std::stod(whole.at("sse"));
    EXPECT_EQ(whole.at("kind"), "\"prevalence\"");
    EXPECT_EQ(whole.at("observations"), "3");
    EXPECT_NEAR(std::stod(whole.at("rmse")), std::sqrt(least / 3), 1e-12);
    bool beyond_fits = false;
    for (int tenths = 50; tenths <= 100 && !beyond_fits; ++tenths) {
        const Outcome run = cli("run --r0 " + std::to_string(tenths / 10.0) + " --data run.dat");
        ASSERT_EQ(run.status, 0) << run.err;
        double sse = 0.0;
        for (const std::string& line : lines_of(read_file_bytes("run.dat"))) {
            const std::vector<std::string> values = words(line);
            if (values.size() == 7 && values[0] != "%" && (values[1] == "59.00" || values[1] == "60.00" ||
                                                           values[1] == "61.00")) {
                const double d = std::log1p(std::stod(values[5])) - std::log1p(2000.0);
                sse += d * d;
            }
        }
        beyond_fits = tenths / 10.0 > high + 1 && 3 * std::log(sse / least) < 3.84;
    }
    EXPECT_TRUE(beyond_fits);
    const Outcome table = cli("fit --observed level.csv --fit r0");
    EXPECT_NE(table.out.find("~\n~ values beyond the interval fit within the threshold too"), std::string::npos)
        << table.out;
}

TEST_F(FitCommand, TheObservationsAreMarkedWhereTheMappingPutsThem)
{
    ASSERT_EQ(cli("run --observed cases.csv --axis 0,200,0,20000 --chart marks.png").status, 0);
    cairo_surface_t* image = cairo_image_surface_create_from_png("marks.png");
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    int found = 0, tried = 0;
    for (const std::string& line : lines_of(read_file_bytes("cases.csv"))) {
        const std::vector<std::string> fields = split(line, ',');
        if (fields[0] == "day") continue;
        // 2000 logical units over 200 days, 1000 over 20000; device = (x + 200) / 3.
        const int x = (static_cast<int>(std::stod(fields[0]) * 10 + 0.5) + 200) / 3;
        const int y = (1200 - static_cast<int>(std::stod(fields[1]) / 20 + 0.5)) / 3;
        ++tried;
        found += pixel(image, x, y) == make_colour(0, 0, 0) ? 1 : 0;
    }
    EXPECT_EQ(found, tried);
    cairo_surface_destroy(image);
}

TEST_F(FitCommand, TheStudyChartsShowTheObservationsToo)
{
    write_text("one.toml", "name = \"One\"\n");
    for (const std::string& command :
         {std::string("band --range r0=2:3 --samples 20"), std::string("compare one.toml")}) {
        const Outcome drawn = cli(command + " --observed cases.csv --chart study.svg");
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        EXPECT_NE(read_file_bytes("study.svg").find("observed I"), std::string::npos) << command;
        fs::remove("study.svg");
    }
}

// Rows of day numbers are days from the start, with or without a start date
// (which makes day 0 a date only for rows of dates).
TEST_F(FitCommand, RowsOfDaysAreReadBesideAStartDate)
{
    const auto fitted_r0 = [](const Outcome& fit) {
        const auto r0 = json_object_at(fit.out, "{\"key\": \"r0\"");
        return r0.empty() ? std::string("(none)") : r0.at("value");
    };
    const Outcome plain = cli("fit --observed cases.csv --fit r0 --json");
    const Outcome dated = cli("fit --observed cases.csv --fit r0 --json --start-date 2027-01-04");
    ASSERT_EQ(dated.status, 0) << dated.err;
    EXPECT_EQ(fitted_r0(dated), fitted_r0(plain));
}

// The fit's chart is the run of the fitted scenario with the observations,
// drawn as run draws it; counts of care in the care view.
TEST_F(FitCommand, TheFitsChartIsTheFittedRunsChart)
{
    ASSERT_EQ(cli("fit --observed cases.csv --fit r0 --chart fit.svg --save-scenario fitted.toml").status, 0);
    ASSERT_EQ(cli("run --scenario fitted.toml --observed cases.csv --chart run.svg").status, 0);
    EXPECT_EQ(read_file_bytes("fit.svg"), read_file_bytes("run.svg"));
    EXPECT_NE(read_file_bytes("fit.svg").find("observed I"), std::string::npos);

    const std::string care = " --care 0.03,4,7,0.25,11 --population 250000";
    write_text("admitted.csv", "day,count\n10,0.05\n20,0.3\n30,1.5\n40,6\n50,18\n60,35\n");
    const Outcome fit = cli("fit --observed admitted.csv --kind admissions --fit r0 --chart fit.svg"
                            " --save-scenario fitted.toml" + care);
    ASSERT_EQ(fit.status, 0) << fit.err;
    ASSERT_EQ(cli("run --scenario fitted.toml --view care --observed admitted.csv --kind admissions"
                  " --chart run.svg").status, 0);
    const std::string svg = read_file_bytes("fit.svg");
    EXPECT_EQ(svg, read_file_bytes("run.svg"));
    for (const char* text : {"ward beds occupied", "observed admissions/day", "model admissions/day"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
}

TEST_F(FitCommand, FilesThatCannotBeUsedAreRefusedWithNothingWritten)
{
    write_text("bad.csv", "day,count\n10,5\n12,-3\n");
    write_text("late.csv", "day,count\n10,5\n300,3\n");
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--observed bad.csv --fit r0", "bad.csv:3: the count -3 is negative"},
        {"--observed late.csv --fit r0", "late.csv:3: day 300 is beyond the run's span of 200 days"},
        {"--observed missing.csv --fit r0", "--observed missing.csv: cannot be read: No such file or directory"},
        {"--observed . --fit r0", "--observed .: is a folder, not a CSV file"},
        {"--observed cases.csv --fit r0 --kind weekly", "--kind weekly: expects prevalence, incidence, admissions, ward or icu"},
        {"--observed cases.csv --fit r0 --population 0", "--population \"0\": the population must be a whole number from 1 to 10000000000"},
        {"--observed cases.csv --fit r0 --population inf", "--population \"inf\": an entry must begin with a finite decimal number"},
        {"--observed cases.csv --fit axis.x_max", "--fit: \"axis.x_max\" only changes the chart, not the run; it cannot be varied"},
        {"--observed cases.csv --fit intermittent.on", "--fit: \"intermittent.on\" cannot be fitted: a threshold acts only when I crosses it at a step, so the fit's measure is flat between steps and jumps at them, which the search cannot rank; give it in the scenario and fit the other settings, or compare a few of its values with sweep or compare"},
        {"--observed cases.csv --fit r0=1e300:1e301", "no values within the bounds give a run that stays in the range of numbers, so there is nothing to fit: narrow the bounds of r0"},
    };
    for (const auto& c : cases) {
        const Outcome refused =
            cli(std::string("fit ") + c.arguments + " --chart out.png --save-scenario out.toml");
        EXPECT_EQ(refused.status, 2) << c.arguments;
        expect_refusal(refused, c.message, c.arguments);
        EXPECT_FALSE(fs::exists("out.png") || fs::exists("out.toml")) << c.arguments;
    }
    expect_refusal(cli("run --observed bad.csv --chart out.png"), "bad.csv:3: the count -3 is negative", "run");
    EXPECT_FALSE(fs::exists("out.png"));
}

}  // namespace
