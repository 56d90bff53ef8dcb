#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "model/Model.h"

// Edges sharper than this stay hard where normals are made.
inline constexpr double kCreaseAngleDegrees = 60.0;

// Large meshes are read and given normals in parts, each on a thread of its own: as many parts as
// there are threads (the machine's cores, a few at most), each of at least `leastItems` items
// (triangles, corners or places), so that a small mesh stays on one thread. The result does not
// depend on the parts.
struct TPartsPlan {
    std::size_t threads = 1;
    std::size_t leastItems = 1;
};
TPartsPlan PartsPlan();
// Tests split small meshes into many parts.
void SetPartsPlan(const TPartsPlan& plan);
// `count` items in parts: the first item of each part, then `count`.
std::vector<std::size_t> SplitIntoParts(std::size_t count);
// Runs work(part) for each part, each on a thread of its own (the first on this one); an exception
// thrown in one is thrown here once all have ended.
void RunParts(std::size_t parts, const std::function<void(std::size_t)>& work);

// Normals for a mesh whose file gives none. Corners at the same place (shared vertex or not, as
// in STL) are smoothed together unless their triangles meet at more than `creaseDegrees`: hard
// edges stay hard. The mesh's vertices are made anew: corners at one place with the same normal
// and texture coordinates share one vertex.
void AddMissingNormals(TModelMesh& mesh, double creaseDegrees = kCreaseAngleDegrees);

// A mesh given corner by corner, three per triangle, each by its position alone (as STL gives
// them): corners at one place are found as they come, so no array of every corner's position is
// kept. The corners come in parts, each of which may be added on its own thread at the same time:
// part k's corners follow part k-1's. `partStarts` gives the room of each part (its first corner
// and, last, the end of the room); a part may leave some of its room unused.
class TCornerMesh {
  public:
    explicit TCornerMesh(const std::vector<std::size_t>& partStarts);
    ~TCornerMesh();
    TCornerMesh(const TCornerMesh&) = delete;
    TCornerMesh& operator=(const TCornerMesh&) = delete;

    // Corners one after another, x, y, z each.
    void AddCorners(std::size_t part, std::span<const float> corners);
    // Normals made as AddMissingNormals makes them.
    TModelMesh Finish(double creaseDegrees = kCreaseAngleDegrees);
    // The file's normals, one (x, y, z) per triangle: each corner keeps a vertex of its own.
    TModelMesh FinishWithFacetNormals(std::span<const float> facetNormals);

  private:
    struct TData;
    std::unique_ptr<TData> data_;
};
