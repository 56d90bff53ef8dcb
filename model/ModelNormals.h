#pragma once

#include "model/Model.h"

// Normals for a mesh whose file gives none. Triangles that share a vertex are smoothed over it.
// Where each triangle has vertices of its own (STL), corners at the same place are smoothed
// together unless their triangles meet at more than `creaseDegrees`: hard edges stay hard.
void AddMissingNormals(TModelMesh& mesh, double creaseDegrees);
