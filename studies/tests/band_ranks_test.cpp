// Ranks chosen without sorting are the ranks of the sorted values: for
// ties, NaNs of both signs, -0 and +0, subnormals and infinities, values
// crowded into a sliver of their range (several levels of buckets) and
// values split into parts as threads split them; and those of an order kept
// from line to line. The reference sorts with
// a comparator written here, apart from the order keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "studies/band.h"
#include "studies/band_ranks.h"

namespace {

// NaNs last (all alike), -0 before +0.
bool before(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return !std::isnan(a) && std::isnan(b);
    }
    if (a == b) {
        return std::signbit(a) && !std::signbit(b);
    }
    return a < b;
}

std::vector<double> sorted_copy(std::vector<double> values)
{
    std::sort(values.begin(), values.end(), before);
    return values;
}

// The same value, or both NaN (every NaN comes back as one).
bool same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Case {
    std::string name;
    std::vector<double> values;
};

std::vector<Case> cases()
{
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> uniform(-1e3, 1e3);
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::vector<Case> table;
    for (const std::size_t n : {1u, 2u, 7u, 48u, 49u, 1000u, 100003u}) {
        Case c{"uniform " + std::to_string(n), {}};
        for (std::size_t k = 0; k < n; ++k) {
            c.values.push_back(uniform(random));
        }
        table.push_back(c);
    }
    Case ties{"three values", {}};
    for (int k = 0; k < 5000; ++k) {
        ties.values.push_back(static_cast<double>(random() % 3));
    }
    table.push_back(ties);
    table.push_back(Case{"all alike", std::vector<double>(777, 5.25)});
    Case zeros{"signed zeros", {}};
    for (int k = 0; k < 301; ++k) {
        zeros.values.push_back(random() % 2 ? -0.0 : 0.0);
    }
    table.push_back(zeros);
    Case odd{"subnormals, infinities, NaNs", {}};
    const double specials[] = {tiny, -tiny, 3 * tiny, inf, -inf, NAN, -NAN, 0.0, -0.0,
                               std::numeric_limits<double>::max(), -1e-300, 1e300};
    for (int k = 0; k < 4000; ++k) {
        odd.values.push_back(k % 3 == 0 ? uniform(random) : specials[random() % 12]);
    }
    table.push_back(odd);
    Case nans{"mostly NaN", std::vector<double>(999, -NAN)};
    nans.values[500] = 1.0;
    nans.values[7] = NAN;
    table.push_back(nans);
    // A million values within a few units in the last place of one another
    // but for two far out: the first buckets hold them all, and the next
    // levels must split them.
    Case crowded{"crowded", {}};
    for (int k = 0; k < 1000000; ++k) {
        crowded.values.push_back(std::nextafter(1.0, 2.0) + static_cast<double>(random() % 5) * 1e-16);
    }
    crowded.values[10] = -1e308;
    crowded.values[20] = inf;
    table.push_back(crowded);
    return table;
}

// Every rank for a few values, the band's ranks and some more for many.
std::vector<std::size_t> ranks_to_check(std::size_t n)
{
    std::vector<std::size_t> ranks;
    if (n <= 64) {
        for (std::size_t r = 0; r < n; ++r) {
            ranks.push_back(r);
        }
        return ranks;
    }
    ranks = ranks_for(n, BAND_PROBABILITIES, BAND_FIGURES);
    for (const std::size_t r : {std::size_t{1}, n / 3, n - 2}) {
        ranks.push_back(r);
    }
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    return ranks;
}

// The passes as the band runs them: each part's range, counts and gathered
// keys, put together.
std::vector<OrderKey> select_in_parts(const std::vector<double>& values,
                                      const std::vector<std::size_t>& ranks, int parts)
{
    const std::size_t n = values.size();
    std::vector<OrderKey> keys;
    for (const double v : values) {
        keys.push_back(order_key(v));
    }
    RankSelection selection(ranks);
    KeyRange range;
    for (int p = 0; p < parts; ++p) {
        KeyRange part;
        for (std::size_t k = n * p / parts; k < n * (p + 1) / parts; ++k) {
            part.add(keys[k]);
        }
        range.merge(part);
    }
    if (!selection.set_range(range)) {
        std::vector<std::uint32_t> counts(RANK_BUCKETS, 0);
        for (int p = 0; p < parts; ++p) {
            const std::size_t first = n * p / parts, last = n * (p + 1) / parts;
            selection.count(keys.data() + first, last - first, counts.data());
        }
        selection.set_counts(counts.data());
    }
    std::vector<OrderKey> gathered;
    for (int p = parts - 1; p >= 0; --p) {  // the parts' order must not matter
        const std::size_t first = n * p / parts, last = n * (p + 1) / parts;
        selection.gather(keys.data() + first, last - first, gathered);
    }
    return selection.finish(gathered);
}

TEST(BandRanks, SelectedRanksAreThoseOfTheSortedValues)
{
    for (const Case& c : cases()) {
        const std::vector<double> sorted = sorted_copy(c.values);
        const std::vector<std::size_t> ranks = ranks_to_check(c.values.size());
        std::vector<OrderKey> keys;
        for (const double v : c.values) {
            keys.push_back(order_key(v));
        }
        const std::vector<OrderKey> whole = select_ranks(keys, ranks);
        const std::vector<OrderKey> in_three = select_in_parts(c.values, ranks, 3);
        ASSERT_EQ(whole.size(), ranks.size()) << c.name;
        ASSERT_EQ(in_three.size(), ranks.size()) << c.name;
        for (std::size_t k = 0; k < ranks.size(); ++k) {
            const double expected = sorted[ranks[k]];
            EXPECT_TRUE(same(key_value(whole[k]), expected))
                << c.name << ": rank " << ranks[k] << " is " << key_value(whole[k]) << ", sorted "
                << expected;
            EXPECT_TRUE(same(key_value(in_three[k]), expected))
                << c.name << " in parts: rank " << ranks[k];
        }
    }
}

// Lines of values that change a little (few change places) or a lot (the
// order is sorted afresh), with ties and values out of the ordinary: the
// kept order's ranks are the sorted values' at every line.
TEST(BandRanks, AKeptOrderGivesTheRanksOfEveryLine)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double specials[] = {NAN, -NAN, INFINITY, -INFINITY, 0.0, -0.0, 4.9e-324};
    for (const std::size_t n : {1u, 2u, 5u, 300u, 3000u}) {
        for (const double shake : {0.0, 1e-4, 0.05, 1.0}) {
            std::vector<double> values(n);
            for (double& v : values) {
                v = unit(random);
            }
            KeptOrder order(n);
            const std::vector<std::size_t> ranks = ranks_to_check(n);
            for (int line = 0; line < 40; ++line) {
                for (double& v : values) {
                    v += shake * (unit(random) - 0.5);
                    if (random() % 500 == 0) {
                        v = specials[random() % 7];
                    } else if (std::isnan(v) || std::isinf(v)) {
                        v = unit(random);
                    } else if (random() % 50 == 0) {
                        v = std::round(v * 4) / 4;  // ties
                    }
                }
                std::vector<OrderKey> keys;
                for (const double v : values) {
                    keys.push_back(order_key(v));
                }
                const std::vector<OrderKey> found = order.ranks_of(keys.data(), ranks);
                const std::vector<double> sorted = sorted_copy(values);
                for (std::size_t k = 0; k < ranks.size(); ++k) {
                    ASSERT_TRUE(same(key_value(found[k]), sorted[ranks[k]]))
                        << n << " values, shake " << shake << ", line " << line << ", rank " << ranks[k];
                }
            }
        }
    }
}

// Values a few units of the last place apart, shuffled anew at each line:
// only the keys' lowest bits tell them apart, and each line is sorted afresh.
// The first value alone is far from the rest (its high bits differ from
// theirs, which all agree) and stays first.
TEST(BandRanks, AKeptOrderTellsValuesOneUlpApart)
{
    std::mt19937_64 random(6);
    const std::size_t n = 3000;
    std::vector<double> values{3.0};
    double v = 1.0;
    for (std::size_t k = 1; k < n; ++k) {
        values.push_back(v);
        v = std::nextafter(v, 2.0);
    }
    KeptOrder order(n);
    std::vector<std::size_t> ranks(n);
    for (std::size_t r = 0; r < n; ++r) {
        ranks[r] = r;
    }
    for (int line = 0; line < 3; ++line) {
        std::shuffle(values.begin() + 1, values.end(), random);
        std::vector<OrderKey> keys;
        for (const double value : values) {
            keys.push_back(order_key(value));
        }
        const std::vector<OrderKey> found = order.ranks_of(keys.data(), ranks);
        const std::vector<double> sorted = sorted_copy(values);
        for (std::size_t r = 0; r < n; ++r) {
            ASSERT_TRUE(same(key_value(found[r]), sorted[r])) << "line " << line << ", rank " << r;
        }
    }
}

TEST(BandRanks, QuantilesAreType7OfTheSortedValues)
{
    for (const Case& c : cases()) {
        const std::vector<double> sorted = sorted_copy(c.values);
        const std::size_t n = sorted.size();
        const std::vector<std::size_t> ranks = ranks_for(n, BAND_PROBABILITIES, BAND_FIGURES);
        std::vector<OrderKey> keys;
        for (const double v : c.values) {
            keys.push_back(order_key(v));
        }
        const std::vector<OrderKey> selected = select_ranks(keys, ranks);
        for (const double p : BAND_PROBABILITIES) {
            // x[h] + (h - floor h)(x[h+1] - x[h]), NaN when either is NaN.
            const double h = static_cast<double>(n - 1) * p;
            const std::size_t lo = static_cast<std::size_t>(std::floor(h));
            double expected = sorted[lo];
            if (h != std::floor(h) && lo + 1 < n) {
                const double a = sorted[lo], b = sorted[lo + 1];
                expected = std::isnan(a) || std::isnan(b) ? NAN : a == b ? a : a + (h - std::floor(h)) * (b - a);
            }
            const double found = quantile_from_ranks(n, ranks, selected, p);
            EXPECT_TRUE(std::isnan(expected) ? std::isnan(found) : same(found, expected))
                << c.name << " p " << p << ": " << found << " against " << expected;
        }
    }
}

TEST(BandRanks, RanksForTheFiguresAreTheOrderStatisticsType7Reads)
{
    EXPECT_EQ(ranks_for(0, BAND_PROBABILITIES, BAND_FIGURES), std::vector<std::size_t>{});
    EXPECT_EQ(ranks_for(1, BAND_PROBABILITIES, BAND_FIGURES), std::vector<std::size_t>{0});
    // h = 100 p: whole for every probability.
    EXPECT_EQ(ranks_for(101, BAND_PROBABILITIES, BAND_FIGURES),
              (std::vector<std::size_t>{0, 5, 25, 50, 75, 95, 100}));
    // h = 9 p: 0.45, 2.25, 4.5, 6.75, 8.55 lie between two.
    EXPECT_EQ(ranks_for(10, BAND_PROBABILITIES, BAND_FIGURES),
              (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(BandRanks, OrderKeysKeepTheOrderAndComeBack)
{
    const double values[] = {-INFINITY, -1e308, -1.0, -4.9e-324, -0.0, 0.0, 4.9e-324,
                             2.2250738585072014e-308, 1.0, 1.7976931348623157e308, INFINITY, NAN};
    for (std::size_t k = 0; k < std::size(values); ++k) {
        EXPECT_TRUE(same(key_value(order_key(values[k])), values[k])) << values[k];
        if (k > 0) {
            EXPECT_LT(order_key(values[k - 1]), order_key(values[k])) << values[k];
        }
    }
    // Every NaN is one, written without its sign.
    EXPECT_EQ(order_key(-NAN), order_key(NAN));
    EXPECT_FALSE(std::signbit(key_value(order_key(-NAN))));
}

}  // namespace
