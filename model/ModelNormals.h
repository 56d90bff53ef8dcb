#pragma once

#include "model/Model.h"

// Edges sharper than this stay hard where normals are made.
inline constexpr double kCreaseAngleDegrees = 60.0;

// Normals for a mesh whose file gives none. Triangles that share a vertex are smoothed over it.
// Where each triangle has vertices of its own (STL), corners at the same place are smoothed
// together unless their triangles meet at more than `creaseDegrees`: hard edges stay hard. The
// smoothed corners of a place then share one vertex, so the mesh's vertices change; a mesh with
// texture coordinates keeps its vertices.
void AddMissingNormals(TModelMesh& mesh, double creaseDegrees = kCreaseAngleDegrees);
