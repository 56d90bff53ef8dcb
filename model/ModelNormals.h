#pragma once

#include "model/Model.h"

// Edges sharper than this stay hard where normals are made.
inline constexpr double kCreaseAngleDegrees = 60.0;

// Normals for a mesh whose file gives none. Corners at the same place (shared vertex or not, as
// in STL) are smoothed together unless their triangles meet at more than `creaseDegrees`: hard
// edges stay hard. The mesh's vertices are made anew: corners at one place with the same normal
// and texture coordinates share one vertex.
void AddMissingNormals(TModelMesh& mesh, double creaseDegrees = kCreaseAngleDegrees);
