#include "model/ModelNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

namespace {

using TVec = std::array<float, 3>;

TVec Vertex(const std::vector<float>& values, std::size_t vertex) {
    return {values[vertex * 3], values[vertex * 3 + 1], values[vertex * 3 + 2]};
}

// Twice the triangle's area, along its normal.
TVec FaceNormal(const TVec& a, const TVec& b, const TVec& c) {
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

    const std::vector<TVec>& Places() const { return places_; }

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
// a vertex. A corner's texture coordinates are its vertex's in `source`, where it has them.
class TWelder {
  public:
    TWelder(const std::vector<TVec>& places, std::size_t corners, const TModelMesh* source)
        : places_(places), source_(source) {
        welded_.indices.resize(corners);
    }

    // The corners of one place, with their normals.
    void AddPlace(std::uint32_t place, std::span<const std::uint32_t> corners,
                  std::span<const TVec> normals) {
        const std::size_t first = welded_.positions.size() / 3;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            welded_.indices[corners[i]] = VertexFor(place, corners[i], normals[i], first);
        }
    }

    TModelMesh Finish() { return std::move(welded_); }

  private:
    std::uint32_t VertexFor(std::uint32_t place, std::uint32_t corner, const TVec& normal,
                            std::size_t first) {
        const std::size_t count = welded_.positions.size() / 3;
        const std::size_t last = std::min(count, first + kMostCornersCompared);
        const float* uv = TexCoords(corner);
        const std::uint8_t* rgba = Colour(corner);
        for (std::size_t v = first; v < last; ++v) {
            if (Vertex(welded_.normals, v) == normal &&
                (uv == nullptr ||
                 (welded_.texCoords[v * 2] == uv[0] && welded_.texCoords[v * 2 + 1] == uv[1])) &&
                (rgba == nullptr || std::equal(rgba, rgba + 4, &welded_.colours[v * 4]))) {
                return std::uint32_t(v);
            }
        }
        const TVec& p = places_[place];
        welded_.positions.insert(welded_.positions.end(), p.begin(), p.end());
        welded_.normals.insert(welded_.normals.end(), normal.begin(), normal.end());
        if (uv != nullptr) {
            welded_.texCoords.insert(welded_.texCoords.end(), uv, uv + 2);
        }
        if (rgba != nullptr) {
            welded_.colours.insert(welded_.colours.end(), rgba, rgba + 4);
        }
        return std::uint32_t(count);
    }

    const std::uint8_t* Colour(std::uint32_t corner) const {
        if (source_ == nullptr || source_->colours.empty()) {
            return nullptr;
        }
        return &source_->colours[std::size_t(source_->indices[corner]) * 4];
    }

    const float* TexCoords(std::uint32_t corner) const {
        if (source_ == nullptr || source_->texCoords.empty()) {
            return nullptr;
        }
        return &source_->texCoords[std::size_t(source_->indices[corner]) * 2];
    }

    const std::vector<TVec>& places_;
    const TModelMesh* source_;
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
// same normal (and texture coordinates) share one vertex. `cornerPlaces` has three per triangle.
TModelMesh SmoothAcrossPlaces(const std::vector<TVec>& places,
                              std::vector<std::uint32_t> cornerPlaces, const TModelMesh* source,
                              double creaseDegrees) {
    const float creaseCosine = float(std::cos(creaseDegrees * M_PI / 180.0));
    std::vector<TVec> faces(cornerPlaces.size() / 3);
    for (std::size_t t = 0; t < faces.size(); ++t) {
        faces[t] = Unit(FaceNormal(places[cornerPlaces[t * 3]], places[cornerPlaces[t * 3 + 1]],
                                   places[cornerPlaces[t * 3 + 2]]));
    }
    const TPlaceGroups groups = GroupByPlace(cornerPlaces, places.size());
    TWelder welder(places, cornerPlaces.size(), source);
    cornerPlaces = {};  // the groups say it all now
    std::vector<TVec> normals;
    for (std::size_t p = 0; p < places.size(); ++p) {
        const std::span<const std::uint32_t> corners(groups.corners.data() + groups.starts[p],
                                                     groups.starts[p + 1] - groups.starts[p]);
        CornerNormals(corners, faces, creaseCosine, normals);
        welder.AddPlace(std::uint32_t(p), corners, normals);
    }
    return welder.Finish();
}

// Where triangles have vertices of their own, about six corners meet at a place.
std::size_t ExpectedPlaces(std::size_t corners) {
    return corners / 4;
}

}  // namespace

void AddMissingNormals(TModelMesh& mesh, double creaseDegrees) {
    if (!mesh.normals.empty()) {
        return;
    }
    TPlaceTable places(std::min(mesh.VertexCount(), ExpectedPlaces(mesh.indices.size())));
    std::vector<std::uint32_t> cornerPlaces(mesh.indices.size());
    {
        std::vector<std::uint32_t> vertexPlaces(mesh.VertexCount());
        for (std::size_t v = 0; v < vertexPlaces.size(); ++v) {
            vertexPlaces[v] = places.PlaceOf(Vertex(mesh.positions, v));
        }
        for (std::size_t corner = 0; corner < mesh.indices.size(); ++corner) {
            cornerPlaces[corner] = vertexPlaces[mesh.indices[corner]];
        }
    }
    // The places hold the positions; the mesh is needed further for texture coordinates and
    // colours only.
    const bool textured = !mesh.texCoords.empty() || !mesh.colours.empty();
    if (!textured) {
        mesh.positions = {};
        mesh.indices = {};
    }
    TModelMesh welded = SmoothAcrossPlaces(places.Places(), std::move(cornerPlaces),
                                           textured ? &mesh : nullptr, creaseDegrees);
    mesh.positions = std::move(welded.positions);
    mesh.normals = std::move(welded.normals);
    mesh.texCoords = std::move(welded.texCoords);
    mesh.colours = std::move(welded.colours);
    mesh.indices = std::move(welded.indices);
}

struct TCornerMesh::TData {
    explicit TData(std::size_t corners) : places(ExpectedPlaces(corners)) {
        cornerPlaces.reserve(corners);
    }
    TPlaceTable places;
    std::vector<std::uint32_t> cornerPlaces;
};

TCornerMesh::TCornerMesh(std::size_t expectedCorners)
    : data_(std::make_unique<TData>(expectedCorners)) {}

TCornerMesh::~TCornerMesh() = default;

void TCornerMesh::AddCorner(float x, float y, float z) {
    data_->cornerPlaces.push_back(data_->places.PlaceOf({x, y, z}));
}

TModelMesh TCornerMesh::Finish(double creaseDegrees) {
    return SmoothAcrossPlaces(data_->places.Places(), std::move(data_->cornerPlaces), nullptr,
                              creaseDegrees);
}

TModelMesh TCornerMesh::FinishWithFacetNormals(std::span<const float> facetNormals) {
    TModelMesh mesh;
    const std::vector<TVec>& places = data_->places.Places();
    mesh.positions.reserve(data_->cornerPlaces.size() * 3);
    mesh.normals.reserve(data_->cornerPlaces.size() * 3);
    for (std::size_t corner = 0; corner < data_->cornerPlaces.size(); ++corner) {
        const TVec& p = places[data_->cornerPlaces[corner]];
        mesh.positions.insert(mesh.positions.end(), p.begin(), p.end());
        const float* n = &facetNormals[corner / 3 * 3];
        mesh.normals.insert(mesh.normals.end(), n, n + 3);
    }
    mesh.indices.resize(data_->cornerPlaces.size());
    std::iota(mesh.indices.begin(), mesh.indices.end(), 0u);
    return mesh;
}
