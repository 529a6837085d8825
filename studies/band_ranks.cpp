/*
 * Ranks many keys without a full sort. A RankSelection is used in this order: set_range over all
 * keys, count over every part into one zeroed counts array, set_counts, gather from every part,
 * then finish. finish hands each needed bucket's keys to select_ranks, which sorts at most SMALL
 * keys outright and otherwise runs a new selection over that bucket alone, so a crowded bucket is
 * split again at a finer width. KeptOrder carries an index order from line to line and falls back
 * to a radix sort when insertion costs too much. quantile_from_ranks turns the keys found at
 * ranks_for's ranks into type-7 quantiles.
 */
#include "studies/band_ranks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Below this many keys a level sorts them: a histogram costs more.
constexpr std::size_t SMALL = 256;

// The count of bits up to the highest set bit: 0 gives 0, 5 gives 3.
int bit_width(OrderKey value)
{
    int width = 0;
    while (value != 0) {
        ++width;
        value >>= 1;
    }
    return width;
}

}  // namespace

double key_value(OrderKey key)
{
    // The all-ones key is the single NaN key; copysign returns it with the sign bit clear.
    if (key == ~OrderKey{0}) {
        return std::copysign(NAN, 1.0);
    }
    // Reverses order_key: a key with the top bit set came from a non-negative double, so clearing
    // that bit gives its bits back (+1.0, key 0xBFF0..., returns 0x3FF0...); any other key is a
    // negative double's complement and is complemented back.
    const OrderKey bits = (key & ORDER_KEY_SIGN) != 0 ? key & ~ORDER_KEY_SIGN : ~key;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<std::size_t> ranks_for(std::size_t n, const double* probabilities, int count)
{
    std::vector<std::size_t> ranks;
    if (n == 0) {
        return ranks;
    }
    for (int k = 0; k < count; ++k) {
        // With n = 11, p = 0.25 gives h = 2.5 and ranks 2 and 3, while p = 0.5 gives h = 5 and
        // rank 5 alone.
        const double h = static_cast<double>(n - 1) * probabilities[k];
        const double floor_h = std::floor(h);
        const std::size_t lo = static_cast<std::size_t>(floor_h);
        ranks.push_back(lo);
        if (h - floor_h != 0.0 && lo + 1 < n) {
            ranks.push_back(lo + 1);
        }
    }
    // set_counts and finish need the ranks ascending, and a rank two figures share appears once.
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    return ranks;
}

RankSelection::RankSelection(std::vector<std::size_t> ranks)
    : ranks_(std::move(ranks)), rank_bucket_(ranks_.size()), rank_within_(ranks_.size())
{
}

bool RankSelection::set_range(const KeyRange& range)
{
    low_ = range.low;
    // All keys equal: every rank is known without counting.
    alike_ = range.low == range.high;
    // Buckets over the range, RANK_BUCKETS at most.
    shift_ = std::max(0, bit_width(range.high - range.low) - 11);
    return alike_;
}

void RankSelection::count(const OrderKey* keys, std::size_t size, std::uint32_t* counts) const
{
    for (std::size_t k = 0; k < size; ++k) {
        // Counts are added, so the caller zeroes them first.
        ++counts[bucket_of(keys[k])];
    }
}

void RankSelection::set_counts(const std::uint32_t* counts)
{
    // Buckets are walked with a running start, and a rank falls in bucket b when start <= rank <
    // start + counts[b]. Counts 5, 0, 7 put rank 6 in bucket 2, 1 within it. Ranks must be
    // ascending and below the total count.
    needed_.fill(false);
    std::size_t start = 0;
    std::size_t r = 0;
    for (int b = 0; b < RANK_BUCKETS && r < ranks_.size(); ++b) {
        const std::size_t end = start + counts[b];
        while (r < ranks_.size() && ranks_[r] < end) {
            rank_bucket_[r] = b;
            rank_within_[r] = ranks_[r] - start;
            needed_[static_cast<std::size_t>(b)] = true;
            ++r;
        }
        start = end;
    }
}

void RankSelection::gather(const OrderKey* keys, std::size_t size, std::vector<OrderKey>& out) const
{
    for (std::size_t k = 0; k < size; ++k) {
        // needs reads needed_, so it holds only after set_counts.
        if (needs(keys[k])) {
            out.push_back(keys[k]);
        }
    }
}

std::vector<OrderKey> RankSelection::finish(std::vector<OrderKey>& gathered) const
{
    if (alike_) {
        return std::vector<OrderKey>(ranks_.size(), low_);
    }
    // The gathered keys by bucket, then each bucket's ranks among its keys.
    std::vector<OrderKey> keys(ranks_.size());
    std::size_t r = 0;
    // Ascending ranks fall in non-decreasing buckets, so each bucket's ranks are consecutive and
    // its keys are picked out of gathered once.
    while (r < ranks_.size()) {
        const int b = rank_bucket_[r];
        std::vector<OrderKey> in_bucket;
        for (const OrderKey key : gathered) {
            if (bucket_of(key) == b) {
                in_bucket.push_back(key);
            }
        }
        std::vector<std::size_t> within;
        const std::size_t first = r;
        while (r < ranks_.size() && rank_bucket_[r] == b) {
            within.push_back(rank_within_[r]);
            ++r;
        }
        const std::vector<OrderKey> found = select_ranks(std::move(in_bucket), within);
        // The found keys fill the positions of that bucket's ranks, keeping the ranks' order.
        std::copy(found.begin(), found.end(), keys.begin() + static_cast<std::ptrdiff_t>(first));
    }
    return keys;
}

// Begins with the identity order; other_ is as long, for the radix passes.
KeptOrder::KeptOrder(std::size_t n) : order_(n), other_(n)
{
    for (std::size_t k = 0; k < n; ++k) {
        order_[k] = static_cast<std::uint32_t>(k);
    }
}

std::vector<OrderKey> KeptOrder::ranks_of(const OrderKey* keys, const std::vector<std::size_t>& ranks)
{
    // Starts from the last line's order; when insertion gives up, order_ is still a permutation
    // and the radix sort orders it.
    if (!insert_in_order(keys)) {
        sort_by_digits(keys);
    }
    std::vector<OrderKey> found;
    for (const std::size_t r : ranks) {
        // order_[r] is the index of the r-th smallest key.
        found.push_back(keys[order_[r]]);
    }
    return found;
}

bool KeptOrder::insert_in_order(const OrderKey* keys)
{
    // Each value moved down past larger ones; a few moves per value at
    // most, or the digits sort them.
    const std::size_t n = order_.size();
    // The budget is 8 moves per value over the whole pass, e.g. 8000 for 1000 values.
    std::size_t moves_left = 8 * n;
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t index = order_[i];
        const OrderKey key = keys[index];
        std::size_t j = i;
        // A strict > leaves equal keys in their earlier order.
        while (j > 0 && keys[order_[j - 1]] > key) {
            order_[j] = order_[j - 1];
            --j;
            if (--moves_left == 0) {
                // The index being placed goes back into the gap, so order_ holds each index once
                // after the early return.
                order_[j] = index;
                return false;
            }
        }
        order_[j] = index;
    }
    return true;
}

void KeptOrder::sort_by_digits(const OrderKey* keys)
{
    // Least significant digit first, eleven bits at a time, each pass
    // stable; a digit every key shares is passed over.
    constexpr int BITS = 11;
    const std::size_t n = order_.size();
    OrderKey all_and = ~OrderKey{0}, all_or = 0;
    for (std::size_t k = 0; k < n; ++k) {
        all_and &= keys[k];
        all_or |= keys[k];
    }
    // Bits where some keys have 0 and others 1; a digit with none of them would leave the order
    // unchanged, so its pass is skipped.
    const OrderKey differing = all_and ^ all_or;
    std::vector<std::size_t> counts(std::size_t{1} << BITS);
    // Shifts 0, 11, ..., 55 make six passes; the last mask keeps only bits 55 to 63, since higher
    // ones shift out.
    for (int shift = 0; shift < 64; shift += BITS) {
        const OrderKey mask = ((OrderKey{1} << BITS) - 1) << shift;
        if ((differing & mask) == 0) {
            continue;
        }
        std::fill(counts.begin(), counts.end(), 0);
        for (const std::uint32_t index : order_) {
            ++counts[static_cast<std::size_t>((keys[index] & mask) >> shift)];
        }
        // The counts become the start offsets: counts 2, 0, 3 turn into 0, 2, 2.
        std::size_t start = 0;
        for (std::size_t& count : counts) {
            const std::size_t c = count;
            count = start;
            start += c;
        }
        // Walking the current order keeps each pass stable; the swap makes the scattered indices
        // the order for the next pass.
        for (const std::uint32_t index : order_) {
            other_[counts[static_cast<std::size_t>((keys[index] & mask) >> shift)]++] = index;
        }
        order_.swap(other_);
    }
}

std::vector<OrderKey> select_ranks(std::vector<OrderKey> keys, const std::vector<std::size_t>& ranks)
{
    // Ranks index straight into the sorted keys, so each must be below keys.size().
    if (keys.size() <= SMALL) {
        std::sort(keys.begin(), keys.end());
        std::vector<OrderKey> found;
        for (const std::size_t r : ranks) {
            found.push_back(keys[r]);
        }
        return found;
    }
    // A level of the same passes over the keys themselves.
    RankSelection selection(ranks);
    KeyRange range;
    for (const OrderKey key : keys) {
        range.add(key);
    }
    if (selection.set_range(range)) {
        return selection.finish(keys);
    }
    std::vector<std::uint32_t> counts(RANK_BUCKETS, 0);
    for (const OrderKey key : keys) {
        // Every key is counted but only the needed buckets' keys are gathered, and finish selects
        // within those.
        ++counts[static_cast<std::size_t>(selection.bucket_of(key))];
    }
    selection.set_counts(counts.data());
    std::vector<OrderKey> gathered;
    for (const OrderKey key : keys) {
        if (selection.needs(key)) {
            gathered.push_back(key);
        }
    }
    return selection.finish(gathered);
}

double quantile_from_ranks(std::size_t n, const std::vector<std::size_t>& ranks,
                           const std::vector<OrderKey>& keys, double p)
{
    if (n == 0) {
        return NAN;
    }
    // A rank's key sits at the rank's position in the sorted ranks, so the rank must be one that
    // ranks_for listed.
    const auto at = [&](std::size_t rank) {
        const std::size_t k = static_cast<std::size_t>(
            std::lower_bound(ranks.begin(), ranks.end(), rank) - ranks.begin());
        return key_value(keys[k]);
    };
    // n = 11, p = 0.25: h = 2.5, lo = 2, fraction 0.5, giving x2 + 0.5 (x3 - x2).
    const double h = static_cast<double>(n - 1) * p;
    const double floor_h = std::floor(h);
    const std::size_t lo = static_cast<std::size_t>(floor_h);
    const double fraction = h - floor_h;
    const double a = at(lo);
    // A whole h, or a top rank with no next one, needs only the lower key.
    if (fraction == 0.0 || lo + 1 >= n) {
        return a;
    }
    const double b = at(lo + 1);
    if (std::isnan(a) || std::isnan(b)) {
        return NAN;
    }
    if (a == b) {
        return a;  // also for infinities, where b - a is not a number
    }
    // -inf and a number give a NaN of the processor's making: written as
    // every NaN is.
    const double value = a + fraction * (b - a);
    return std::isnan(value) ? NAN : value;
}
