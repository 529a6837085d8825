// Exact order statistics of many doubles without sorting them: the values
// become integers of the same order (every NaN alike, after +infinity; -0
// just below +0), a histogram over their range finds the few buckets
// that hold the wanted ranks, and only those buckets' values are looked at
// again, level by level, until each rank is known. Linear in the number of
// values. The passes over the values (range, counts, gathering) may each be
// split among threads by parts of the values.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using OrderKey = std::uint64_t;
// A double's sign bit, and the place of the positive numbers among keys.
constexpr OrderKey ORDER_KEY_SIGN = OrderKey{1} << 63;

// The integer of a double's place in the order; and back. Every NaN is one
// key, above +infinity, and comes back as NaN without its sign bit ("nan",
// as the figures between two ranks write it): a NaN's sign and payload
// follow the order in which a compiler puts an operation's operands, so
// they are not the same on every build, and a band's outputs write every
// NaN alike. Inline: a band takes a key of every value.
inline OrderKey order_key(double value)
{
    if (std::isnan(value)) {
        return ~OrderKey{0};
    }
    OrderKey bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & ORDER_KEY_SIGN) != 0 ? ~bits : bits | ORDER_KEY_SIGN;  // negatives in reverse
}

double key_value(OrderKey key);

constexpr int RANK_BUCKETS = 2048;

struct KeyRange {
    OrderKey low = ~OrderKey{0};
    OrderKey high = 0;
    void add(OrderKey key)
    {
        low = key < low ? key : low;
        high = key > high ? key : high;
    }
    void merge(const KeyRange& other)
    {
        low = other.low < low ? other.low : low;
        high = other.high > high ? other.high : high;
    }
};

// The ranks of n values the figures at probabilities p need (type 7:
// floor((n - 1) p), and the next one where the figure lies between two),
// sorted, each once.
std::vector<std::size_t> ranks_for(std::size_t n, const double* probabilities, int count);

// One selection of ranks among values, by passes over their parts.
class RankSelection {
public:
    explicit RankSelection(std::vector<std::size_t> ranks);

    // The buckets over the range of all values; true when every rank is
    // known already (all values alike).
    bool set_range(const KeyRange& range);
    // A part's keys counted into counts[RANK_BUCKETS] (added).
    void count(const OrderKey* keys, std::size_t size, std::uint32_t* counts) const;
    // After the counts of all values: the buckets the ranks lie in.
    void set_counts(const std::uint32_t* counts);
    // A part's keys that lie in those buckets, appended to out.
    void gather(const OrderKey* keys, std::size_t size, std::vector<OrderKey>& out) const;
    // The keys at the ranks (in the ranks' order), from the keys every part
    // gathered (in any order, which this takes apart).
    std::vector<OrderKey> finish(std::vector<OrderKey>& gathered) const;

    // A key's bucket, and whether a rank lies in it (after set_counts).
    int bucket_of(OrderKey key) const { return static_cast<int>((key - low_) >> shift_); }
    bool needs(OrderKey key) const { return needed_[static_cast<std::size_t>(bucket_of(key))]; }

private:
    std::vector<std::size_t> ranks_;
    OrderKey low_ = 0;
    int shift_ = 0;
    bool alike_ = false;
    std::array<bool, RANK_BUCKETS> needed_{};
    std::vector<int> rank_bucket_;        // per rank: its bucket
    std::vector<std::size_t> rank_within_;  // per rank: its rank within the bucket
};

// The values of one quantity line after line, kept in order: a line's
// values are put in order from the order of the line before by insertion
// (one pass where few change places, as members' curves seldom cross), or,
// when that would take more than a few moves per value, sorted afresh by
// their keys' digits. Linear in the number of values either way; a band of
// few members ranks its lines this way, without a selection's buckets.
class KeptOrder {
public:
    explicit KeptOrder(std::size_t n);

    // The keys at the ranks (sorted ranks, in their order) among keys[0] to
    // keys[n - 1], the order kept for the next line.
    std::vector<OrderKey> ranks_of(const OrderKey* keys, const std::vector<std::size_t>& ranks);

private:
    bool insert_in_order(const OrderKey* keys);
    void sort_by_digits(const OrderKey* keys);

    std::vector<std::uint32_t> order_;  // value indices, smallest key first
    std::vector<std::uint32_t> other_;  // the digits' sort's second buffer
};

// All at once on one thread: the keys at the ranks among keys.
std::vector<OrderKey> select_ranks(std::vector<OrderKey> keys, const std::vector<std::size_t>& ranks);

// The type-7 quantile at p of n values of which the ranks' keys are known
// (as ranks_for gave them): x[h] + (h - floor h)(x[h+1] - x[h]) with
// h = (n - 1) p; NaN (without its sign bit, as every NaN a band writes) when
// either order statistic is NaN, or the lower is -infinity and the upper is
// not; for no values, NaN.
double quantile_from_ranks(std::size_t n, const std::vector<std::size_t>& ranks,
                           const std::vector<OrderKey>& keys, double p);
