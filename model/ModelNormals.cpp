#include "model/ModelNormals.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

using TVec = std::array<float, 3>;

TVec PositionOf(const TModelMesh& mesh, std::uint32_t index) {
    const float* p = &mesh.positions[std::size_t(index) * 3];
    return {p[0], p[1], p[2]};
}

// Twice the triangle's area, along its normal.
TVec FaceNormal(const TModelMesh& mesh, std::size_t triangle) {
    const TVec a = PositionOf(mesh, mesh.indices[triangle * 3]);
    const TVec b = PositionOf(mesh, mesh.indices[triangle * 3 + 1]);
    const TVec c = PositionOf(mesh, mesh.indices[triangle * 3 + 2]);
    const TVec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const TVec v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

TVec Unit(const TVec& v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0) || !std::isfinite(length)) {
        return {0, 0, 0};
    }
    return {v[0] / length, v[1] / length, v[2] / length};
}

void Add(TVec& sum, const TVec& v) {
    sum[0] += v[0];
    sum[1] += v[1];
    sum[2] += v[2];
}

struct TPositionHash {
    std::size_t operator()(const TVec& p) const {
        std::uint32_t bits[3];
        std::memcpy(bits, p.data(), sizeof bits);
        return std::size_t(bits[0]) * 73856093u ^ std::size_t(bits[1]) * 19349663u ^
               std::size_t(bits[2]) * 83492791u;
    }
};

bool EveryCornerOwnsItsVertex(const TModelMesh& mesh) {
    if (mesh.indices.size() != mesh.VertexCount()) {
        return false;
    }
    std::vector<bool> used(mesh.VertexCount(), false);
    for (const std::uint32_t index : mesh.indices) {
        if (used[index]) {
            return false;
        }
        used[index] = true;
    }
    return true;
}

void SmoothOverSharedVertices(TModelMesh& mesh) {
    std::vector<TVec> sums(mesh.VertexCount(), TVec{0, 0, 0});
    for (std::size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const TVec n = FaceNormal(mesh, t);
        for (int k = 0; k < 3; ++k) {
            Add(sums[mesh.indices[t * 3 + std::size_t(k)]], n);
        }
    }
    mesh.normals.resize(mesh.positions.size());
    for (std::size_t v = 0; v < sums.size(); ++v) {
        const TVec n = Unit(sums[v]);
        std::memcpy(&mesh.normals[v * 3], n.data(), sizeof n);
    }
}

void SmoothAcrossPlaces(TModelMesh& mesh, double creaseDegrees) {
    const float creaseCosine = float(std::cos(creaseDegrees * M_PI / 180.0));
    const std::size_t triangles = mesh.indices.size() / 3;
    std::vector<TVec> faces(triangles);
    std::unordered_map<TVec, TVec, TPositionHash> sums;
    sums.reserve(mesh.VertexCount() / 4);
    for (std::size_t t = 0; t < triangles; ++t) {
        faces[t] = Unit(FaceNormal(mesh, t));
        for (int k = 0; k < 3; ++k) {
            Add(sums[PositionOf(mesh, mesh.indices[t * 3 + std::size_t(k)])], faces[t]);
        }
    }
    mesh.normals.resize(mesh.positions.size());
    for (std::size_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t index = mesh.indices[t * 3 + std::size_t(k)];
            const TVec smooth = Unit(sums[PositionOf(mesh, index)]);
            const float cosine =
                smooth[0] * faces[t][0] + smooth[1] * faces[t][1] + smooth[2] * faces[t][2];
            const TVec& n = cosine >= creaseCosine ? smooth : faces[t];
            std::memcpy(&mesh.normals[std::size_t(index) * 3], n.data(), sizeof n);
        }
    }
}

}  // namespace

void AddMissingNormals(TModelMesh& mesh, double creaseDegrees) {
    if (!mesh.normals.empty()) {
        return;
    }
    if (EveryCornerOwnsItsVertex(mesh)) {
        SmoothAcrossPlaces(mesh, creaseDegrees);
    } else {
        SmoothOverSharedVertices(mesh);
    }
}
