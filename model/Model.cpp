/*
 * Does the work on a model between import and display: dropping unusable triangles, measuring and
 * fitting it, turning its up axis, and passing it on as a flat run of bytes. SerializeModel writes
 * counts and boxes first, then textures, then meshes; ReadModelInPlace reads the same order and
 * checks it, giving a TModelView whose arrays lie inside the bytes. DeserializeModel goes through
 * that view and copies it into a TModel, while ViewOf makes a view of a TModel so that both share
 * the counting and measuring.
 */
#include "model/Model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kMagic = 0x4d435754;  // "TWCM"
constexpr std::uint32_t kVersion = 5;         // every array starts at a multiple of four
// Far beyond any model a software renderer can show, small enough that no count can overflow.
constexpr std::uint64_t kMaxElements = std::uint64_t(1) << 31;
constexpr std::int32_t kMaxTextureSide = 16384;

// Passes values to the write function as raw memory. After the first failed write the rest are
// skipped, so callers write straight through and ask Ok once at the end. The function is held by
// reference and must outlive the writer.
class TWriter {
  public:
    explicit TWriter(const TModelWriteFunction& write) : write_(write) {}
    template <typename T>
    void Value(T value) {
        Bytes(&value, sizeof value);
    }
    template <typename T>
    void Array(const std::vector<T>& values) {
        // No length goes out with the elements: the reader has to know it from fields written
        // earlier.
        Bytes(values.data(), values.size() * sizeof(T));
    }
    void Bytes(const void* data, std::size_t size) {
        // An empty vector may have a null data pointer; the size test keeps it from the write
        // function.
        if (ok_ && size > 0) {
            ok_ = write_(data, size);
        }
    }
    bool Ok() const { return ok_; }

  private:
    const TModelWriteFunction& write_;
    bool ok_ = true;
};

// Walks the bytes from the front, with at_ never beyond their end. Value copies a field out, while
// Span leaves an array where it is, so what it gives is good only as long as the bytes exist.
class TReader {
  public:
    explicit TReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    template <typename T>
    bool Value(T& value) {
        return Bytes(&value, sizeof value);
    }
    // `count` elements in place, checked against what is left.
    template <typename T>
    bool Span(std::span<const T>& values, std::uint64_t count) {
        const std::uint8_t* start = bytes_.data() + at_;
        // The limit on count is tested first, so that the product cannot wrap: 2^31 elements of 4
        // bytes are 2^33. An array at an address unfit for its type is refused, even an empty one.
        if (count > kMaxElements || count * sizeof(T) > bytes_.size() - at_ ||
            reinterpret_cast<std::uintptr_t>(start) % alignof(T) != 0) {
            return false;
        }
        values = {reinterpret_cast<const T*>(start), std::size_t(count)};
        at_ += std::size_t(count) * sizeof(T);
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

  private:
    bool Bytes(void* data, std::size_t size) {
        if (size > bytes_.size() - at_) {
            return false;
        }
        if (size > 0) {
            std::memcpy(data, bytes_.data() + at_, size);
        }
        at_ += size;
        return true;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Only what the arrays hold: a kind without its array would make the answer unreadable.
std::uint8_t PointKindsOf(const TModelMesh& mesh) {
    if (!mesh.IsPoints()) {
        return 0;
    }
    std::uint8_t kinds = mesh.colours.empty() ? 0 : mesh.pointKinds & kColoursOfIntensity;
    // Both kinds share one array, so a length that does not fit the vertices withdraws both.
    if (mesh.attributes.size() == mesh.VertexCount() * kPointAttributeBytes) {
        kinds |= mesh.pointKinds & (kPointIntensity | kPointClasses);
    }
    return kinds;
}

// The order of fields and arrays is the one ReadMesh reads; a change to either needs the other
// changed and kVersion raised.
void WriteMesh(TWriter& out, const TModelMesh& mesh) {
    out.Value(mesh.colour);
    out.Value(mesh.specular);
    out.Value(mesh.shininess);
    out.Value(mesh.texture);
    out.Value(std::uint32_t(mesh.VertexCount()));
    // Three flags and the kinds make four single bytes, so what follows moves by a multiple of
    // four and the arrays stay aligned.
    out.Value(std::uint8_t(mesh.normals.empty() ? 0 : 1));
    out.Value(std::uint8_t(mesh.texCoords.empty() ? 0 : 1));
    out.Value(std::uint8_t(mesh.colours.empty() ? 0 : 1));
    const std::uint8_t kinds = PointKindsOf(mesh);
    out.Value(kinds);
    out.Value(std::uint32_t(mesh.indices.size()));
    out.Value(mesh.places);
    out.Array(mesh.positions);
    out.Array(mesh.normals);
    out.Array(mesh.texCoords);
    out.Array(mesh.colours);
    out.Array(mesh.indices);
    // ReadMesh expects this array only when the kinds name it; written without them, its bytes
    // would be taken for what comes next.
    if ((kinds & (kPointIntensity | kPointClasses)) != 0) {
        out.Array(mesh.attributes);
    }
}

// Returns false at the first rule broken, and the view may then be half filled. The mesh's texture
// must lie below the number of textures given, with -1 for none.
bool ReadMesh(TReader& in, TModelMeshView& mesh, std::size_t textures) {
    std::uint32_t vertices = 0;
    std::uint32_t indices = 0;
    std::uint8_t hasNormals = 0;
    std::uint8_t hasTexCoords = 0;
    std::uint8_t hasColours = 0;
    if (!in.Value(mesh.colour) || !in.Value(mesh.specular) || !in.Value(mesh.shininess) ||
        !in.Value(mesh.texture) || !in.Value(vertices) || !in.Value(hasNormals) ||
        !in.Value(hasTexCoords) || !in.Value(hasColours) || !in.Value(mesh.pointKinds) ||
        !in.Value(indices) || !in.Value(mesh.places)) {
        return false;
    }
    // Points have no corners; corners are no more places than the vertices they are at.
    if (mesh.places > (indices == 0 ? 0 : vertices)) {
        return false;
    }
    // OpenGL refuses an exponent outside 0 to 128.
    if (!(mesh.shininess >= 0.0f && mesh.shininess <= 128.0f)) {
        // A NaN fails both comparisons above and so is refused as well.
        return false;
    }
    // Points are drawn without a texture.
    const bool points = indices == 0;
    if (points && (hasTexCoords != 0 || mesh.texture != -1)) {
        return false;
    }
    const bool hasAttributes = (mesh.pointKinds & (kPointIntensity | kPointClasses)) != 0;
    if ((!points && mesh.pointKinds != 0) ||
        ((mesh.pointKinds & kColoursOfIntensity) != 0 && hasColours == 0) ||
        mesh.pointKinds > (kPointIntensity | kPointClasses | kColoursOfIntensity)) {
        return false;
    }
    // The calls run in the order the arrays were written, since each moves the reader on; an
    // absent array is asked for with 0 elements. The products are taken in 64 bits: 2,000,000,000
    // vertices times 3 would wrap in 32.
    if (mesh.texture < -1 || mesh.texture >= std::int64_t(textures) || indices % 3 != 0 ||
        !in.Span(mesh.positions, std::uint64_t(vertices) * 3) ||
        !in.Span(mesh.normals, hasNormals != 0 ? std::uint64_t(vertices) * 3 : 0) ||
        !in.Span(mesh.texCoords, hasTexCoords != 0 ? std::uint64_t(vertices) * 2 : 0) ||
        !in.Span(mesh.colours, hasColours != 0 ? std::uint64_t(vertices) * 4 : 0) ||
        !in.Span(mesh.indices, indices) ||
        !in.Span(mesh.attributes,
                 hasAttributes ? std::uint64_t(vertices) * kPointAttributeBytes : 0)) {
        return false;
    }
    // Drawing reads the arrays through the indices.
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [vertices](std::uint32_t index) { return index < vertices; });
}

bool ReadTexture(TReader& in, TModelTextureView& texture) {
    if (!in.Value(texture.width) || !in.Value(texture.height)) {
        return false;
    }
    // Tested while still signed: a negative side would turn into a huge number in the cast below.
    if (texture.width <= 0 || texture.height <= 0 || texture.width > kMaxTextureSide ||
        texture.height > kMaxTextureSide) {
        return false;
    }
    return in.Span(texture.rgba, std::uint64_t(texture.width) * std::uint64_t(texture.height) * 4);
}

template <typename T>
std::vector<T> Copied(std::span<const T> values) {
    return {values.begin(), values.end()};
}

}  // namespace

std::array<double, 3> TModelBounds::Centre() const {
    return {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
}

double TModelBounds::Radius() const {
    const double dx = max[0] - min[0];
    const double dy = max[1] - min[1];
    const double dz = max[2] - min[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}

std::size_t TModelView::TriangleCount() const {
    std::size_t triangles = 0;
    for (const TModelMeshView& mesh : meshes) {
        triangles += mesh.indices.size() / 3;
    }
    return triangles;
}

std::size_t TModelView::PointCount() const {
    std::size_t points = 0;
    for (const TModelMeshView& mesh : meshes) {
        points += mesh.IsPoints() ? mesh.VertexCount() : 0;
    }
    return points;
}

namespace {

void Include(TModelBounds& bounds, const float* p) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(p[axis])) {
            continue;
        }
        bounds.min[axis] = bounds.empty ? p[axis] : std::min<double>(bounds.min[axis], p[axis]);
        bounds.max[axis] = bounds.empty ? p[axis] : std::max<double>(bounds.max[axis], p[axis]);
    }
    bounds.empty = false;
}

// A position's bits, -0 taken as 0: the same place however its zero was written.
std::array<std::uint32_t, 3> PlaceKey(const float* position) {
    // As bits, a NaN equals the same NaN, which it does not as a float, so a vertex at such a
    // place is found again in the table.
    std::array<std::uint32_t, 3> key{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const float value = position[axis] == 0.0f ? 0.0f : position[axis];
        std::memcpy(&key[axis], &value, sizeof value);
    }
    return key;
}

// The table's slot comes from the low bits, but floats such as 1 and 2 differ only in high bits,
// and a product's low bits depend on its factors' low bits alone. The final shift brings high bits
// down to tell them apart.
std::size_t PlaceHash(const std::array<std::uint32_t, 3>& key) {
    const std::uint64_t hash = std::uint64_t(key[0]) * 0x9E3779B97F4A7C15ull ^
                               std::uint64_t(key[1]) * 0xC2B2AE3D27D4EB4Full ^
                               std::uint64_t(key[2]) * 0x165667B19E3779F9ull;
    return std::size_t(hash ^ (hash >> 29));
}

// An open-addressed table of vertex numbers (plus one; 0 is free), twice the vertices in size.
std::size_t MeshPlaceCount(const TModelMeshView& mesh) {
    // No triangle uses a cloud's points; a table for 100 M of them would take a gigabyte.
    if (mesh.IsPoints()) {
        return 0;
    }
    // A count of 0 stands for not counted yet, not for no places.
    if (mesh.places != 0) {
        return mesh.places;
    }
    const std::size_t vertices = mesh.positions.size() / 3;
    // A vertex that no triangle uses is no place. The indices must already lie below the vertex
    // count, as ReadMesh makes sure for a model it reads.
    std::vector<bool> used(vertices);
    for (const std::uint32_t index : mesh.indices) {
        used[index] = true;
    }
    // The size is a power of two so that the mask can replace a division: 1000 vertices give 2048
    // slots, 5 give 16. At least half stay free, so the search below meets a free slot in the end.
    std::vector<std::uint32_t> slots(std::bit_ceil(std::max<std::size_t>(vertices * 2, 16)));
    const std::size_t mask = slots.size() - 1;
    std::size_t places = 0;
    for (std::size_t vertex = 0; vertex < vertices; ++vertex) {
        if (!used[vertex]) {
            continue;
        }
        const auto key = PlaceKey(&mesh.positions[vertex * 3]);
        // Goes from the hashed slot to the next until it meets a free one, a new place, or the
        // same position, already counted. A cube of 24 vertices, three at each corner, comes to 8.
        for (std::size_t slot = PlaceHash(key) & mask;; slot = (slot + 1) & mask) {
            if (slots[slot] == 0) {
                slots[slot] = std::uint32_t(vertex + 1);
                ++places;
                break;
            }
            if (PlaceKey(&mesh.positions[std::size_t(slots[slot] - 1) * 3]) == key) {
                break;
            }
        }
    }
    return places;
}

}  // namespace

std::size_t TModelView::PlaceCount() const {
    if (knownPlaces) {
        return *knownPlaces;
    }
    std::size_t places = 0;
    for (const TModelMeshView& mesh : meshes) {
        places += MeshPlaceCount(mesh);
    }
    return places;
}

// Over the vertices that triangles use: an unused stray vertex must not shrink the model. Every
// point of a cloud counts.
TModelBounds TModelView::Bounds() const {
    // ReadModelInPlace fills this in, so a model read from bytes is not measured again.
    if (knownBounds) {
        return *knownBounds;
    }
    TModelBounds bounds;
    for (const TModelMeshView& mesh : meshes) {
        // The used vertices in their own order: through the indices, a mesh whose triangles come
        // in no order would miss the cache at every corner.
        std::vector<bool> used(mesh.IsPoints() ? 0 : mesh.VertexCount());
        for (const std::uint32_t index : mesh.indices) {
            used[index] = true;
        }
        for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
            if (mesh.IsPoints() || used[v]) {
                Include(bounds, &mesh.positions[v * 3]);
            }
        }
    }
    return bounds;
}

// A NaN compares false and is refused like a value beyond the limit.
bool UsableCoordinate(float value) {
    return std::abs(value) <= kMaxModelCoordinate;
}

// Moves the kept triangles to the front in their old order and cuts off the rest; the vertices
// stay. Of four triangles with the second unusable, the third and fourth move to indices 3 to 8
// and 1 is returned. One or two indices after the last whole triangle are cut off too, without
// being counted.
std::size_t DropUnplaceableTriangles(TModelMesh& mesh) {
    std::vector<bool> usable(mesh.VertexCount());
    for (std::size_t v = 0; v < usable.size(); ++v) {
        const float* p = &mesh.positions[v * 3];
        usable[v] = UsableCoordinate(p[0]) && UsableCoordinate(p[1]) && UsableCoordinate(p[2]);
    }
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t* corner = &mesh.indices[t];
        if (usable[corner[0]] && usable[corner[1]] && usable[corner[2]]) {
            std::copy(corner, corner + 3, mesh.indices.begin() + std::ptrdiff_t(kept));
            kept += 3;
        }
    }
    const std::size_t dropped = (mesh.indices.size() - kept) / 3;
    mesh.indices.resize(kept);
    // The stored count was for the triangles as they were; 0 makes MeshPlaceCount count again.
    if (dropped > 0) {
        mesh.places = 0;
    }
    return dropped;
}

namespace {

// Gives one list for each mesh, in the meshes' order. A mesh of points has no indices, so its list
// is all false and its points have no say in what is far.
std::vector<std::vector<bool>> UsedVertices(const TModel& model) {
    std::vector<std::vector<bool>> used;
    for (const TModelMesh& mesh : model.meshes) {
        used.emplace_back(mesh.VertexCount());
        for (const std::uint32_t index : mesh.indices) {
            used.back()[index] = true;
        }
    }
    return used;
}

// The box around the used corners without the `outside` lowest and highest on each axis.
TModelBounds InnerBox(const TModel& model, const std::vector<std::vector<bool>>& used,
                      std::size_t outside) {
    // Partial ordering needs comparable values, so no used corner may be NaN by now;
    // DropUnplaceableTriangles takes such triangles out.
    TModelBounds box;
    std::vector<float> values;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        values.clear();
        for (std::size_t m = 0; m < model.meshes.size(); ++m) {
            for (std::size_t v = 0; v < used[m].size(); ++v) {
                if (used[m][v]) {
                    values.push_back(model.meshes[m].positions[v * 3 + axis]);
                }
            }
        }
        // With nothing left between the two cuts, the box goes back still marked empty.
        if (values.size() <= 2 * outside) {
            return box;
        }
        // Of 10 values with 1 outside, these are places 1 and 8. The second search can start at
        // low because the first has put nothing larger before it, and neither needs a full sort.
        const auto low = values.begin() + std::ptrdiff_t(outside);
        const auto high = values.end() - std::ptrdiff_t(outside) - 1;
        std::nth_element(values.begin(), low, values.end());
        box.min[axis] = *low;
        std::nth_element(low, high, values.end());
        box.max[axis] = *high;
    }
    box.empty = false;
    return box;
}

// Is 0 inside the box. On an axis at most one of the two differences is positive: from a box of 0
// to 1 on each axis, (4, 5, 0.5) has gaps of 3, 4 and 0 and a distance of 5.
double DistanceFromBox(const float* position, const TModelBounds& box) {
    double squared = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const double gap =
            std::max({box.min[axis] - position[axis], double(position[axis]) - box.max[axis], 0.0});
        squared += gap * gap;
    }
    return std::sqrt(squared);
}

// A triangle goes as soon as one corner is beyond the limit, because it would stretch out to that
// corner however near the others are. The rest closes up in place as in DropUnplaceableTriangles.
std::size_t DropTrianglesFarFrom(TModelMesh& mesh, const TModelBounds& box, double limit) {
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t* corner = &mesh.indices[t];
        const bool far = std::any_of(corner, corner + 3, [&](std::uint32_t index) {
            return DistanceFromBox(&mesh.positions[std::size_t(index) * 3], box) > limit;
        });
        if (!far) {
            std::copy(corner, corner + 3, mesh.indices.begin() + std::ptrdiff_t(kept));
            kept += 3;
        }
    }
    const std::size_t dropped = (mesh.indices.size() - kept) / 3;
    mesh.indices.resize(kept);
    if (dropped > 0) {
        mesh.places = 0;
    }
    return dropped;
}

}  // namespace

// Measures far by the box that holds the bulk of the used corners, so that a few strays cannot
// enlarge their own yardstick. The box passed as all must enclose the model's corners, since the
// early return relies on it.
std::size_t DropFarTriangles(TModel& model, const TModelBounds& all) {
    const std::vector<std::vector<bool>> used = UsedVertices(model);
    std::size_t corners = 0;
    for (const std::vector<bool>& mesh : used) {
        corners += std::size_t(std::count(mesh.begin(), mesh.end(), true));
    }
    constexpr std::size_t kThousandth = 1000;
    // At least one corner is cut at each end: 500 corners cut 1, 250,000 cut 250.
    const TModelBounds box = InnerBox(model, used, std::max<std::size_t>(1, corners / kThousandth));
    double size = 0;
    for (std::size_t axis = 0; axis < 3 && !box.empty; ++axis) {
        size = std::max(size, box.max[axis] - box.min[axis]);
    }
    if (!(size > 0)) {
        return 0;  // nearly all corners at one place: nothing to measure "far" by
    }
    // The farthest any corner can be: a corner of the box around all of them.
    double reach = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const double gap =
            std::max({box.min[axis] - all.min[axis], all.max[axis] - box.max[axis], 0.0});
        reach += gap * gap;
    }
    // When even the farthest possible corner lies within the limit, no triangle needs to be
    // tested.
    if (all.empty || std::sqrt(reach) <= kFarCornerFactor * size) {
        return 0;
    }
    std::size_t dropped = 0;
    for (TModelMesh& mesh : model.meshes) {
        dropped += DropTrianglesFarFrom(mesh, box, kFarCornerFactor * size);
    }
    return dropped;
}

// Stops at the first triangle whose edges u and v have a cross product other than zero. Two
// corners at one place give 0, and a NaN compares false, so neither counts as area.
bool HasArea(const TModelView& model) {
    for (const TModelMeshView& mesh : model.meshes) {
        const auto at = [&mesh](std::uint32_t index, int axis) {
            return double(mesh.positions[std::size_t(index) * 3 + std::size_t(axis)]);
        };
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::uint32_t a = mesh.indices[t];
            const std::uint32_t b = mesh.indices[t + 1];
            const std::uint32_t c = mesh.indices[t + 2];
            double u[3];
            double v[3];
            for (int axis = 0; axis < 3; ++axis) {
                u[axis] = at(b, axis) - at(a, axis);
                v[axis] = at(c, axis) - at(a, axis);
            }
            const double x = u[1] * v[2] - u[2] * v[1];
            const double y = u[2] * v[0] - u[0] * v[2];
            const double z = u[0] * v[1] - u[1] * v[0];
            const double area = x * x + y * y + z * z;
            if (area > 0) {
                return true;
            }
        }
    }
    return false;
}

// The view's arrays point into the model, which must outlive it and keep its vectors unchanged in
// size. The stored positionBounds is not handed on, so Bounds on this view measures the positions.
TModelView ViewOf(const TModel& model) {
    TModelView view;
    for (const TModelTexture& texture : model.textures) {
        view.textures.push_back({texture.width, texture.height, texture.rgba});
    }
    for (const TModelMesh& mesh : model.meshes) {
        view.meshes.push_back({mesh.positions, mesh.normals, mesh.texCoords, mesh.colours,
                               mesh.indices, mesh.colour, mesh.specular, mesh.shininess,
                               mesh.texture, mesh.attributes, mesh.pointKinds, mesh.places});
    }
    view.sourceBounds = model.sourceBounds;
    view.fileUp = model.fileUp;
    return view;
}

std::size_t TModel::TriangleCount() const {
    return ViewOf(*this).TriangleCount();
}

std::size_t TModel::PointCount() const {
    return ViewOf(*this).PointCount();
}

TModelBounds TModel::Bounds() const {
    return ViewOf(*this).Bounds();
}

// Compares the centre's largest coordinate with the box's longest side: a model 10 long is far at
// 500,000 and not at 900, the bound being 1000.
bool FarFromOrigin(const TModelBounds& bounds) {
    if (bounds.empty) {
        return false;
    }
    const std::array<double, 3> centre = bounds.Centre();
    double size = 0;
    double distance = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        size = std::max(size, bounds.max[axis] - bounds.min[axis]);
        distance = std::max(distance, std::abs(centre[axis]));
    }
    constexpr double kFarSizes = 100.0;
    return std::isfinite(distance) && distance > kFarSizes * size && distance > 0;
}

namespace {

// The difference is taken in double and rounded to float once. SubtractCentre uses it for
// positions and box alike, so that both round the same way.
float Moved(float value, double centre) {
    return float(double(value) - centre);
}

float Fitted(float value, double centre, double scale) {
    return float((value - centre) * scale);
}

// The box of the positions once each coordinate went through `move`: every step keeps the order
// of the values, so the corners moved are that box to the bit, without a pass over the positions.
template <class TMove>
TModelBounds MovedBox(const TModelBounds& box, const TMove& move) {
    TModelBounds moved = box;
    for (std::size_t axis = 0; axis < 3 && !box.empty; ++axis) {
        moved.min[axis] = move(float(box.min[axis]), axis);
        moved.max[axis] = move(float(box.max[axis]), axis);
    }
    return moved;
}

}  // namespace

void SubtractCentre(TModel& model, const std::array<double, 3>& centre) {
    for (TModelMesh& mesh : model.meshes) {
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            mesh.positions[i] = Moved(mesh.positions[i], centre[i % 3]);
        }
    }
    if (model.positionBounds) {
        model.positionBounds = MovedBox(*model.positionBounds, [&](float value, std::size_t axis) {
            return Moved(value, centre[axis]);
        });
    }
}

void FitModel(TModel& model, double edge) {
    FitModel(model, model.Bounds(), edge);
}

// Moves the centre of the bounds to the origin and scales the longest side to the edge: sides of
// 4, 2 and 1 with an edge of 2 become 2, 1 and 0.5. The bounds have to be the model's own, since
// the stored box is worked out from them. An empty box leaves the model as it is.
void FitModel(TModel& model, const TModelBounds& bounds, double edge) {
    if (bounds.empty) {
        return;
    }
    const std::array<double, 3> centre = bounds.Centre();
    double longest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        longest = std::max(longest, bounds.max[axis] - bounds.min[axis]);
    }
    // A model with no extent, or one too large for a double, is moved but not scaled.
    const double scale = longest > 0 && std::isfinite(longest) ? edge / longest : 1.0;
    for (TModelMesh& mesh : model.meshes) {
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            mesh.positions[i] = Fitted(mesh.positions[i], centre[i % 3], scale);
        }
    }
    model.positionBounds = MovedBox(
        bounds, [&](float value, std::size_t axis) { return Fitted(value, centre[axis], scale); });
}

// Sends the model out piece by piece and returns false if a piece was refused; the receiver has
// then had only the part before it.
bool SerializeModel(const TModel& model, const TModelWriteFunction& write) {
    TWriter out(write);
    out.Value(kMagic);
    out.Value(kVersion);
    out.Value(std::uint32_t(model.textures.size()));
    out.Value(std::uint32_t(model.meshes.size()));
    out.Value(model.sourceBounds.min);
    out.Value(model.sourceBounds.max);
    // The flag takes four bytes, so that the arrays further on keep their alignment.
    out.Value(std::int32_t(model.sourceBounds.empty ? 1 : 0));
    out.Value(model.fileUp);
    const TModelBounds box = model.positionBounds ? *model.positionBounds : model.Bounds();
    out.Value(box.min);
    out.Value(box.max);
    out.Value(std::int32_t(box.empty ? 1 : 0));
    for (const TModelTexture& texture : model.textures) {
        out.Value(texture.width);
        out.Value(texture.height);
        out.Array(texture.rgba);
    }
    for (const TModelMesh& mesh : model.meshes) {
        WriteMesh(out, mesh);
    }
    return out.Ok();
}

std::vector<std::uint8_t> SerializeModel(const TModel& model) {
    std::vector<std::uint8_t> bytes;
    SerializeModel(model, [&bytes](const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
        return true;
    });
    return bytes;
}

namespace {

// The box of the positions, so that the window makes no pass over them for it.
bool ReadPositionBounds(TReader& in, TModelView& model) {
    TModelBounds box;
    std::int32_t empty = 0;
    if (!in.Value(box.min) || !in.Value(box.max) || !in.Value(empty)) {
        return false;
    }
    box.empty = empty != 0;
    // The values of an empty box are not looked at; others must be finite and in order, since
    // Bounds will answer with them unmeasured.
    for (std::size_t axis = 0; axis < 3 && !box.empty; ++axis) {
        if (!std::isfinite(box.min[axis]) || !std::isfinite(box.max[axis]) ||
            box.min[axis] > box.max[axis]) {
            return false;
        }
    }
    model.knownBounds = box;
    return true;
}

}  // namespace

// Returns a view into the bytes, which must outlive it and begin at an address that suits the
// arrays; DeserializeModel makes an aligned copy for that. On failure nothing is returned and the
// error says which part was refused.
std::optional<TModelView> ReadModelInPlace(std::span<const std::uint8_t> bytes,
                                           std::string& error) {
    TReader in(bytes);
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    std::uint32_t textures = 0;
    std::uint32_t meshes = 0;
    if (!in.Value(magic) || !in.Value(version) || magic != kMagic || version != kVersion ||
        !in.Value(textures) || !in.Value(meshes)) {
        error = "the importer's answer is not a model";
        return std::nullopt;
    }
    TModelView model;
    std::int32_t boundsEmpty = 0;
    if (!in.Value(model.sourceBounds.min) || !in.Value(model.sourceBounds.max) ||
        !in.Value(boundsEmpty) || !in.Value(model.fileUp) || model.fileUp < -3 ||
        model.fileUp > 3) {
        error = "the importer's answer is damaged";
        return std::nullopt;
    }
    model.sourceBounds.empty = boundsEmpty != 0;
    if (!ReadPositionBounds(in, model)) {
        error = "the importer's answer is damaged";
        return std::nullopt;
    }
    // Each needs at least its fixed fields: the counts cannot ask for more than the bytes hold.
    if (textures > bytes.size() / 8 || meshes > bytes.size() / 32) {
        error = "the importer's answer is damaged";
        return std::nullopt;
    }
    // From 800 bytes at most 100 textures and 25 meshes can get this far.
    model.textures.resize(textures);
    for (TModelTextureView& texture : model.textures) {
        if (!ReadTexture(in, texture)) {
            error = "the importer's answer holds a damaged texture";
            return std::nullopt;
        }
    }
    model.meshes.resize(meshes);
    for (TModelMeshView& mesh : model.meshes) {
        if (!ReadMesh(in, mesh, textures)) {
            error = "the importer's answer holds a damaged mesh";
            return std::nullopt;
        }
    }
    if (!in.AtEnd()) {
        error = "the importer's answer is longer than its model";
        return std::nullopt;
    }
    return model;
}

std::optional<TModel> DeserializeModel(std::span<const std::uint8_t> bytes, std::string& error) {
    // Read in place from a copy that starts where the arrays can be read.
    std::vector<std::uint32_t> aligned((bytes.size() + 3) / 4);
    // The words are rounded up, 10 bytes taking 3 of them, while the view below still gets the
    // true length so that the padding is not read.
    if (!bytes.empty()) {
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
    }
    const std::optional<TModelView> view = ReadModelInPlace(
        {reinterpret_cast<const std::uint8_t*>(aligned.data()), bytes.size()}, error);
    if (!view) {
        return std::nullopt;
    }
    // Copies the arrays, as the view points into the aligned words, which end with this function.
    TModel model;
    model.sourceBounds = view->sourceBounds;
    model.fileUp = view->fileUp;
    model.positionBounds = view->knownBounds;
    for (const TModelTextureView& texture : view->textures) {
        model.textures.push_back({texture.width, texture.height, Copied(texture.rgba)});
    }
    for (const TModelMeshView& mesh : view->meshes) {
        model.meshes.push_back({Copied(mesh.positions), Copied(mesh.normals),
                                Copied(mesh.texCoords), Copied(mesh.colours), Copied(mesh.indices),
                                mesh.colour, mesh.specular, mesh.shininess, mesh.texture,
                                Copied(mesh.attributes), mesh.pointKinds, mesh.places});
    }
    return model;
}

namespace {

// Rows of the turn: turned[i] = sum of rows[i][j] * original[j].
using TTurn = std::array<std::array<int, 3>, 3>;

// Each turn brings the file's up axis to +Y: 3 stands for +Z and sends (1, 2, 3) to (1, 3, -2).
// They are rotations without mirroring, so triangles keep their winding. Other values, 2 among
// them, leave the model as it is.
TTurn TurnOf(TUpAxis up) {
    switch (up) {
        case -2:
            return {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        case 3:
            return {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
        case -3:
            return {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
        case 1:
            return {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
        case -1:
            return {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
        default:
            return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
}

}  // namespace

std::array<double, 16> UpAxisTurn(TUpAxis up) {
    const TTurn turn = TurnOf(up);
    std::array<double, 16> matrix{};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            // OpenGL's order, column by column: for up 3 the 1 of row 1, column 2 lands at 9 and
            // the -1 of row 2, column 1 at 6.
            matrix[column * 4 + row] = turn[row][column];
        }
    }
    matrix[15] = 1;
    return matrix;
}

TModelBounds TurnedBounds(const TModelBounds& bounds, TUpAxis up) {
    if (bounds.empty) {
        return bounds;
    }
    const TTurn turn = TurnOf(up);
    TModelBounds turned;
    turned.empty = false;
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            // Each row has a single 1 or -1, so a side of the new box is one old side. A -1 swaps
            // its ends: with up 3, a y from 2 to 5 becomes a z from -5 to -2.
            if (turn[row][column] > 0) {
                turned.min[row] = bounds.min[column];
                turned.max[row] = bounds.max[column];
            } else if (turn[row][column] < 0) {
                turned.min[row] = -bounds.max[column];
                turned.max[row] = -bounds.min[column];
            }
        }
    }
    return turned;
}
