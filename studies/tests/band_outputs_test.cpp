// The band's outputs stay byte for byte what they were when members were
// advanced one at a time and ranked by sorting: a table of bands (grid and
// Sobol points, one and two threads, interventions switching at different
// steps, members that overflow, R(t) and dates, few members and many),
// each output's FNV-1a hash against the one recorded then. One change: a
// NaN at a rank was written with the sign its member's arithmetic left it
// ("-nan" or "nan", not the same on every build); every NaN is now "nan",
// and the hashes of the bands with NaNs were recorded from the outputs then
// with "-nan" written "nan".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scenario/scenario_file.h"
#include "studies/band.h"

namespace {

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

struct Case {
    const char* toml;
    std::vector<std::string> ranges;
    BandDesign design;
    unsigned long long count;
    bool with_rt;
    std::uint64_t csv, json_i, json_s;  // recorded hashes
};

Band band_of(const Case& c, int threads)
{
    BandRequest request;
    request.base = read_scenario(c.toml, "base.toml");
    for (const std::string& range : c.ranges) {
        add_band_range(request, range, "--range " + range);
    }
    request.design = c.design;
    request.count = c.count;
    request.threads = threads;
    request.with_rt = c.with_rt;
    return run_band(request);
}

const Case CASES[] = {
    {"t_max = 120\n", {"r0=2:3"}, BandDesign::grid, 5, false, 0x3e178aa23ddf7e0dULL, 0xaf003f3545ac1120ULL, 0xad31b172ea5b39e2ULL},
    {"t_max = 150\n", {"r0=1.5:3.5", "latent=3:6"}, BandDesign::sobol, 300, false, 0x99400fbaf335ac67ULL, 0x3a08f813a93a3b73ULL, 0xb5b8e4ec62bf77e8ULL},
    {"t_max = 150\n[intermittent]\non = 200\noff = 50\n", {"intermittent.reduction=0.3:0.9", "r0=2:3.5"},
     BandDesign::sobol, 200, false, 0xf0c7dafac0302b30ULL, 0x15627378d4cc4a1eULL, 0xab7b75005c6174fcULL},
    {"t_max = 100\n[[one_time]]\nreduction = 0.5\nfrom = 20\nto = 50\n", {"r0=2:1e40", "infectious=3:7"},
     BandDesign::grid, 4, false, 0x210751be68200a14ULL, 0x6e7ef2ecdb196c85ULL, 0xdc0e8b2c53c15f10ULL},
    {"t_max = 90\nstart_date = 2027-03-01\npopulation = 250000\n[[one_time]]\nreduction = 0.4\nfrom = 15\nto = 40\n",
     {"one_time.1.to=30:60", "r0=2:3", "initial.E=1:10"}, BandDesign::sobol, 150, true, 0xde23141bedf4f91cULL, 0x18ce122d499e93d6ULL, 0x75e2b1b4a51abaf4ULL},
    // Bands of more members than keep their order: ranked by buckets.
    {"t_max = 60\n", {"r0=1.5:3.5", "latent=3:6"}, BandDesign::sobol, 5000, false, 0x4b75dd7d282207c8ULL, 0xbf2bd2da4cd19c21ULL, 0x2bdde1fe4927afc8ULL},
    {"t_max = 40\n[intermittent]\non = 100\noff = 20\n", {"r0=2:1e40", "intermittent.reduction=0.2:0.9"},
     BandDesign::grid, 70, false, 0x272efafa15f5ee43ULL, 0xa1295f4ac6e3d88bULL, 0xdde3f1dc263038beULL},
};

TEST(BandOutputs, AreTheRecordedBytesOnOneAndTwoThreads)
{
    for (const Case& c : CASES) {
        for (const int threads : {1, 2}) {
            const Band band = band_of(c, threads);
            const std::uint64_t csv = fnv1a(band_csv(band));
            const std::uint64_t json_i = fnv1a(band_json(band, c.with_rt ? QUANTITY_RT : 2));
            const std::uint64_t json_s = fnv1a(band_json(band, 0) + band_table(band));
            EXPECT_EQ(csv, c.csv) << c.toml << " threads " << threads;
            EXPECT_EQ(json_i, c.json_i) << c.toml << " threads " << threads;
            EXPECT_EQ(json_s, c.json_s) << c.toml << " threads " << threads;
            // Without its lines (the page's summary), the same object up to them.
            const std::string whole = band_json(band, 2), head = band_json(band, 2, false);
            const std::string::size_type lines = whole.find(",\n  \"lines\": [");
            ASSERT_NE(lines, std::string::npos);
            EXPECT_EQ(head, whole.substr(0, lines) + "\n}\n") << c.toml;
        }
    }
}

// A band shows what it has of the quantity asked for (the page may ask for
// another than the band was made for): R(t) or care of a band without them
// show R, and a number below the compartments shows S.
TEST(BandOutputs, AQuantityTheBandLacksShowsTheNearest)
{
    const Band band = band_of(CASES[0], 1);
    ASSERT_FALSE(band.request.with_rt);
    ASSERT_FALSE(band.request.base.care);
    const std::string recovered = band_json(band, 3);
    for (const int asked : {QUANTITY_RT, QUANTITY_WARD, QUANTITY_OVER}) {
        EXPECT_EQ(band_json(band, asked), recovered) << asked;
        EXPECT_EQ(band_picture(band, asked).compartment, 3) << asked;
    }
    EXPECT_EQ(band_json(band, -1), band_json(band, 0));
    EXPECT_NE(recovered, band_json(band, 0));
}

}  // namespace
