#pragma once

#include <memory>
#include <span>

#include "model/Model.h"

// Edges sharper than this stay hard where normals are made.
inline constexpr double kCreaseAngleDegrees = 60.0;

// Normals for a mesh whose file gives none. Corners at the same place (shared vertex or not, as
// in STL) are smoothed together unless their triangles meet at more than `creaseDegrees`: hard
// edges stay hard. The mesh's vertices are made anew: corners at one place with the same normal
// and texture coordinates share one vertex.
void AddMissingNormals(TModelMesh& mesh, double creaseDegrees = kCreaseAngleDegrees);

// A mesh given corner by corner, three per triangle, each by its position alone (as STL gives
// them): corners at one place are found as they come, so no array of every corner's position is
// kept.
class TCornerMesh {
  public:
    explicit TCornerMesh(std::size_t expectedCorners);
    ~TCornerMesh();
    TCornerMesh(const TCornerMesh&) = delete;
    TCornerMesh& operator=(const TCornerMesh&) = delete;

    void AddCorner(float x, float y, float z);
    // Normals made as AddMissingNormals makes them.
    TModelMesh Finish(double creaseDegrees = kCreaseAngleDegrees);
    // The file's normals, one (x, y, z) per triangle: each corner keeps a vertex of its own.
    TModelMesh FinishWithFacetNormals(std::span<const float> facetNormals);

  private:
    struct TData;
    std::unique_ptr<TData> data_;
};
