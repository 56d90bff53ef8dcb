/*
 * Builds small 3D models in memory, as encoded file bytes or as plain mesh arrays, with no file
 * access. One group of functions writes the same fixed cube, taking its vertices and triangles
 * from two shared tables, so its encodings in different formats can be compared. A second group
 * makes mesh arrays or encodes arrays passed in. The glTF path gathers arrays in a buffer builder,
 * which tracks offsets and JSON while bytes are added; the finished JSON is therefore read out
 * last. Binary writers share one raw append helper, and text writers share one number formatter.
 */
#include "tests/ModelFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Three packed floats; the binary writers append the fields one at a time, in x, y, z order.
struct TCorner {
    float x, y, z;
};

// Cube of side 2h centred on the origin. The order is a contract with the index tables: 0 to 3 go
// round the z = -h face, and 4 to 7 repeat the same x and y at z = +h. Moving a corner would twist
// the triangles and the strips alike.
std::array<TCorner, 8> Corners(double h) {
    const auto f = float(h);
    return {{{-f, -f, -f},
             {f, -f, -f},
             {f, f, -f},
             {-f, f, -f},
             {-f, -f, f},
             {f, -f, f},
             {f, f, f},
             {-f, f, f}}};
}

// Counter-clockwise seen from outside.
constexpr std::array<std::array<int, 3>, 12> kTriangles = {{{0, 2, 1},
                                                            {0, 3, 2},
                                                            {4, 5, 6},
                                                            {4, 6, 7},
                                                            {0, 1, 5},
                                                            {0, 5, 4},
                                                            {3, 7, 6},
                                                            {3, 6, 2},
                                                            {0, 4, 7},
                                                            {0, 7, 3},
                                                            {1, 2, 6},
                                                            {1, 6, 5}}};

// Cross product of the edges from a to b and from a to c, so a counter-clockwise triangle gets an
// outward vector. It is not scaled to unit length: for h = 1, triangle 0, 2, 1 has edges (2, 2, 0)
// and (2, 0, 0) and gives (0, 0, -4).
TCorner Normal(const TCorner& a, const TCorner& b, const TCorner& c) {
    const TCorner u{b.x - a.x, b.y - a.y, b.z - a.z};
    const TCorner v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// Copies the value's bytes in the host's order, so the little-endian formats written here presume
// a little-endian host. The deduced type decides how many bytes go out, which is why callers cast
// to fixed-width types first.
template <typename T>
void Append(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// Nine significant digits are enough to read back the exact same float, so text models lose
// nothing against binary ones. The output uses a decimal point whatever the locale.
QByteArray Number(double value) {
    return QByteArray::number(value, 'g', 9);
}

// The counts 8 and 12 are literals tied to the cube tables, and the property types fix the binary
// layout: float corners, a one-byte list length and four-byte indices. A change here needs the
// same change in the body writers.
QByteArray PlyHeader(const char* format) {
    return QByteArray("ply\nformat ") + format +
           " 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 12\nproperty list uchar int vertex_indices\nend_header\n";
}

// Lengthens to the next multiple of four, so 5 bytes become 8, while 8 bytes or none stay as they
// are. The fill matters to the reader: spaces are harmless after JSON, zeros are used for binary
// data.
QByteArray Padded(QByteArray bytes, char fill) {
    while (bytes.size() % 4 != 0) {
        bytes.append(fill);
    }
    return bytes;
}

// The corners, one per line, then each triangle as "3 a b c" (PLY's and OFF's ASCII bodies).
QByteArray TextCornersAndTriangles(double h) {
    QByteArray text;
    for (const TCorner& c : Corners(h)) {
        text += Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + "\n";
    }
    for (const auto& t : kTriangles) {
        text += "3 " + QByteArray::number(t[0]) + " " + QByteArray::number(t[1]) + " " +
                QByteArray::number(t[2]) + "\n";
    }
    return text;
}

}  // namespace

namespace ModelFiles {

// An empty mtlName leaves out both material lines. Otherwise the name is written as given, and the
// material chosen is "surface", which must stay the same as the name Mtl defines.
QByteArray ObjBox(double h, const QString& mtlName) {
    QByteArray text;
    if (!mtlName.isEmpty()) {
        text += "mtllib " + mtlName.toUtf8() + "\nusemtl surface\n";
    }
    for (const TCorner& c : Corners(h)) {
        text += "v " + Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + "\n";
    }
    for (const auto& t : kTriangles) {
        // OBJ counts vertices from 1, hence the + 1: the table's first triangle 0, 2, 1 becomes "f
        // 1 3 2".
        text += "f " + QByteArray::number(t[0] + 1) + " " + QByteArray::number(t[1] + 1) + " " +
                QByteArray::number(t[2] + 1) + "\n";
    }
    return text;
}

// Colour components are written as fractions from 0 to 1, so a full red gives "Kd 1 0 0".
QByteArray Mtl(const QColor& diffuse) {
    return "newmtl surface\nKd " + Number(diffuse.redF()) + " " + Number(diffuse.greenF()) + " " +
           Number(diffuse.blueF()) + "\n";
}

// STL has no shared vertices, so the 12 triangles spell out 36 corners, and a reader has to merge
// equal ones to get the 8 back.
QByteArray StlAsciiBox(double h) {
    const auto corners = Corners(h);
    QByteArray text = "solid box\n";
    for (const auto& t : kTriangles) {
        const TCorner n = Normal(corners[t[0]], corners[t[1]], corners[t[2]]);
        text += "facet normal " + Number(n.x) + " " + Number(n.y) + " " + Number(n.z) +
                "\nouter loop\n";
        for (const int i : t) {
            text += "vertex " + Number(corners[i].x) + " " + Number(corners[i].y) + " " +
                    Number(corners[i].z) + "\n";
        }
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid box\n";
}

// With facetNormals false the normals are zero, which leaves a reader to derive them from the
// corner order. The result is 684 bytes: 80 of header, 4 of count and 12 records of 50.
QByteArray StlBinaryBox(double h, bool facetNormals, const QByteArray& header) {
    const auto corners = Corners(h);
    // The header must fill exactly 80 bytes because the count is read at that offset; the last
    // argument cuts a longer text, and a shorter one is filled with spaces.
    QByteArray bytes = header.leftJustified(80, ' ', true);
    Append(bytes, std::uint32_t(kTriangles.size()));
    for (const auto& t : kTriangles) {
        const TCorner n =
            facetNormals ? Normal(corners[t[0]], corners[t[1]], corners[t[2]]) : TCorner{0, 0, 0};
        // The normal is treated as a fourth point placed first, giving the 12 floats of a record
        // in file order.
        for (const TCorner& c : {n, corners[t[0]], corners[t[1]], corners[t[2]]}) {
            Append(bytes, c.x);
            Append(bytes, c.y);
            Append(bytes, c.z);
        }
        // The two-byte attribute field closes the record. Without it the following triangles would
        // be read from the wrong offset.
        Append(bytes, std::uint16_t(0));
    }
    return bytes;
}

QByteArray PlyAsciiBox(double h) {
    return PlyHeader("ascii") + TextCornersAndTriangles(h);
}

// The body is 96 bytes of corners and 12 faces of 13 bytes, with nothing between them. Each cast
// below matches a type named in the header.
QByteArray PlyBinaryBox(double h) {
    QByteArray bytes = PlyHeader("binary_little_endian");
    for (const TCorner& c : Corners(h)) {
        Append(bytes, c.x);
        Append(bytes, c.y);
        Append(bytes, c.z);
    }
    for (const auto& t : kTriangles) {
        Append(bytes, std::uint8_t(3));
        for (const int i : t) {
            Append(bytes, std::int32_t(i));
        }
    }
    return bytes;
}

// Same cube as six strips held in one list. A strip flips the order of every second triangle, so
// a, b, d, c yields a, b, d and then b, c, d, both counter-clockwise.
QByteArray PlyStripsBox(double h, bool binary) {
    // Each face a, b, c, d (counter-clockwise) as the strip a, b, d, c.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<int> strips;
    for (const auto& q : quads) {
        if (!strips.empty()) {
            // A -1 ends one strip and starts the next; it goes between strips, not before the
            // first. Six strips of 4 and five separators make 29 entries.
            strips.push_back(-1);
        }
        // The last two corners are swapped to turn a loop into a strip: face 0, 3, 2, 1 is stored
        // as 0, 3, 1, 2.
        strips.insert(strips.end(), {q[0], q[1], q[3], q[2]});
    }
    QByteArray bytes = QByteArray("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") +
                       " 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
                       "property float z\nelement tristrips 1\n"
                       "property list int int vertex_indices\nend_header\n";
    for (const TCorner& c : Corners(h)) {
        if (binary) {
            Append(bytes, c.x);
            Append(bytes, c.y);
            Append(bytes, c.z);
        } else {
            bytes += Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + "\n";
        }
    }
    if (binary) {
        // This list length is a four-byte int, as this header declares, unlike the one-byte length
        // of the face lists.
        Append(bytes, std::int32_t(strips.size()));
        for (const int i : strips) {
            Append(bytes, std::int32_t(i));
        }
    } else {
        bytes += QByteArray::number(qsizetype(strips.size()));
        for (const int i : strips) {
            bytes += " " + QByteArray::number(i);
        }
        bytes += "\n";
    }
    return bytes;
}

// The counts are vertices, faces and edges, with edges given as 0. The indices that follow start
// at 0, unlike those of OBJ.
QByteArray OffBox(double h) {
    return "OFF\n8 12 0\n" + TextCornersAndTriangles(h);
}

// A single JSON text with its geometry embedded as base64. h must not be negative, since the lower
// bounds are made by writing a minus sign in front of the number.
QByteArray GltfBox(double h, const QColor& baseColour) {
    // Corners take 8 * 12 = 96 bytes and the 36 two-byte indices take 72. The view lengths and
    // offset in the JSON below are literals with these values, so the layout and the text must
    // change together.
    QByteArray buffer;
    for (const TCorner& c : Corners(h)) {
        Append(buffer, c.x);
        Append(buffer, c.y);
        Append(buffer, c.z);
    }
    for (const auto& t : kTriangles) {
        for (const int i : t) {
            Append(buffer, std::uint16_t(i));
        }
    }
    const QByteArray f = Number(h);
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],)"
           R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[)" +
           Number(baseColour.redF()) + "," + Number(baseColour.greenF()) + "," +
           Number(baseColour.blueF()) +
           R"(,1]}}],)"
           R"("buffers":[{"byteLength":)" +
           QByteArray::number(buffer.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
           buffer.toBase64() +
           R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},)"
           R"({"buffer":0,"byteOffset":96,"byteLength":72}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3",)"
           R"("min":[-)" +
           f + ",-" + f + ",-" + f + R"(],"max":[)" + f + "," + f + "," + f +
           R"(]},{"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"}]})";
}

// Lies in the plane z = 0, facing +z, with two triangles sharing the diagonal from corner 0 to
// corner 2. Texture coordinates run from 0 to 1 along x and y. No normals are set.
TMeshArrays TexturedSquare(double h) {
    const auto f = float(h);
    TMeshArrays square;
    square.positions = {-f, -f, 0, f, -f, 0, f, f, 0, -f, f, 0};
    square.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    square.indices = {0, 1, 2, 0, 2, 3};
    return square;
}

// The picture is one flat colour, so the sampled colour does not depend on the texture coordinates
// or their orientation.
QByteArray GlbTexturedSquare(double h, const QColor& texel) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(texel);
    return Glb(TexturedSquare(h), picture);
}

// Sphere of radius 1 with ripples of at most 5 percent, on a grid of rings and segments. The
// triangle count is approximate: asking for 1000 gives 31 segments and 16 rings, so 992 triangles.
// The argument must be at least 1, because segments is a divisor. Normals and texture coordinates
// are filled when textured is true.
TMeshArrays BumpySphere(int triangles, bool textured) {
    const int segments = int(std::sqrt(double(triangles)));
    const int rings = std::max(2, triangles / (2 * segments));
    // A textured sphere doubles its first column at the seam, where u goes from 1 back to 0.
    const int columns = textured ? segments + 1 : segments;
    TMeshArrays mesh;
    // One more row of vertices than rings, as both poles are included. A pole's row repeats
    // practically one point, so one triangle in each grid cell touching a pole has no area.
    for (int i = 0; i <= rings; ++i) {
        const double theta = M_PI * i / rings;
        for (int j = 0; j < columns; ++j) {
            // The modulo gives the doubled seam column an angle of exactly 0, so its positions
            // equal those of the first column and no crack opens.
            const double phi = 2 * M_PI * (j % segments) / segments;
            const double r = 1 + 0.05 * std::sin(7 * theta) * std::sin(9 * phi);
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                         z = std::sin(theta) * std::sin(phi);
            mesh.positions.insert(mesh.positions.end(), {float(r * x), float(r * y), float(r * z)});
            if (textured) {
                // The direction from the centre, taken before the ripple is applied, so it has
                // unit length.
                mesh.normals.insert(mesh.normals.end(), {float(x), float(y), float(z)});
                mesh.texCoords.insert(mesh.texCoords.end(),
                                      {float(j) / float(segments), 1 - float(i) / float(rings)});
            }
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const auto a = std::uint32_t(i * columns + j);
            // Untextured, the modulo joins the last column back to the first. Textured, j + 1 is
            // at most segments, which is the extra column, so nothing wraps and u reaches 1 there.
            const auto b = std::uint32_t(i * columns + (j + 1) % columns);
            const auto c = a + std::uint32_t(columns);
            const auto d = b + std::uint32_t(columns);
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    }
    return mesh;
}

// Expands the indexed mesh into separate triangles, 84 + 50 * n bytes for n of them. The index
// count must be a multiple of 3, or the last round would read past the end.
QByteArray StlBinary(const TMeshArrays& mesh) {
    QByteArray bytes(80, ' ');
    Append(bytes, std::uint32_t(mesh.indices.size() / 3));
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            Append(bytes, 0.0f);  // the facet normal: left for the reader to make
        }
        for (std::size_t k = 0; k < 3; ++k) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                Append(bytes, mesh.positions[mesh.indices[t + k] * 3 + axis]);
            }
        }
        Append(bytes, std::uint16_t(0));
    }
    return bytes;
}

// Vertex colours are optional: their presence changes both the header and the vertex layout, and
// these two must agree. Normals and texture coordinates are not written.
QByteArray PlyBinary(const TMeshArrays& mesh) {
    QByteArray bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                       QByteArray::number(qsizetype(mesh.positions.size() / 3)) +
                       "\nproperty float x\nproperty float y\nproperty float z\n" +
                       (mesh.colours.empty() ? QByteArray()
                                             : "property uchar red\nproperty uchar green\n"
                                               "property uchar blue\n") +
                       "element face " + QByteArray::number(qsizetype(mesh.indices.size() / 3)) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
    // Without colours the position array already has the file's layout, so it is copied in one
    // block.
    if (mesh.colours.empty()) {
        bytes.append(reinterpret_cast<const char*>(mesh.positions.data()),
                     qsizetype(mesh.positions.size()) * qsizetype(sizeof(float)));
    }
    // With colours, each vertex's position and colour must alternate, so vertices are written one
    // by one. The colour array needs three one-byte values per vertex; when it is empty the loop
    // does not start.
    for (std::size_t v = 0; !mesh.colours.empty() && v < mesh.positions.size() / 3; ++v) {
        for (std::size_t k = 0; k < 3; ++k) {
            Append(bytes, mesh.positions[v * 3 + k]);
        }
        for (std::size_t k = 0; k < 3; ++k) {
            Append(bytes, mesh.colours[v * 3 + k]);
        }
    }
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        Append(bytes, std::uint8_t(3));
        for (std::size_t k = 0; k < 3; ++k) {
            Append(bytes, std::int32_t(mesh.indices[t + k]));
        }
    }
    return bytes;
}

// Writes positions and triangles, leaving out the mesh's other arrays. The material lines follow
// the same rule as in ObjBox, and indices are raised by one for OBJ.
QByteArray Obj(const TMeshArrays& mesh, const QString& mtlName) {
    QByteArray text;
    if (!mtlName.isEmpty()) {
        text += "mtllib " + mtlName.toUtf8() + "\nusemtl surface\n";
    }
    for (std::size_t i = 0; i < mesh.positions.size(); i += 3) {
        text += "v " + Number(mesh.positions[i]) + " " + Number(mesh.positions[i + 1]) + " " +
                Number(mesh.positions[i + 2]) + "\n";
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        text += "f " + QByteArray::number(mesh.indices[i] + 1) + " " +
                QByteArray::number(mesh.indices[i + 1] + 1) + " " +
                QByteArray::number(mesh.indices[i + 2] + 1) + "\n";
    }
    return text;
}

// Scales about the origin first and then moves, so a coordinate of 1 with factor 2 and offset 3
// becomes 5. The mesh is taken by value, leaving the caller's copy untouched; i % 3 selects the
// axis.
TMeshArrays Scaled(TMeshArrays mesh, double factor, const std::array<double, 3>& offset) {
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        mesh.positions[i] = float(mesh.positions[i] * factor + offset[i % 3]);
    }
    return mesh;
}

namespace {

// Appends an array to a glTF binary chunk as a buffer view with its accessor.
class TGlbBuffer {
  public:
    // The component type must describe T, since nothing checks it, and extra is pasted into the
    // accessor as raw JSON with its leading comma. An empty array adds neither view nor accessor,
    // so later numbers do not shift past a gap.
    template <typename T>
    void Add(const std::vector<T>& values, int componentType, const char* type,
             const QByteArray& extra = {}) {
        if (values.empty()) {
            return;
        }
        // Taken before the append, this is where the new data starts. Padding after each addition
        // keeps it a multiple of four, as four-byte components need.
        const auto offset = bin_.size();
        bin_.append(reinterpret_cast<const char*>(values.data()),
                    qsizetype(values.size()) * qsizetype(sizeof(T)));
        bin_ = Padded(bin_, '\0');
        const int components = std::strcmp(type, "VEC3") == 0   ? 3
                               : std::strcmp(type, "VEC2") == 0 ? 2
                                                                : 1;
        // The view gets the length without padding. Its number is views_ - 1 afterwards, which the
        // accessor below refers to.
        AddView(offset, qsizetype(values.size()) * qsizetype(sizeof(T)));
        accessors_ += QByteArray(accessors_.isEmpty() ? "" : ",") + R"({"bufferView":)" +
                      QByteArray::number(views_ - 1) + R"(,"componentType":)" +
                      QByteArray::number(componentType) + R"(,"count":)" +
                      QByteArray::number(qsizetype(values.size()) / components) + R"(,"type":")" +
                      type + "\"" + extra + "}";
    }
    // Adds a view without an accessor, as an embedded picture needs, and returns the view's
    // number. View and accessor numbers can differ from then on.
    int AddBytes(const QByteArray& bytes) {
        const auto offset = bin_.size();
        bin_ = Padded(bin_ + bytes, '\0');
        AddView(offset, bytes.size());
        return views_ - 1;
    }
    // Counts accessors by their "bufferView" key, which occurs once in each; extra text given to
    // Add must not contain that word. Read before an Add, the result is the number the new
    // accessor will get.
    int Accessors() const { return int(accessors_.count("bufferView")); }
    const QByteArray& Bin() const { return bin_; }
    // With `inlined`, the buffer is written into the JSON as a data URI.
    QByteArray Json(bool inlined = false) const {
        const QByteArray uri =
            inlined ? R"(,"uri":"data:application/octet-stream;base64,)" + bin_.toBase64() + "\""
                    : QByteArray();
        return R"("buffers":[{"byteLength":)" + QByteArray::number(bin_.size()) + uri +
               R"(}],"bufferViews":[)" + viewsJson_ + R"(],"accessors":[)" + accessors_ + "]";
    }

  private:
    void AddView(qsizetype offset, qsizetype length) {
        viewsJson_ += QByteArray(views_ == 0 ? "" : ",") + R"({"buffer":0,"byteOffset":)" +
                      QByteArray::number(offset) + R"(,"byteLength":)" +
                      QByteArray::number(length) + "}";
        ++views_;
    }

    // Padded to a multiple of four after each addition, so its size is the next offset.
    QByteArray bin_;
    // Comma-separated entries without the surrounding brackets, which Json adds; accessors_ is
    // kept the same way.
    QByteArray viewsJson_;
    QByteArray accessors_;
    int views_ = 0;
};

// glTF requires these limits on the position accessor. The starting values lie far outside model
// coordinates, so the first vertex replaces them; an empty array would leave them in the text.
QByteArray Bounds(const std::vector<float>& positions) {
    std::array<float, 3> low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], positions[i]);
        high[i % 3] = std::max(high[i % 3], positions[i]);
    }
    return R"(,"min":[)" + Number(low[0]) + "," + Number(low[1]) + "," + Number(low[2]) +
           R"(],"max":[)" + Number(high[0]) + "," + Number(high[1]) + "," + Number(high[2]) + "]";
}

// The mesh's arrays in `buffer`; the primitive's attributes and indices as JSON.
QByteArray AddMesh(const TMeshArrays& mesh, TGlbBuffer& buffer) {
    QByteArray attributes = R"("POSITION":0)";
    buffer.Add(mesh.positions, 5126, "VEC3", Bounds(mesh.positions));
    if (!mesh.normals.empty()) {
        attributes += R"(,"NORMAL":)" + QByteArray::number(buffer.Accessors());
        buffer.Add(mesh.normals, 5126, "VEC3");
    }
    if (!mesh.texCoords.empty()) {
        attributes += R"(,"TEXCOORD_0":)" + QByteArray::number(buffer.Accessors());
        buffer.Add(mesh.texCoords, 5126, "VEC2");
    }
    const int indices = buffer.Accessors();
    buffer.Add(mesh.indices, 5125, "SCALAR");
    return R"({"attributes":{)" + attributes + R"(},"indices":)" + QByteArray::number(indices) +
           R"(,"material":0})";
}

// A glTF document of one textured mesh, `image` its picture's entry.
QByteArray GltfJson(const QByteArray& primitive, const QByteArray& image,
                    const QByteArray& buffers) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[)" +
           primitive +
           R"(]}],"materials":[{"pbrMetallicRoughness":{"baseColorTexture":)"
           R"({"index":0}}}],"textures":[{"source":0}],"images":[)" +
           image + "]," + buffers + "}";
}

}  // namespace

// Geometry is embedded while the picture is referred to by name. The name goes into the JSON
// unescaped, so it must already be a valid URI without quotes.
QByteArray GltfWithImageBeside(const TMeshArrays& mesh, const QString& image) {
    TGlbBuffer buffer;
    const QByteArray primitive = AddMesh(mesh, buffer);
    return GltfJson(primitive, R"({"uri":")" + image.toUtf8() + R"("})", buffer.Json(true));
}

// Uses a plain colour in place of a texture, so texture coordinates in the mesh have no picture to
// sample. Alpha is fixed at 1.
QByteArray GltfColoured(const TMeshArrays& mesh, const QColor& baseColour) {
    TGlbBuffer buffer;
    const QByteArray primitive = AddMesh(mesh, buffer);
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[)" +
           primitive + R"(]}],"materials":[{"pbrMetallicRoughness":{"baseColorFactor":[)" +
           Number(baseColour.redF()) + "," + Number(baseColour.greenF()) + "," +
           Number(baseColour.blueF()) + R"(,1],"metallicFactor":0,"roughnessFactor":0.5}}],)" +
           buffer.Json(true) + "}";
}

// Packs JSON and binary data into one container: a 12-byte header, then two chunks, each with an
// 8-byte header. The picture is encoded as PNG in memory and stored behind the mesh arrays.
QByteArray Glb(const TMeshArrays& mesh, const QImage& picture) {
    QByteArray png;
    QBuffer device(&png);
    device.open(QIODevice::WriteOnly);
    picture.save(&device, "PNG");

    TGlbBuffer buffer;
    const QByteArray primitive = AddMesh(mesh, buffer);
    const int image = buffer.AddBytes(png);
    // Built after AddBytes so that the views and total length include the picture. Padding with
    // spaces keeps the JSON valid and starts the next chunk on a four-byte boundary.
    const QByteArray json = Padded(
        GltfJson(primitive,
                 R"({"bufferView":)" + QByteArray::number(image) + R"(,"mimeType":"image/png"})",
                 buffer.Json()),
        ' ');
    QByteArray glb;
    Append(glb, std::uint32_t(0x46546C67));  // "glTF"
    Append(glb, std::uint32_t(2));
    // The total covers both headers and the padding: 500 bytes of JSON and 200 of binary data give
    // 12 + 8 + 500 + 8 + 200 = 728.
    Append(glb, std::uint32_t(12 + 8 + json.size() + 8 + buffer.Bin().size()));
    Append(glb, std::uint32_t(json.size()));
    Append(glb, std::uint32_t(0x4E4F534A));  // "JSON"
    glb += json;
    Append(glb, std::uint32_t(buffer.Bin().size()));
    Append(glb, std::uint32_t(0x004E4942));  // "BIN\0"
    glb += buffer.Bin();
    return glb;
}

}  // namespace ModelFiles
