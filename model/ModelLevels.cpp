#include "model/ModelLevels.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>

namespace {

// Up to this size a mesh is simplified along its edges, which keeps its seams (hard edges,
// texture borders) and silhouette; beyond it, that takes seconds, and the vertices are clustered
// on a grid instead.
constexpr std::size_t kLargestEdgeSimplified = 1500000;

using TIndices = std::vector<std::uint32_t>;

// Moves each stream of the mesh's used vertices together, in the order the indices first use
// them; vertices no index uses are dropped.
TModelMesh Compacted(const TModelMeshView& source, TIndices indices) {
    const std::size_t vertices = source.positions.size() / 3;
    std::vector<unsigned int> remap(vertices);
    const std::size_t used =
        meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), vertices);
    const auto remapped = [&](auto span, std::size_t perVertex) {
        using T = typename decltype(span)::value_type;
        std::vector<std::remove_const_t<T>> out;
        if (span.empty()) {
            return out;
        }
        out.resize(used * perVertex);
        meshopt_remapVertexBuffer(out.data(), span.data(), vertices, perVertex * sizeof(T),
                                  remap.data());
        return out;
    };
    TModelMesh mesh;
    mesh.positions = remapped(source.positions, 3);
    mesh.normals = remapped(source.normals, 3);
    mesh.texCoords = remapped(source.texCoords, 2);
    mesh.colours = remapped(source.colours, 4);
    meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
    mesh.indices = std::move(indices);
    mesh.colour = source.colour;
    mesh.specular = source.specular;
    mesh.shininess = source.shininess;
    mesh.texture = source.texture;
    return mesh;
}

std::array<float, 3> FaceNormal(std::span<const float> positions, const std::uint32_t* corner) {
    const float* a = &positions[std::size_t(corner[0]) * 3];
    const float* b = &positions[std::size_t(corner[1]) * 3];
    const float* c = &positions[std::size_t(corner[2]) * 3];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// What `simplify(room)` writes into room for `size` indices, which meshoptimizer's simplifiers
// want. Most of that room stays unwritten: left unfilled, it never takes memory.
template <typename TSimplify>
TIndices WrittenIndices(std::size_t size, const TSimplify& simplify) {
    const std::unique_ptr<std::uint32_t[]> room(new std::uint32_t[size]);
    const std::size_t written = simplify(room.get());
    return TIndices(room.get(), room.get() + written);
}

// The vertices that share a place, grouped: `first[p]` to `first[p + 1]` in `members`.
struct TPlaces {
    TIndices ofVertex;
    std::vector<std::uint32_t> first;
    TIndices members;
};

TPlaces PlacesOf(const TModelMeshView& mesh) {
    const std::size_t vertices = mesh.positions.size() / 3;
    TPlaces places;
    places.ofVertex.resize(vertices);
    const std::size_t count = meshopt_generateVertexRemap(
        places.ofVertex.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.data(),
        vertices, 3 * sizeof(float));
    places.first.assign(count + 1, 0);
    for (std::size_t v = 0; v < vertices; ++v) {
        if (places.ofVertex[v] != ~0u) {
            ++places.first[places.ofVertex[v] + 1];
        }
    }
    for (std::size_t p = 0; p < count; ++p) {
        places.first[p + 1] += places.first[p];
    }
    places.members.resize(places.first[count]);
    std::vector<std::uint32_t> filled(places.first.begin(), places.first.end() - 1);
    for (std::size_t v = 0; v < vertices; ++v) {
        if (places.ofVertex[v] != ~0u) {
            places.members[filled[places.ofVertex[v]]++] = std::uint32_t(v);
        }
    }
    return places;
}

// Of the vertices at a place, the one whose normal faces most like the triangle: a hard edge
// stays hard on the level.
std::uint32_t VertexFacing(const TModelMeshView& mesh, const TPlaces& places, std::uint32_t place,
                           const std::array<float, 3>& facing) {
    const std::uint32_t* begin = &places.members[places.first[place]];
    const std::uint32_t* end = &places.members[places.first[place + 1]];
    if (mesh.normals.empty() || end - begin == 1) {
        return *begin;
    }
    std::uint32_t best = *begin;
    float bestDot = -INFINITY;
    for (const std::uint32_t* v = begin; v != end; ++v) {
        const float* n = &mesh.normals[std::size_t(*v) * 3];
        const float dot = n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2];
        if (dot > bestDot) {
            bestDot = dot;
            best = *v;
        }
    }
    return best;
}

// Clusters the mesh's places on a grid: fast on any size, seams are not kept.
TIndices ClusteredIndices(const TModelMeshView& mesh, std::size_t targetIndices) {
    const TPlaces places = PlacesOf(mesh);
    const std::size_t placeCount = places.first.size() - 1;
    TIndices welded(mesh.indices.size());
    for (std::size_t i = 0; i < welded.size(); ++i) {
        welded[i] = places.ofVertex[mesh.indices[i]];
    }
    std::vector<float> placePositions(placeCount * 3);
    for (std::size_t p = 0; p < placeCount; ++p) {
        const std::size_t v = places.members[places.first[p]];
        std::copy_n(&mesh.positions[v * 3], 3, &placePositions[p * 3]);
    }
    TIndices kept = WrittenIndices(welded.size(), [&](std::uint32_t* room) {
        return meshopt_simplifySloppy(room, welded.data(), welded.size(), placePositions.data(),
                                      placeCount, 3 * sizeof(float), targetIndices, 1.0f, nullptr);
    });
    welded = {};
    for (std::size_t t = 0; t < kept.size(); t += 3) {
        const std::array<float, 3> facing = FaceNormal(placePositions, &kept[t]);
        for (std::size_t k = 0; k < 3; ++k) {
            kept[t + k] = VertexFacing(mesh, places, kept[t + k], facing);
        }
    }
    return kept;
}

// The cells of a grid over a box, numbered as vertices first fall into them.
class TGridCells {
  public:
    TGridCells(const std::array<double, 3>& origin, double cellSize)
        : origin_(origin), scale_(1.0 / cellSize) {}

    std::uint32_t CellOf(const float* p) {
        std::uint64_t key = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // Cut to a whole number, which for a cell at or past the origin is its floor.
            const double at = (double(p[axis]) - origin_[axis]) * scale_;
            const double cell = at > 0.0 ? std::min(at, 2097151.0) : 0.0;
            key = (key << 21) | std::uint64_t(cell);
        }
        // Neighbouring vertices mostly share a cell.
        if (key != lastKey_) {
            lastKey_ = key;
            lastCell_ = Find(key);
        }
        return lastCell_;
    }
    std::size_t Count() const { return count_; }

  private:
    std::uint32_t Find(std::uint64_t key) {
        if ((count_ + 1) * 2 > keys_.size()) {
            Grow();
        }
        std::size_t slot = Slot(key);
        while (cells_[slot] != kEmpty && keys_[slot] != key) {
            slot = (slot + 1) & (keys_.size() - 1);
        }
        if (cells_[slot] == kEmpty) {
            keys_[slot] = key;
            cells_[slot] = std::uint32_t(count_++);
        }
        return cells_[slot];
    }
    std::size_t Slot(std::uint64_t key) const {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (keys_.size() - 1);
    }
    void Grow() {
        std::vector<std::uint64_t> keys(std::max<std::size_t>(1024, keys_.size() * 2));
        std::vector<std::uint32_t> cells(keys.size(), kEmpty);
        std::swap(keys, keys_);
        std::swap(cells, cells_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (cells[i] != kEmpty) {
                std::size_t slot = Slot(keys[i]);
                while (cells_[slot] != kEmpty) {
                    slot = (slot + 1) & (keys_.size() - 1);
                }
                keys_[slot] = keys[i];
                cells_[slot] = cells[i];
            }
        }
    }

    static constexpr std::uint32_t kEmpty = ~0u;
    std::array<double, 3> origin_;
    double scale_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> cells_;
    std::size_t count_ = 0;
    std::uint64_t lastKey_ = ~std::uint64_t(0);  // no cell's: keys have 63 bits
    std::uint32_t lastCell_ = 0;
};

struct TTriangleKey {
    std::array<std::uint32_t, 3> corners;
    bool operator==(const TTriangleKey&) const = default;
};
struct TTriangleHash {
    std::size_t operator()(const TTriangleKey& t) const {
        return std::size_t(((std::uint64_t(t.corners[0]) * 0x9E3779B97F4A7C15ull) ^
                            (std::uint64_t(t.corners[1]) * 0xC2B2AE3D27D4EB4Full) ^
                            (std::uint64_t(t.corners[2]) * 0x165667B19E3779F9ull)) >>
                           7);
    }
};

// The mesh's triangles with each corner moved to the first vertex of its cell, without those
// that fell together and without repeats.
TIndices TrianglesOnGrid(const TModelMeshView& mesh, const std::vector<std::uint8_t>& used,
                         const TModelBounds& box, double cellSize) {
    const std::size_t vertices = mesh.positions.size() / 3;
    TGridCells cells(box.min, cellSize);
    std::vector<std::uint32_t> firstOfCell;
    std::vector<std::uint32_t> standIn(vertices, 0);
    for (std::size_t v = 0; v < vertices; ++v) {
        if (used[v] != 0) {
            const std::uint32_t cell = cells.CellOf(&mesh.positions[v * 3]);
            if (cell == firstOfCell.size()) {
                firstOfCell.push_back(std::uint32_t(v));
            }
            standIn[v] = firstOfCell[cell];
        }
    }
    std::unordered_set<TTriangleKey, TTriangleHash> seen;
    TIndices kept;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = standIn[mesh.indices[i]];
        const std::uint32_t b = standIn[mesh.indices[i + 1]];
        const std::uint32_t c = standIn[mesh.indices[i + 2]];
        if (a == b || b == c || a == c) {
            continue;
        }
        // Turned to start at its smallest corner: the same triangle, the same key.
        TTriangleKey key{{a, b, c}};
        std::rotate(key.corners.begin(), std::min_element(key.corners.begin(), key.corners.end()),
                    key.corners.end());
        if (seen.insert(key).second) {
            kept.insert(kept.end(), key.corners.begin(), key.corners.end());
        }
    }
    return kept;
}

// The cells that every fourth used vertex falls into: a guess at the cells of all, as cells
// hold many vertices at the sizes it is asked for.
std::size_t FilledCells(const TModelMeshView& mesh, const std::vector<std::uint8_t>& used,
                        const TModelBounds& box, double cellSize) {
    constexpr std::size_t kStride = 4;
    TGridCells cells(box.min, cellSize);
    for (std::size_t v = 0; v < used.size(); v += kStride) {
        if (used[v] != 0) {
            cells.CellOf(&mesh.positions[v * 3]);
        }
    }
    return std::max<std::size_t>(1, cells.Count());
}

// Clusters the vertices on a grid, each cell's first vertex standing for it: a few passes over
// the mesh, each far cheaper than a simplification, for the coarsest level of a large mesh,
// which a large model waits for before it shows. Seams are not kept. Between a third of the
// target and the target, or nothing.
TIndices GridClusteredIndices(const TModelMeshView& mesh, std::size_t targetIndices) {
    const std::size_t vertices = mesh.positions.size() / 3;
    std::vector<std::uint8_t> used(vertices, 0);
    TModelBounds box;
    for (const std::uint32_t index : mesh.indices) {
        used[index] = 1;
    }
    for (std::size_t v = 0; v < vertices; ++v) {
        for (int axis = 0; used[v] != 0 && axis < 3; ++axis) {
            const double value = mesh.positions[v * 3 + std::size_t(axis)];
            box.min[axis] = box.empty ? value : std::min(box.min[axis], value);
            box.max[axis] = box.empty ? value : std::max(box.max[axis], value);
        }
        box.empty = box.empty && used[v] == 0;
    }
    const double extent = std::max(
        {box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2], 1e-30});
    const double target = double(targetIndices) / 3.0;
    // A surface's cells on a grid of n cells an edge are about n squared; clustered, it keeps
    // about two triangles a cell. Aim at two thirds of the target.
    const double firstGuess = std::max(1.0, std::sqrt(target));
    const double filled = double(FilledCells(mesh, used, box, extent / firstGuess));
    double cellsPerEdge = std::clamp(firstGuess * std::sqrt(target / 3.0 / filled), 1.0, 2e6);
    TIndices best;
    for (int attempt = 0; attempt < 8; ++attempt) {
        TIndices kept = TrianglesOnGrid(mesh, used, box, extent / cellsPerEdge);
        const double count = double(kept.size()) / 3.0;
        if (count <= target && count * 3 > target) {
            return kept;
        }
        if (count <= target && kept.size() > best.size()) {
            best = std::move(kept);
        }
        cellsPerEdge =
            std::clamp(cellsPerEdge * 0.95 * std::sqrt(target / std::max(count, 1.0)), 1.0, 2e6);
    }
    return best;
}

TIndices SimplifiedIndices(const TModelMeshView& mesh, std::size_t targetIndices) {
    const std::size_t vertices = mesh.positions.size() / 3;
    if (mesh.indices.size() / 3 <= kLargestEdgeSimplified) {
        TIndices kept = WrittenIndices(mesh.indices.size(), [&](std::uint32_t* room) {
            return meshopt_simplify(room, mesh.indices.data(), mesh.indices.size(),
                                    mesh.positions.data(), vertices, 3 * sizeof(float),
                                    targetIndices, 1.0f, 0, nullptr);
        });
        // Seams left too many edges that may not collapse.
        if (kept.size() <= targetIndices + targetIndices / 4) {
            return kept;
        }
    }
    return ClusteredIndices(mesh, targetIndices);
}

// Each mesh gets the share of `triangles` that it has of the model's; a mesh left without one
// is left out.
TModel Simplified(const TModelView& model, std::size_t triangles, bool fast) {
    const double share =
        double(triangles) / double(std::max<std::size_t>(1, model.TriangleCount()));
    TModel level;
    level.sourceBounds = model.sourceBounds;
    level.fileUp = model.fileUp;
    for (const TModelMeshView& mesh : model.meshes) {
        const std::size_t target = std::size_t(double(mesh.indices.size()) / 3.0 * share);
        if (target == 0) {
            continue;
        }
        TIndices kept;
        if (target >= mesh.indices.size() / 3) {
            kept.assign(mesh.indices.begin(), mesh.indices.end());
        } else {
            kept =
                fast ? GridClusteredIndices(mesh, target * 3) : SimplifiedIndices(mesh, target * 3);
        }
        if (kept.size() > target * 3) {
            kept = ClusteredIndices(mesh, target * 3);
        }
        if (!kept.empty()) {
            level.meshes.push_back(Compacted(mesh, std::move(kept)));
        }
    }
    return level;
}

// Transformed vertices per triangle in a cache of this size: about 0.7 for a well ordered mesh,
// 1 for rows of a grid, 3 for triangles in random order.
constexpr unsigned kCacheSize = 16;
constexpr float kBadOrder = 1.5f;
constexpr std::size_t kSmallestOrdered = 10000;
// Ordering takes about a second a million triangles in random order: beyond this it would hold
// up the first picture far longer than the frames it speeds up.
constexpr std::size_t kLargestOrdered = 2000000;
// The order is judged on the first triangles: a whole large mesh takes a second to judge.
constexpr std::size_t kJudgedIndices = std::size_t(3) << 16;

}  // namespace

void OrderBadlyOrderedMeshes(TModel& model) {
    for (TModelMesh& mesh : model.meshes) {
        std::vector<std::uint32_t>& indices = mesh.indices;
        const std::size_t triangles = indices.size() / 3;
        if (triangles < kSmallestOrdered || triangles > kLargestOrdered ||
            meshopt_analyzeVertexCache(indices.data(), std::min(indices.size(), kJudgedIndices),
                                       mesh.VertexCount(), kCacheSize, 0, 0)
                    .acmr <= kBadOrder) {
            continue;
        }
        meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(),
                                    mesh.VertexCount());
    }
}

std::vector<std::size_t> LevelTriangleCounts(std::size_t triangles) {
    std::vector<std::size_t> counts;
    if (triangles < kSmallestModelWithLevels) {
        return counts;
    }
    for (double count = double(triangles) * kLevelShare; count > double(kCoarsestLevelTriangles);
         count *= kLevelShare) {
        counts.push_back(std::size_t(count));
    }
    counts.push_back(kCoarsestLevelTriangles);
    return counts;
}

TModel SimplifiedModel(const TModelView& model, std::size_t triangles, bool fast) {
    return Simplified(model, triangles, fast);
}

std::vector<TModel> MakeModelLevels(const TModelView& model) {
    std::vector<TModel> levels;
    for (const std::size_t count : LevelTriangleCounts(model.TriangleCount())) {
        const TModelView finer = levels.empty() ? model : ViewOf(levels.back());
        levels.push_back(Simplified(finer, count, false));
    }
    return levels;
}

TLevelMaker::TLevelMaker(std::shared_ptr<const TModelView> model)
    : thread_([this, model = std::move(model)] { Make(*model); }) {}

TLevelMaker::~TLevelMaker() {
    cancelled_ = true;
    thread_.join();
}

// The coarsest first, made fast from the full mesh: it is what a moving frame needs most, and
// it lets a large model show soon. Then the finest from the full mesh, and each next one from the
// one before it, a quarter of the work each.
void TLevelMaker::Make(const TModelView& model) {
    const std::vector<std::size_t> counts = LevelTriangleCounts(model.TriangleCount());
    std::shared_ptr<const TModel> finer;
    for (std::size_t i = counts.size(); i-- > 0 && !cancelled_;) {
        const bool coarsest = i + 1 == counts.size();
        const std::size_t count = coarsest ? counts.back() : counts[counts.size() - 2 - i];
        auto level = std::make_shared<const TModel>(coarsest || finer == nullptr
                                                        ? Simplified(model, count, coarsest)
                                                        : Simplified(ViewOf(*finer), count, false));
        if (!coarsest) {
            finer = level;
        }
        const std::lock_guard lock(mutex_);
        made_.push_back(std::move(level));
    }
    finished_ = true;
}

std::vector<std::shared_ptr<const TModel>> TLevelMaker::Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(made_, {});
}

bool TLevelMaker::Finished() const {
    if (!finished_) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    return made_.empty();
}
