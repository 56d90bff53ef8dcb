/*
 * Sorts places in space so that neighbours come close together: KeyOf turns a position into a
 * 30-bit key by interleaving the bits of its three cell numbers, and OrderOfKeys returns the
 * indices that put such keys in rising order.
 */
#include "model/SpaceOrder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBitsPerAxis = 10;
constexpr std::uint32_t kCellsPerAxis = 1u << kBitsPerAxis;

// The bits of `cell` spread to every third bit.
std::uint32_t Spread(std::uint32_t cell) {
    // Keeps ten bits, then moves them apart in halves: 5 (binary 101) becomes 65 (binary 1000001).
    cell &= kCellsPerAxis - 1;
    cell = (cell | cell << 16) & 0x030000ffu;
    cell = (cell | cell << 8) & 0x0300f00fu;
    cell = (cell | cell << 4) & 0x030c30c3u;
    cell = (cell | cell << 2) & 0x09249249u;
    return cell;
}

}  // namespace

TSpaceCurve::TSpaceCurve(const std::array<float, 3>& min, const std::array<float, 3>& max)
    : min_(min) {
    for (int axis = 0; axis < 3; ++axis) {
        // A flat, inverted or infinite extent gets scale 0, which puts every position in cell 0 of
        // that axis.
        const float extent = max[axis] - min[axis];
        scale_[axis] = extent > 0 && std::isfinite(extent) ? float(kCellsPerAxis) / extent : 0.0f;
    }
}

std::uint32_t TSpaceCurve::KeyOf(const float* position) const {
    std::uint32_t key = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // In a box from 0 to 10, position 2.5 gives cell 256. Position 10 gives 1024 and is cut to
        // 1023.
        const float cell = (position[axis] - min_[axis]) * scale_[axis];
        // NaN goes to cell 0.
        const float clamped = cell > 0 ? std::min(cell, float(kCellsPerAxis - 1)) : 0.0f;
        key |= Spread(std::uint32_t(clamped)) << axis;
    }
    return key;
}

std::vector<std::uint32_t> OrderOfKeys(std::span<const std::uint32_t> keys) {
    // Key and number in one word, sorted by the key's bits ten at a time from the lowest: each
    // pass keeps the order of the one before.
    constexpr int kDigitBits = kBitsPerAxis;
    constexpr std::size_t kDigits = std::size_t(1) << kDigitBits;
    std::vector<std::uint64_t> items(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        items[i] = std::uint64_t(keys[i]) << 32 | i;
    }
    std::vector<std::uint64_t> sorted(keys.size());
    // Three passes cover bits 32 to 61, so keys must stay below 2^30; higher bits would not be
    // sorted.
    for (int shift = 32; shift < 32 + 3 * kBitsPerAxis; shift += kDigitBits) {
        std::vector<std::size_t> starts(kDigits + 1, 0);
        for (const std::uint64_t item : items) {
            ++starts[((item >> shift) & (kDigits - 1)) + 1];
        }
        for (std::size_t digit = 0; digit < kDigits; ++digit) {
            starts[digit + 1] += starts[digit];
        }
        for (const std::uint64_t item : items) {
            sorted[starts[(item >> shift) & (kDigits - 1)]++] = item;
        }
        items.swap(sorted);
    }
    // Frees this buffer before the result is allocated.
    sorted = {};
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The low half of each item is the index it started with.
        order[i] = std::uint32_t(items[i]);
    }
    return order;
}
