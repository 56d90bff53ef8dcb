#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/PointCloud.h"

// A full shuffle of 100 M points swaps in memory at random: a cache miss for every point, most
// of a cloud's import. Here each point goes to one of many buckets by a hash of its number, and
// each bucket, small enough for the cache, is shuffled in turn. Concatenated, the buckets are as
// even an order as a full shuffle gives: every prefix is a random sample of the cloud.

namespace {

constexpr std::size_t kPointsPerBucket = 4096;
// Points read go to all buckets at once, each array's bucket a stream of writes of its own: with
// more streams than the caches hold lines for, every write missed (16 K buckets took the import
// of 100 M points twice as long as 1 K).
constexpr std::size_t kMostBuckets = std::size_t(1) << 10;

thread_local int shufflesAsRead = 0;

// Each array of the mesh through the buckets into a copy, then each bucket shuffled.
template <std::size_t per, typename T>
void Shuffle(const TPointBuckets& buckets, std::vector<T>& values) {
    if (values.size() != buckets.Count() * per || buckets.Count() < 2) {
        return;
    }
    std::vector<T> shuffled(values.size());
    PointCloudDetail::OnTwoThreads(buckets.TwoThreads(), [&](std::size_t part, std::size_t) {
        std::vector<std::size_t> nextSlots = buckets.FirstSlots(part);
        const std::size_t last = part == 0 ? buckets.SecondPart() : buckets.Count();
        for (std::size_t i = part == 0 ? 0 : buckets.SecondPart(); i < last; ++i) {
            // A copy of a known size: no call for each point.
            std::memcpy(&shuffled[nextSlots[buckets.Bucket(i)]++ * per], &values[i * per],
                        per * sizeof(T));
        }
    });
    values.swap(shuffled);
    buckets.ShuffleEach<per>(values);
}

void ShufflePoints(TModelMesh& mesh) {
    const std::size_t count = mesh.VertexCount();
    const TPointBuckets buckets(
        count, count >= PointCloudDetail::kLeastPointsForTwoThreads ? count / 2 : count);
    Shuffle<3>(buckets, mesh.positions);
    Shuffle<3>(buckets, mesh.normals);
    Shuffle<4>(buckets, mesh.colours);
    Shuffle<kPointAttributeBytes>(buckets, mesh.attributes);
}

}  // namespace

TPointBuckets::TPointBuckets(std::size_t count, std::size_t secondPart)
    : count_(count),
      secondPart_(std::min(secondPart, count)),
      buckets_(std::clamp<std::size_t>(count / kPointsPerBucket, 1, kMostBuckets)),
      twoThreads_(count >= PointCloudDetail::kLeastPointsForTwoThreads) {
    std::vector<std::size_t> first(buckets_, 0);
    std::vector<std::size_t> second(buckets_, 0);
    for (std::size_t i = 0; i < count_; ++i) {
        ++(i < secondPart_ ? first : second)[Bucket(i)];
    }
    starts_.assign(buckets_ + 1, 0);
    firstSlots_[0].resize(buckets_);
    firstSlots_[1].resize(buckets_);
    for (std::size_t b = 0; b < buckets_; ++b) {
        starts_[b + 1] = starts_[b] + first[b] + second[b];
        firstSlots_[0][b] = starts_[b];
        firstSlots_[1][b] = starts_[b] + first[b];
    }
}

template <std::size_t per, typename T>
void TPointBuckets::ShuffleEach(std::vector<T>& values) const {
    if (values.size() != count_ * per || count_ < 2) {
        return;
    }
    PointCloudDetail::OnTwoThreads(twoThreads_, [&](std::size_t part, std::size_t parts) {
        for (std::size_t b = buckets_ * part / parts; b < buckets_ * (part + 1) / parts; ++b) {
            const std::size_t start = starts_[b];
            const std::size_t size = starts_[b + 1] - start;
            std::uint64_t state = PointCloudDetail::Mix(~std::uint64_t(b));
            for (std::size_t i = size; i-- > 1;) {
                state = PointCloudDetail::Mix(state);
                const std::size_t j = std::size_t(((state >> 32) * (i + 1)) >> 32);
                T held[per];
                std::memcpy(held, &values[(start + i) * per], sizeof held);
                std::memcpy(&values[(start + i) * per], &values[(start + j) * per], sizeof held);
                std::memcpy(&values[(start + j) * per], held, sizeof held);
            }
        }
    });
}

template void TPointBuckets::ShuffleEach<1>(std::vector<std::uint8_t>&) const;
template void TPointBuckets::ShuffleEach<3>(std::vector<float>&) const;
template void TPointBuckets::ShuffleEach<4>(std::vector<std::uint8_t>&) const;

TShuffleAsRead::TShuffleAsRead() {
    ++shufflesAsRead;
}

TShuffleAsRead::~TShuffleAsRead() {
    --shufflesAsRead;
}

bool TShuffleAsRead::Active() {
    return shufflesAsRead > 0;
}

void ShuffleCloudPoints(TModel& model) {
    if (model.pointsShuffled) {
        return;
    }
    for (TModelMesh& mesh : model.meshes) {
        if (mesh.IsPoints()) {
            ShufflePoints(mesh);
        }
    }
    model.pointsShuffled = true;
}
