#include "model/ModelNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

using TVec = std::array<float, 3>;

TVec Vertex(const std::vector<float>& values, std::size_t vertex) {
    return {values[vertex * 3], values[vertex * 3 + 1], values[vertex * 3 + 2]};
}

TVec PositionOf(const TModelMesh& mesh, std::uint32_t index) {
    return Vertex(mesh.positions, index);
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

// Numbers the distinct places of a mesh's corners: an open-addressing table on the positions'
// bits (-0 counts as 0), grown as places come.
class TPlaceTable {
  public:
    explicit TPlaceTable(std::size_t expected) {
        std::size_t size = 1024;
        while (size < expected * 2) {
            size *= 2;
        }
        slots_.assign(size, kEmpty);
        places_.reserve(expected);
    }

    std::uint32_t PlaceOf(const TVec& position) {
        const TVec key{position[0] + 0.0f, position[1] + 0.0f, position[2] + 0.0f};
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t place = slots_[slot];
            if (place == kEmpty) {
                return Add(key, slot);
            }
            if (places_[place] == key) {
                return place;
            }
        }
    }

    std::size_t Count() const { return places_.size(); }

  private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    static std::size_t Hash(const TVec& key) {
        std::uint32_t bits[3];
        std::memcpy(bits, key.data(), sizeof bits);
        std::uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) ^ bits[1] * 0xC2B2AE3D27D4EB4Full;
        h ^= (h >> 31) ^ bits[2] * 0x165667B19E3779F9ull;
        return std::size_t(h ^ (h >> 32));
    }

    std::uint32_t Add(const TVec& key, std::size_t slot) {
        const auto place = std::uint32_t(places_.size());
        places_.push_back(key);
        slots_[slot] = place;
        if (places_.size() * 2 > slots_.size()) {
            Grow();
        }
        return place;
    }

    void Grow() {
        slots_.assign(slots_.size() * 2, kEmpty);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t place = 0; place < places_.size(); ++place) {
            std::size_t slot = Hash(places_[place]) & mask;
            while (slots_[slot] != kEmpty) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = place;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<TVec> places_;
};

// Beyond this many corners at one place, comparing each with each would take too long: those
// corners are compared with the place's mean direction instead.
constexpr std::size_t kMostCornersCompared = 64;

float Dot(const TVec& a, const TVec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The corners of a mesh grouped by their place: `corners` lists them place by place, the corners
// of place p from `starts[p]` to `starts[p + 1]`.
struct TPlaceGroups {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> corners;
};

TPlaceGroups GroupByPlace(const std::vector<std::uint32_t>& cornerPlaces, std::size_t places) {
    TPlaceGroups groups;
    groups.starts.assign(places + 1, 0);
    for (const std::uint32_t place : cornerPlaces) {
        ++groups.starts[place + 1];
    }
    for (std::size_t p = 0; p < places; ++p) {
        groups.starts[p + 1] += groups.starts[p];
    }
    groups.corners.resize(cornerPlaces.size());
    std::vector<std::uint32_t> next(groups.starts.begin(), groups.starts.end() - 1);
    for (std::size_t corner = 0; corner < cornerPlaces.size(); ++corner) {
        groups.corners[next[cornerPlaces[corner]]++] = std::uint32_t(corner);
    }
    return groups;
}

// Builds the mesh anew: corners at one place with the same normal and texture coordinates share
// a vertex.
class TWelder {
  public:
    explicit TWelder(const TModelMesh& mesh) : mesh_(mesh) {
        welded_.indices.resize(mesh.indices.size());
    }

    // The corners of one place, with their normals.
    void AddPlace(std::span<const std::uint32_t> corners, std::span<const TVec> normals) {
        const std::size_t first = welded_.positions.size() / 3;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            welded_.indices[corners[i]] = VertexFor(corners[i], normals[i], first);
        }
    }

    void Finish(TModelMesh& mesh) {
        mesh.positions = std::move(welded_.positions);
        mesh.normals = std::move(welded_.normals);
        mesh.indices = std::move(welded_.indices);
        mesh.texCoords = std::move(welded_.texCoords);
    }

  private:
    std::uint32_t VertexFor(std::uint32_t corner, const TVec& normal, std::size_t first) {
        const std::size_t count = welded_.positions.size() / 3;
        const std::size_t last = std::min(count, first + kMostCornersCompared);
        const std::size_t index = mesh_.indices[corner];
        for (std::size_t v = first; v < last; ++v) {
            if (Vertex(welded_.normals, v) == normal && SameTexCoords(v, index)) {
                return std::uint32_t(v);
            }
        }
        const float* p = &mesh_.positions[index * 3];
        welded_.positions.insert(welded_.positions.end(), p, p + 3);
        welded_.normals.insert(welded_.normals.end(), normal.begin(), normal.end());
        if (!mesh_.texCoords.empty()) {
            const float* uv = &mesh_.texCoords[index * 2];
            welded_.texCoords.insert(welded_.texCoords.end(), uv, uv + 2);
        }
        return std::uint32_t(count);
    }

    bool SameTexCoords(std::size_t vertex, std::size_t index) const {
        return mesh_.texCoords.empty() ||
               (welded_.texCoords[vertex * 2] == mesh_.texCoords[index * 2] &&
                welded_.texCoords[vertex * 2 + 1] == mesh_.texCoords[index * 2 + 1]);
    }

    const TModelMesh& mesh_;
    TModelMesh welded_;
};

// A corner's normal: the mean of its place's triangles that meet its own within the crease angle.
void CornerNormals(std::span<const std::uint32_t> corners, const std::vector<TVec>& faces,
                   float creaseCosine, std::vector<TVec>& normals) {
    normals.assign(corners.size(), TVec{0, 0, 0});
    if (corners.size() > kMostCornersCompared) {
        TVec mean{0, 0, 0};
        for (const std::uint32_t corner : corners) {
            Add(mean, faces[corner / 3]);
        }
        mean = Unit(mean);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const TVec& face = faces[corners[i] / 3];
            const bool flat = face == TVec{0, 0, 0};
            normals[i] = Dot(mean, face) >= creaseCosine || flat ? mean : face;
        }
        return;
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const TVec& own = faces[corners[i] / 3];
        for (const std::uint32_t other : corners) {
            const TVec& face = faces[other / 3];
            // A triangle without area has no direction: it takes its neighbours'.
            if (Dot(own, face) >= creaseCosine || own == TVec{0, 0, 0}) {
                Add(normals[i], face);
            }
        }
        normals[i] = Unit(normals[i]);
    }
}

// Corners at one place (one vertex, or vertices of their own as in STL) are smoothed together
// across edges flatter than the crease angle; sharper edges stay hard. Corners that end with the
// same normal share one vertex.
void SmoothAcrossPlaces(TModelMesh& mesh, double creaseDegrees) {
    const float creaseCosine = float(std::cos(creaseDegrees * M_PI / 180.0));
    std::vector<std::uint32_t> cornerPlaces(mesh.indices.size());
    std::size_t placeCount = 0;
    {
        // Where triangles have vertices of their own, about six corners meet at a place.
        TPlaceTable places(std::min(mesh.VertexCount(), mesh.indices.size() / 4));
        std::vector<std::uint32_t> vertexPlaces(mesh.VertexCount());
        for (std::size_t v = 0; v < vertexPlaces.size(); ++v) {
            vertexPlaces[v] = places.PlaceOf(Vertex(mesh.positions, v));
        }
        for (std::size_t corner = 0; corner < mesh.indices.size(); ++corner) {
            cornerPlaces[corner] = vertexPlaces[mesh.indices[corner]];
        }
        placeCount = places.Count();
    }
    const TPlaceGroups groups = GroupByPlace(cornerPlaces, placeCount);
    cornerPlaces = {};
    std::vector<TVec> faces(mesh.indices.size() / 3);
    for (std::size_t t = 0; t < faces.size(); ++t) {
        faces[t] = Unit(FaceNormal(mesh, t));
    }
    TWelder welder(mesh);
    std::vector<TVec> normals;
    for (std::size_t p = 0; p < placeCount; ++p) {
        const std::span<const std::uint32_t> corners(groups.corners.data() + groups.starts[p],
                                                     groups.starts[p + 1] - groups.starts[p]);
        CornerNormals(corners, faces, creaseCosine, normals);
        welder.AddPlace(corners, normals);
    }
    welder.Finish(mesh);
}

}  // namespace

void AddMissingNormals(TModelMesh& mesh, double creaseDegrees) {
    if (!mesh.normals.empty()) {
        return;
    }
    SmoothAcrossPlaces(mesh, creaseDegrees);
}
