#include "tests/ModelFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct TCorner {
    float x, y, z;
};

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

TCorner Normal(const TCorner& a, const TCorner& b, const TCorner& c) {
    const TCorner u{b.x - a.x, b.y - a.y, b.z - a.z};
    const TCorner v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

template <typename T>
void Append(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

QByteArray Number(double value) {
    return QByteArray::number(value, 'g', 9);
}

QByteArray PlyHeader(const char* format) {
    return QByteArray("ply\nformat ") + format +
           " 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 12\nproperty list uchar int vertex_indices\nend_header\n";
}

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

QByteArray ObjBox(double h, const QString& mtlName) {
    QByteArray text;
    if (!mtlName.isEmpty()) {
        text += "mtllib " + mtlName.toUtf8() + "\nusemtl surface\n";
    }
    for (const TCorner& c : Corners(h)) {
        text += "v " + Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + "\n";
    }
    for (const auto& t : kTriangles) {
        text += "f " + QByteArray::number(t[0] + 1) + " " + QByteArray::number(t[1] + 1) + " " +
                QByteArray::number(t[2] + 1) + "\n";
    }
    return text;
}

QByteArray Mtl(const QColor& diffuse) {
    return "newmtl surface\nKd " + Number(diffuse.redF()) + " " + Number(diffuse.greenF()) + " " +
           Number(diffuse.blueF()) + "\n";
}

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

QByteArray StlBinaryBox(double h, bool facetNormals, const QByteArray& header) {
    const auto corners = Corners(h);
    QByteArray bytes = header.leftJustified(80, ' ', true);
    Append(bytes, std::uint32_t(kTriangles.size()));
    for (const auto& t : kTriangles) {
        const TCorner n =
            facetNormals ? Normal(corners[t[0]], corners[t[1]], corners[t[2]]) : TCorner{0, 0, 0};
        for (const TCorner& c : {n, corners[t[0]], corners[t[1]], corners[t[2]]}) {
            Append(bytes, c.x);
            Append(bytes, c.y);
            Append(bytes, c.z);
        }
        Append(bytes, std::uint16_t(0));
    }
    return bytes;
}

QByteArray PlyAsciiBox(double h) {
    return PlyHeader("ascii") + TextCornersAndTriangles(h);
}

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

QByteArray PlyStripsBox(double h, bool binary) {
    // Each face a, b, c, d (counter-clockwise) as the strip a, b, d, c.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<int> strips;
    for (const auto& q : quads) {
        if (!strips.empty()) {
            strips.push_back(-1);
        }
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

QByteArray OffBox(double h) {
    return "OFF\n8 12 0\n" + TextCornersAndTriangles(h);
}

QByteArray GltfBox(double h, const QColor& baseColour) {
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

QByteArray GlbTexturedSquare(double h, const QColor& texel) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(texel);
    QByteArray png;
    QBuffer device(&png);
    device.open(QIODevice::WriteOnly);
    picture.save(&device, "PNG");
    png = Padded(png, '\0');

    QByteArray bin;
    const auto f = float(h);
    for (const TCorner& c :
         std::array<TCorner, 4>{{{-f, -f, 0}, {f, -f, 0}, {f, f, 0}, {-f, f, 0}}}) {
        Append(bin, c.x);
        Append(bin, c.y);
        Append(bin, c.z);
    }
    for (const float uv : {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f}) {
        Append(bin, uv);
    }
    for (const std::uint16_t i : {0, 1, 2, 0, 2, 3}) {
        Append(bin, i);
    }
    bin = Padded(bin, '\0');  // 48 + 32 + 12 = 92 bytes
    const int imageOffset = int(bin.size());
    bin += png;
    const QByteArray json = Padded(
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,)"
        R"("material":0}]}],"materials":[{"pbrMetallicRoughness":{"baseColorTexture":)"
        R"({"index":0}}}],"textures":[{"source":0}],)"
        R"("images":[{"bufferView":3,"mimeType":"image/png"}],)"
        R"("buffers":[{"byteLength":)" +
            QByteArray::number(bin.size()) +
            R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
            R"({"buffer":0,"byteOffset":48,"byteLength":32},)"
            R"({"buffer":0,"byteOffset":80,"byteLength":12},)"
            R"({"buffer":0,"byteOffset":)" +
            QByteArray::number(imageOffset) + R"(,"byteLength":)" + QByteArray::number(png.size()) +
            R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
            R"("min":[-)" +
            Number(h) + ",-" + Number(h) + R"(,0],"max":[)" + Number(h) + "," + Number(h) +
            R"(,0]},{"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},)"
            R"({"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})",
        ' ');
    QByteArray glb;
    Append(glb, std::uint32_t(0x46546C67));  // "glTF"
    Append(glb, std::uint32_t(2));
    Append(glb, std::uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    Append(glb, std::uint32_t(json.size()));
    Append(glb, std::uint32_t(0x4E4F534A));  // "JSON"
    glb += json;
    Append(glb, std::uint32_t(bin.size()));
    Append(glb, std::uint32_t(0x004E4942));  // "BIN\0"
    glb += bin;
    return glb;
}

}  // namespace ModelFiles
