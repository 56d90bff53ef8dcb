#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/PointCloud.h"

// A full shuffle of 100 M points swaps in memory at random: a cache miss for every point, most
// of a cloud's import. Here each point goes to one of many buckets by a hash of its place, and
// each bucket, small enough for the cache, is shuffled in turn. Concatenated, the buckets are as
// even an order as a full shuffle gives: every prefix is a random sample of the cloud.

namespace {

constexpr std::size_t kPointsPerBucket = 4096;
constexpr std::size_t kMostBuckets = std::size_t(1) << 14;

// Seeded, so that a file gives the same picture every time.
std::uint64_t Mix(std::uint64_t value) {
    std::uint64_t z = value * 0x9E3779B97F4A7C15ull + 0x7477696E63616Dull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

class TBucketShuffle {
  public:
    explicit TBucketShuffle(std::size_t count)
        : count_(count),
          buckets_(std::clamp<std::size_t>(count / kPointsPerBucket, 1, kMostBuckets)),
          twoThreads_(count >= PointCloudDetail::kLeastPointsForTwoThreads) {
        // Where each half of the points starts writing into each bucket.
        firstHalfCursors_.assign(buckets_, 0);
        secondHalfCursors_.assign(buckets_, 0);
        for (std::size_t i = 0; i < count_; ++i) {
            ++(i < Half() ? firstHalfCursors_ : secondHalfCursors_)[Bucket(i)];
        }
        starts_.assign(buckets_ + 1, 0);
        for (std::size_t b = 0; b < buckets_; ++b) {
            const std::size_t first = firstHalfCursors_[b];
            starts_[b + 1] = starts_[b] + first + secondHalfCursors_[b];
            firstHalfCursors_[b] = starts_[b];
            secondHalfCursors_[b] = starts_[b] + first;
        }
    }

    // Puts `values` (`per` of them a point) into the shuffled order: every array of a cloud
    // gets the same order.
    template <std::size_t per, typename T>
    void Apply(std::vector<T>& values) const {
        if (values.size() != count_ * per || count_ < 2) {
            return;
        }
        std::vector<T> shuffled(values.size());
        PointCloudDetail::OnTwoThreads(twoThreads_, [&](std::size_t part, std::size_t) {
            Scatter<per>(values, shuffled, part);
        });
        // Only once every point is in its bucket.
        PointCloudDetail::OnTwoThreads(twoThreads_, [&](std::size_t part, std::size_t parts) {
            for (std::size_t b = buckets_ * part / parts; b < buckets_ * (part + 1) / parts; ++b) {
                ShuffleBucket<per>(shuffled, b);
            }
        });
        values.swap(shuffled);
    }

  private:
    std::size_t Half() const { return twoThreads_ ? count_ / 2 : count_; }

    std::size_t Bucket(std::size_t point) const {
        return std::size_t(((Mix(point) >> 32) * buckets_) >> 32);
    }

    template <std::size_t per, typename T>
    void Scatter(const std::vector<T>& from, std::vector<T>& to, std::size_t part) const {
        std::vector<std::size_t> cursors = part == 0 ? firstHalfCursors_ : secondHalfCursors_;
        const std::size_t first = part == 0 ? 0 : Half();
        const std::size_t last = part == 0 ? Half() : count_;
        for (std::size_t i = first; i < last; ++i) {
            // A copy of a known size: no call for each point.
            std::memcpy(&to[cursors[Bucket(i)]++ * per], &from[i * per], per * sizeof(T));
        }
    }

    template <std::size_t per, typename T>
    void ShuffleBucket(std::vector<T>& values, std::size_t bucket) const {
        const std::size_t start = starts_[bucket];
        const std::size_t size = starts_[bucket + 1] - start;
        std::uint64_t state = Mix(~std::uint64_t(bucket));
        for (std::size_t i = size; i-- > 1;) {
            state = Mix(state);
            const std::size_t j = std::size_t(((state >> 32) * (i + 1)) >> 32);
            T held[per];
            std::memcpy(held, &values[(start + i) * per], sizeof held);
            std::memcpy(&values[(start + i) * per], &values[(start + j) * per], sizeof held);
            std::memcpy(&values[(start + j) * per], held, sizeof held);
        }
    }

    std::size_t count_;
    std::size_t buckets_;
    bool twoThreads_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> firstHalfCursors_;
    std::vector<std::size_t> secondHalfCursors_;
};

void ShufflePoints(TModelMesh& mesh) {
    const TBucketShuffle shuffle(mesh.VertexCount());
    shuffle.Apply<3>(mesh.positions);
    shuffle.Apply<3>(mesh.normals);
    shuffle.Apply<4>(mesh.colours);
    shuffle.Apply<kPointAttributeBytes>(mesh.attributes);
}

}  // namespace

void ShuffleCloudPoints(TModel& model) {
    for (TModelMesh& mesh : model.meshes) {
        if (mesh.IsPoints()) {
            ShufflePoints(mesh);
        }
    }
}
