#include "model/ModelNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using TVec = std::array<float, 3>;

// Leaves its elements uninitialised where a vector grows: the arrays below are filled by the
// threads that use them, which saves a pass over memory on one thread.
template <typename T>
struct TUninitialised : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitialised<U>;
    };
    TUninitialised() = default;
    template <typename U>
    explicit TUninitialised(const TUninitialised<U>&) {}
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using TRawVector = std::vector<T, TUninitialised<T>>;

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
// Aligned so that the tables of parts filled on threads of their own share no cache line.
class alignas(64) TPlaceTable {
  public:
    TPlaceTable() = default;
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

    // The places of corners given one after another (x, y, z each), to `out`. The slots and the
    // places are far apart in memory, so both are fetched ahead: the slot of a corner well ahead,
    // and the place in the slot of a corner nearer, its slot fetched by then.
    void PlacesOf(std::span<const float> corners, std::uint32_t* out) {
        constexpr std::size_t kSlotAhead = 16;
        constexpr std::size_t kPlaceAhead = 8;
        const std::size_t count = corners.size() / 3;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kSlotAhead < count) {
                __builtin_prefetch(slots_.data() + (Hash(KeyAt(corners, i + kSlotAhead)) & mask));
            }
            if (i + kPlaceAhead < count) {
                const std::uint32_t place = slots_[Hash(KeyAt(corners, i + kPlaceAhead)) & mask];
                if (place != kEmpty) {
                    __builtin_prefetch(places_.data() + place);
                }
            }
            out[i] = PlaceOf({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
        }
    }

    const std::vector<TVec>& Places() const { return places_; }

    // The places, the table itself freed.
    std::vector<TVec> TakePlaces() {
        slots_ = {};
        return std::move(places_);
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    static TVec KeyAt(std::span<const float> corners, std::size_t corner) {
        const float* at = &corners[corner * 3];
        return {at[0] + 0.0f, at[1] + 0.0f, at[2] + 0.0f};
    }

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

// Places found part by part, each part numbering its own as they come, are numbered as one table
// would have numbered them going through the parts in order: a place takes its number where it is
// first met. `ids[k]` are part k's numbers, renumbered here.
std::vector<TVec> JoinPlaces(std::vector<TPlaceTable>& tables,
                             std::span<const std::span<std::uint32_t>> ids) {
    std::vector<std::vector<std::uint32_t>> renumbered(tables.size());
    for (std::size_t part = 1; part < tables.size(); ++part) {
        const std::vector<TVec>& own = tables[part].Places();
        renumbered[part].resize(own.size());
        // Fetched ahead as the file's corners are.
        tables[0].PlacesOf(
            std::span<const float>(reinterpret_cast<const float*>(own.data()), own.size() * 3),
            renumbered[part].data());
        tables[part] = TPlaceTable();
    }
    RunParts(tables.size() - 1, [&](std::size_t k) {
        const std::size_t part = k + 1;
        for (std::uint32_t& id : ids[part]) {
            id = renumbered[part][id];
        }
        renumbered[part] = {};
    });
    return tables[0].TakePlaces();
}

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
    TRawVector<std::uint32_t> corners;
};

// Each part counts its own corners at each place; the parts' corners then go to their place in
// part order, so a place's corners stay in ascending order.
TPlaceGroups GroupByPlace(const TRawVector<std::uint32_t>& cornerPlaces, std::size_t places) {
    const std::vector<std::size_t> parts = SplitIntoParts(cornerPlaces.size());
    const std::size_t partCount = parts.size() - 1;
    std::vector<std::vector<std::uint32_t>> next(partCount);
    RunParts(partCount, [&](std::size_t part) {
        next[part].assign(places, 0);
        for (std::size_t corner = parts[part]; corner < parts[part + 1]; ++corner) {
            ++next[part][cornerPlaces[corner]];
        }
    });
    TPlaceGroups groups;
    groups.starts.assign(places + 1, 0);
    std::uint32_t at = 0;
    for (std::size_t p = 0; p < places; ++p) {
        groups.starts[p] = at;
        for (std::vector<std::uint32_t>& counts : next) {
            const std::uint32_t count = counts[p];
            counts[p] = at;
            at += count;
        }
    }
    groups.starts[places] = at;
    groups.corners.resize(cornerPlaces.size());
    RunParts(partCount, [&](std::size_t part) {
        for (std::size_t corner = parts[part]; corner < parts[part + 1]; ++corner) {
            groups.corners[next[part][cornerPlaces[corner]]++] = std::uint32_t(corner);
        }
        next[part] = {};
    });
    return groups;
}

// Builds the mesh anew: corners at one place with the same normal and texture coordinates share
// a vertex. A corner's texture coordinates are its vertex's in `source`, where it has them. Each
// corner's vertex goes to `indices`, numbered from the first vertex this welder makes.
class TWelder {
  public:
    TWelder(const std::vector<TVec>& places, const TModelMesh* source,
            std::span<std::uint32_t> indices)
        : places_(places), source_(source), indices_(indices) {}

    // The corners of one place, with their normals.
    void AddPlace(std::uint32_t place, std::span<const std::uint32_t> corners,
                  std::span<const TVec> normals) {
        const std::size_t first = welded_.positions.size() / 3;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            indices_[corners[i]] = VertexFor(place, corners[i], normals[i], first);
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
    std::span<std::uint32_t> indices_;
    TModelMesh welded_;
};

// The parts' arrays one after another, each part's freed as it is copied. The first part's array
// takes the others: where it has room to spare (as a grown array often has), nothing more is
// allocated.
template <typename T>
std::vector<T> Joined(std::vector<TModelMesh>& parts, std::vector<T> TModelMesh::*array) {
    std::size_t total = 0;
    for (const TModelMesh& part : parts) {
        total += (part.*array).size();
    }
    std::vector<T> all = std::move(parts[0].*array);
    all.reserve(total);
    for (std::size_t part = 1; part < parts.size(); ++part) {
        all.insert(all.end(), (parts[part].*array).begin(), (parts[part].*array).end());
        parts[part].*array = {};
    }
    return all;
}

// A corner's normal: the mean of its place's triangles that meet its own within the crease angle.
void CornerNormals(std::span<const std::uint32_t> corners, std::span<const TVec> faces,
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
                              TRawVector<std::uint32_t> cornerPlaces, const TModelMesh* source,
                              double creaseDegrees) {
    const float creaseCosine = float(std::cos(creaseDegrees * M_PI / 180.0));
    TRawVector<TVec> faces(cornerPlaces.size() / 3);
    const std::vector<std::size_t> triangleParts = SplitIntoParts(faces.size());
    RunParts(triangleParts.size() - 1, [&](std::size_t part) {
        // The places of a triangle a little ahead are fetched meanwhile, as for the welding below.
        constexpr std::size_t kAhead = 8;
        const std::size_t end = triangleParts[part + 1];
        for (std::size_t t = triangleParts[part]; t < end; ++t) {
            if (t + kAhead < end) {
                for (std::size_t k = 0; k < 3; ++k) {
                    __builtin_prefetch(places.data() + cornerPlaces[(t + kAhead) * 3 + k]);
                }
            }
            faces[t] = Unit(FaceNormal(places[cornerPlaces[t * 3]], places[cornerPlaces[t * 3 + 1]],
                                       places[cornerPlaces[t * 3 + 2]]));
        }
    });
    const TPlaceGroups groups = GroupByPlace(cornerPlaces, places.size());
    std::vector<std::uint32_t> indices(cornerPlaces.size());
    cornerPlaces = {};  // the groups say it all now
    // Each part welds its own places; its vertices follow the parts' before.
    const std::vector<std::size_t> placeParts = SplitIntoParts(places.size());
    const std::size_t partCount = placeParts.size() - 1;
    std::vector<TModelMesh> welded(partCount);
    const auto cornersOf = [&](std::size_t p) {
        return std::span<const std::uint32_t>(groups.corners.data() + groups.starts[p],
                                              groups.starts[p + 1] - groups.starts[p]);
    };
    RunParts(partCount, [&](std::size_t part) {
        TWelder welder(places, source, indices);
        std::vector<TVec> normals;
        // The faces of a place's corners lie anywhere in memory where the file's triangles come
        // in no order: those of a place a little ahead are fetched meanwhile.
        constexpr std::size_t kAhead = 4;
        for (std::size_t p = placeParts[part]; p < placeParts[part + 1]; ++p) {
            if (p + kAhead < placeParts[part + 1]) {
                for (const std::uint32_t corner : cornersOf(p + kAhead)) {
                    __builtin_prefetch(faces.data() + corner / 3);
                }
            }
            CornerNormals(cornersOf(p), faces, creaseCosine, normals);
            welder.AddPlace(std::uint32_t(p), cornersOf(p), normals);
        }
        welded[part] = welder.Finish();
    });
    std::vector<std::uint32_t> firstVertex(partCount, 0);
    for (std::size_t part = 1; part < partCount; ++part) {
        firstVertex[part] = firstVertex[part - 1] + std::uint32_t(welded[part - 1].VertexCount());
    }
    RunParts(partCount - 1, [&](std::size_t k) {
        const std::size_t part = k + 1;
        for (std::size_t p = placeParts[part]; p < placeParts[part + 1]; ++p) {
            for (const std::uint32_t corner : cornersOf(p)) {
                indices[corner] += firstVertex[part];
            }
        }
    });
    TModelMesh mesh;
    mesh.indices = std::move(indices);
    mesh.positions = Joined(welded, &TModelMesh::positions);
    mesh.normals = Joined(welded, &TModelMesh::normals);
    mesh.texCoords = Joined(welded, &TModelMesh::texCoords);
    mesh.colours = Joined(welded, &TModelMesh::colours);
    return mesh;
}

// Where triangles have vertices of their own, about six corners meet at a place.
std::size_t ExpectedPlaces(std::size_t corners) {
    return corners / 4;
}

// The parts' place tables: the first is sized for all places, as it takes them all in the end.
std::vector<TPlaceTable> PlaceTables(const std::vector<std::size_t>& parts,
                                     std::size_t expectedPlaces) {
    std::vector<TPlaceTable> tables(parts.size() - 1);
    const std::size_t items = std::max<std::size_t>(parts.back(), 1);
    RunParts(tables.size(), [&](std::size_t part) {
        tables[part] = TPlaceTable(
            part == 0 ? expectedPlaces
                      : std::size_t(double(expectedPlaces) * double(parts[part + 1] - parts[part]) /
                                    double(items)));
    });
    return tables;
}

TPartsPlan& CurrentPartsPlan() {
    static TPartsPlan plan{std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4),
                           100000};
    return plan;
}

}  // namespace

TPartsPlan PartsPlan() {
    return CurrentPartsPlan();
}

void SetPartsPlan(const TPartsPlan& plan) {
    CurrentPartsPlan() = plan;
}

std::vector<std::size_t> SplitIntoParts(std::size_t count) {
    const TPartsPlan plan = PartsPlan();
    const std::size_t parts =
        std::clamp<std::size_t>(count / std::max<std::size_t>(plan.leastItems, 1), 1,
                                std::max<std::size_t>(plan.threads, 1));
    std::vector<std::size_t> starts(parts + 1);
    for (std::size_t part = 0; part <= parts; ++part) {
        starts[part] = std::size_t(std::uint64_t(count) * part / parts);
    }
    return starts;
}

void RunParts(std::size_t parts, const std::function<void(std::size_t)>& work) {
    std::vector<std::exception_ptr> failures(parts);
    const auto guarded = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts);
    std::vector<std::size_t> here;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(guarded, part);
        } catch (const std::system_error&) {
            here.push_back(part);  // no thread to be had: this one does the part
        }
    }
    if (parts > 0) {
        guarded(0);
    }
    for (const std::size_t part : here) {
        guarded(part);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

void AddMissingNormals(TModelMesh& mesh, double creaseDegrees) {
    if (!mesh.normals.empty()) {
        return;
    }
    TRawVector<std::uint32_t> cornerPlaces(mesh.indices.size());
    std::vector<TVec> places;
    {
        const std::vector<std::size_t> parts = SplitIntoParts(mesh.VertexCount());
        std::vector<TPlaceTable> tables =
            PlaceTables(parts, std::min(mesh.VertexCount(), ExpectedPlaces(mesh.indices.size())));
        TRawVector<std::uint32_t> vertexPlaces(mesh.VertexCount());
        std::vector<std::span<std::uint32_t>> ids;
        for (std::size_t part = 0; part + 1 < parts.size(); ++part) {
            ids.emplace_back(vertexPlaces.data() + parts[part], parts[part + 1] - parts[part]);
        }
        RunParts(tables.size(), [&](std::size_t part) {
            for (std::size_t v = parts[part]; v < parts[part + 1]; ++v) {
                vertexPlaces[v] = tables[part].PlaceOf(Vertex(mesh.positions, v));
            }
        });
        places = JoinPlaces(tables, ids);
        const std::vector<std::size_t> cornerParts = SplitIntoParts(mesh.indices.size());
        RunParts(cornerParts.size() - 1, [&](std::size_t part) {
            for (std::size_t corner = cornerParts[part]; corner < cornerParts[part + 1]; ++corner) {
                cornerPlaces[corner] = vertexPlaces[mesh.indices[corner]];
            }
        });
    }
    // The places hold the positions; the mesh is needed further for texture coordinates and
    // colours only.
    const bool textured = !mesh.texCoords.empty() || !mesh.colours.empty();
    if (!textured) {
        mesh.positions = {};
        mesh.indices = {};
    }
    TModelMesh welded = SmoothAcrossPlaces(places, std::move(cornerPlaces),
                                           textured ? &mesh : nullptr, creaseDegrees);
    mesh.positions = std::move(welded.positions);
    mesh.normals = std::move(welded.normals);
    mesh.texCoords = std::move(welded.texCoords);
    mesh.colours = std::move(welded.colours);
    mesh.indices = std::move(welded.indices);
}

struct TCornerMesh::TData {
    // What one thread fills; aligned so that the threads share no cache line.
    struct alignas(64) TPart {
        std::size_t start = 0;
        std::size_t end = 0;  // where the next corner goes
        std::size_t room = 0;
    };

    explicit TData(const std::vector<std::size_t>& partStarts) {
        cornerPlaces.resize(partStarts.back());
        tables = PlaceTables(partStarts, ExpectedPlaces(partStarts.back()));
        for (std::size_t part = 0; part + 1 < partStarts.size(); ++part) {
            parts.push_back({partStarts[part], partStarts[part], partStarts[part + 1]});
        }
    }

    // Numbers the places over all parts and closes the gaps the parts left in their room.
    void Join() {
        std::vector<std::span<std::uint32_t>> ids;
        for (const TPart& part : parts) {
            ids.emplace_back(cornerPlaces.data() + part.start, part.end - part.start);
        }
        places = JoinPlaces(tables, ids);
        tables = {};
        std::size_t end = 0;
        for (const TPart& part : parts) {
            if (end != part.start) {
                std::memmove(cornerPlaces.data() + end, cornerPlaces.data() + part.start,
                             (part.end - part.start) * sizeof(std::uint32_t));
            }
            end += part.end - part.start;
        }
        cornerPlaces.resize(end);
    }

    std::vector<TPart> parts;
    std::vector<TPlaceTable> tables;
    TRawVector<std::uint32_t> cornerPlaces;
    std::vector<TVec> places;
};

TCornerMesh::TCornerMesh(const std::vector<std::size_t>& partStarts)
    : data_(std::make_unique<TData>(partStarts)) {}

TCornerMesh::~TCornerMesh() = default;

void TCornerMesh::AddCorners(std::size_t part, std::span<const float> corners) {
    TData::TPart& own = data_->parts[part];
    const std::size_t count = std::min(corners.size() / 3, own.room - own.end);
    data_->tables[part].PlacesOf(corners.first(count * 3), data_->cornerPlaces.data() + own.end);
    own.end += count;
}

TModelMesh TCornerMesh::Finish(double creaseDegrees) {
    data_->Join();
    TModelMesh mesh =
        SmoothAcrossPlaces(data_->places, std::move(data_->cornerPlaces), nullptr, creaseDegrees);
    mesh.places = std::uint32_t(data_->places.size());
    return mesh;
}

TModelMesh TCornerMesh::FinishWithFacetNormals(std::span<const float> facetNormals) {
    data_->Join();
    TModelMesh mesh;
    const std::vector<TVec>& places = data_->places;
    const TRawVector<std::uint32_t>& cornerPlaces = data_->cornerPlaces;
    mesh.positions.resize(cornerPlaces.size() * 3);
    mesh.normals.resize(cornerPlaces.size() * 3);
    mesh.indices.resize(cornerPlaces.size());
    const std::vector<std::size_t> parts = SplitIntoParts(cornerPlaces.size());
    RunParts(parts.size() - 1, [&](std::size_t part) {
        for (std::size_t corner = parts[part]; corner < parts[part + 1]; ++corner) {
            const TVec& p = places[cornerPlaces[corner]];
            std::copy(p.begin(), p.end(), &mesh.positions[corner * 3]);
            std::copy_n(&facetNormals[corner / 3 * 3], 3, &mesh.normals[corner * 3]);
            mesh.indices[corner] = std::uint32_t(corner);
        }
    });
    mesh.places = std::uint32_t(places.size());
    return mesh;
}
