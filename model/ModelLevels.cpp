#include "model/ModelLevels.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <span>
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
    TIndices kept(welded.size());
    kept.resize(meshopt_simplifySloppy(kept.data(), welded.data(), welded.size(),
                                       placePositions.data(), placeCount, 3 * sizeof(float),
                                       targetIndices, 1.0f, nullptr));
    for (std::size_t t = 0; t < kept.size(); t += 3) {
        const std::array<float, 3> facing = FaceNormal(placePositions, &kept[t]);
        for (std::size_t k = 0; k < 3; ++k) {
            kept[t + k] = VertexFacing(mesh, places, kept[t + k], facing);
        }
    }
    return kept;
}

TIndices SimplifiedIndices(const TModelMeshView& mesh, std::size_t targetIndices) {
    const std::size_t vertices = mesh.positions.size() / 3;
    if (mesh.indices.size() / 3 <= kLargestEdgeSimplified) {
        TIndices kept(mesh.indices.size());
        kept.resize(meshopt_simplify(kept.data(), mesh.indices.data(), mesh.indices.size(),
                                     mesh.positions.data(), vertices, 3 * sizeof(float),
                                     targetIndices, 1.0f, 0, nullptr));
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
            kept = fast ? ClusteredIndices(mesh, target * 3) : SimplifiedIndices(mesh, target * 3);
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

}  // namespace

void OrderBadlyOrderedMeshes(TModel& model) {
    for (TModelMesh& mesh : model.meshes) {
        std::vector<std::uint32_t>& indices = mesh.indices;
        if (indices.size() / 3 < kSmallestOrdered ||
            meshopt_analyzeVertexCache(indices.data(), indices.size(), mesh.VertexCount(),
                                       kCacheSize, 0, 0)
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
