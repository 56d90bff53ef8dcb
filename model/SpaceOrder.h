#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Things met in no order (the triangles of some exporters' files) are visited along a curve
// through space instead, so that neighbours come one after another: each look-up then finds its
// neighbours' data still in the cache, and the vertex cache of a draw finds their vertices.

// Places within a box, each to the cell of a Z-order curve (1,024 cells an axis) it lies in;
// places outside the box go to the nearest cell.
class TSpaceCurve {
  public:
    TSpaceCurve(const std::array<float, 3>& min, const std::array<float, 3>& max);
    std::uint32_t KeyOf(const float* position) const;

  private:
    std::array<float, 3> min_;
    std::array<float, 3> scale_;
};

// The numbers of the things in the order of their keys; things with equal keys keep their order.
std::vector<std::uint32_t> OrderOfKeys(std::span<const std::uint32_t> keys);
