// Point clouds as the importing child reads them: each format from small files written here, the
// answer that carries them, and the files that lie about themselves.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <lzf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "model/Model.h"
#include "model/ModelImport.h"
#include "model/PointCloud.h"

namespace {

// Writes the bytes under the folder and returns the full path as a std::string, the form the
// import functions take. The QFile is local, so it is closed and flushed before the caller uses
// the path. A failed open is recorded as a test failure, but the path is returned all the same.
std::string WriteFile(const QTemporaryDir& folder, const std::string& name,
                      const QByteArray& bytes) {
    QFile file(folder.filePath(QString::fromStdString(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName().toStdString();
}

// Appends the value's own memory, so its static type sets how many bytes go out: callers cast
// first, float(v) for 4 bytes, a double for 8. Without bigEndian the bytes keep the machine's
// order, which the callers take to be little-endian.
template <typename T>
void Put(QByteArray& bytes, T value, bool bigEndian = false) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // A uint16_t 0x0102 lies in memory as 02 01 on a little-endian machine; reversed it goes out
    // as 01 02.
    if (bigEndian) {
        std::reverse(std::begin(raw), std::end(raw));
    }
    bytes.append(raw, qsizetype(sizeof(T)));
}

// The cloud every format below holds: four points with colours and normals.
struct TSamplePoint {
    // The four x values of the sample differ, so a point can be found again by x alone, and
    // sorting by place gives one definite order.
    std::array<double, 3> xyz;
    std::array<int, 3> rgb;
    std::array<float, 3> normal;
};

// The box runs from -2 to 4 in x, -1 to 6 in y and 1 to 8 in z, which gives the centre below.
// Changing a point may therefore mean changing kSampleCentre, and also the tests that expect
// classes 2 to 5 and intensities 200 to 500 in this order.
const TSamplePoint kSample[] = {
    {{1, 2, 3}, {255, 0, 0}, {0, 0, 1}},
    {{4, 6, 8}, {0, 255, 0}, {0, 1, 0}},
    {{-2, 0, 1}, {0, 0, 255}, {1, 0, 0}},
    {{3, -1, 5}, {10, 20, 30}, {0.6f, 0.8f, 0}},
};
// The centre of the sample's box, which the reader subtracts.
constexpr std::array<double, 3> kSampleCentre{1, 2.5, 4.5};

// A point as read back: its place in the file's units, its colour and normal.
struct TReadPoint {
    std::array<double, 3> xyz;
    // All four are -1 where the mesh holds no colours, so a missing colour cannot pass for black.
    std::array<int, 4> rgba;
    // Zero where the mesh holds no normals; the sample's own normals have length one, so the two
    // cases stay apart.
    std::array<float, 3> normal;
};

// Turns a model's meshes back into a list the tests can compare with the sample. It expects meshes
// without indices, and models imported unscaled: the centre is added back, but no scale is undone.
std::vector<TReadPoint> PointsOf(const TModel& model) {
    std::vector<TReadPoint> points;
    // Positions are floats relative to this centre. The sum is made in double, so that large
    // coordinates are not rounded to float again.
    const std::array<double, 3> centre = model.sourceBounds.Centre();
    for (const TModelMesh& mesh : model.meshes) {
        EXPECT_TRUE(mesh.indices.empty());
        for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
            TReadPoint point{};
            for (std::size_t k = 0; k < 3; ++k) {
                point.xyz[k] = double(mesh.positions[v * 3 + k]) + centre[k];
                point.normal[k] = mesh.normals.empty() ? 0 : mesh.normals[v * 3 + k];
            }
            for (std::size_t k = 0; k < 4; ++k) {
                point.rgba[k] = mesh.colours.empty() ? -1 : mesh.colours[v * 4 + k];
            }
            points.push_back(point);
        }
    }
    // Sorted by x, then y, then z. The expected points are brought into the same order, so index i
    // means the same point on both sides whatever order the reader gave.
    std::sort(points.begin(), points.end(),
              [](const TReadPoint& a, const TReadPoint& b) { return a.xyz < b.xyz; });
    return points;
}

// --- PLY ---------------------------------------------------------------------------------------

struct TPlyProperty {
    // Goes into the header as it stands and also picks the value's width in PutPlyValue, so the
    // two agree for uchar, ushort, float and double.
    const char* type;
    const char* name;
};

// Writes one value in the width its type name promises. A name other than uchar, ushort and float
// is written as an 8-byte double, so a new type needs a branch of its own here, or the records no
// longer fit their header.
void PutPlyValue(QByteArray& bytes, const char* type, double value, bool big) {
    const std::string kind = type;
    if (kind == "uchar") {
        Put(bytes, std::uint8_t(value), big);
    } else if (kind == "ushort") {
        Put(bytes, std::uint16_t(value), big);
    } else if (kind == "float") {
        Put(bytes, float(value), big);
    } else {
        Put(bytes, value, big);
    }
}

// A PLY file of the rows (one value per property), in "ascii", "binary_little_endian" or
// "binary_big_endian"; `count` is the count the header gives, the rows' own where negative.
QByteArray Ply(const std::string& format, const std::vector<TPlyProperty>& properties,
               const std::vector<std::vector<double>>& rows, long long count = -1,
               const std::string& more = {}) {
    // The count in the header is separate from the rows that follow, which lets a test promise
    // 4294967296 points and deliver three.
    QByteArray bytes = "ply\nformat " + QByteArray::fromStdString(format) + " 1.0\n" +
                       "comment written by the test\nelement vertex " +
                       QByteArray::number(count < 0 ? qint64(rows.size()) : qint64(count)) + "\n";
    for (const TPlyProperty& property : properties) {
        bytes += QByteArray("property ") + property.type + " " + property.name + "\n";
    }
    // `more` lands after the vertex properties and before the header's end. It can thus add
    // further vertex properties, declare another element such as faces, or hold comment lines;
    // each line must bring its own line break.
    bytes += QByteArray::fromStdString(more) + "end_header\n";
    for (const std::vector<double>& row : rows) {
        // Each row needs exactly one value per property: a shorter one would be read past its end,
        // and a longer one would lose its line break in ascii.
        for (std::size_t p = 0; p < properties.size(); ++p) {
            if (format == "ascii") {
                // Seventeen significant digits are enough for a double to read back as the same
                // double.
                bytes += QByteArray::number(row[p], 'g', 17) + (p + 1 < row.size() ? " " : "\n");
            } else {
                PutPlyValue(bytes, properties[p].type, row[p], format == "binary_big_endian");
            }
        }
    }
    return bytes;
}

// The sample as PLY: coordinates of `coordinate` type, colours of `colour` type on the scale of
// `colourScale` (255 for bytes), and normals.
QByteArray SamplePly(const std::string& format, const char* coordinate, const char* colour,
                     double colourScale) {
    // The normals stand before the colours, and an extra "quality" closes the record, so a reader
    // has to find its values by name and step over a property it does not use.
    const std::vector<TPlyProperty> properties = {
        {coordinate, "x"}, {coordinate, "y"},   {coordinate, "z"}, {"float", "nx"},
        {"float", "ny"},   {"float", "nz"},     {colour, "red"},   {colour, "green"},
        {colour, "blue"},  {"float", "quality"}};
    std::vector<std::vector<double>> rows;
    for (const TSamplePoint& p : kSample) {
        // Colours are stretched from 0-255 to the type's scale: with 65535 the channel 10 becomes
        // 10 * 65535 / 255 = 2570, with 1 it becomes about 0.039.
        rows.push_back({p.xyz[0], p.xyz[1], p.xyz[2], p.normal[0], p.normal[1], p.normal[2],
                        p.rgb[0] * colourScale / 255, p.rgb[1] * colourScale / 255,
                        p.rgb[2] * colourScale / 255, 7});
    }
    return Ply(format, properties, rows);
}

// --- text --------------------------------------------------------------------------------------

// The sample as text: X Y Z R G B Nx Ny Nz, with `separator` between the columns.
QByteArray SampleText(const QByteArray& head, const QByteArray& separator, bool decimalComma) {
    // The head is put in as it is, with its own line break: a line of names, a count of points, or
    // nothing.
    QByteArray text = head;
    for (const TSamplePoint& p : kSample) {
        QList<QByteArray> words;
        for (double v : p.xyz) {
            // The quarter gives every coordinate a fraction, 1 becoming 1.25, so that there is a
            // decimal sign to read and, where asked for, to turn into a comma.
            words << QByteArray::number(v + 0.25);
        }
        for (int c : p.rgb) {
            words << QByteArray::number(c);
        }
        for (float n : p.normal) {
            words << QByteArray::number(n);
        }
        QByteArray line = words.join(separator);
        // Replaces the points of the whole joined line, so the separator must be neither a comma
        // nor a point here: 1.25 beside a semicolon becomes "1,25;", which can still be split.
        if (decimalComma) {
            line.replace('.', ',');
        }
        text += line + "\n";
    }
    return text;
}

// --- PCD ---------------------------------------------------------------------------------------

std::uint32_t Packed(const std::array<int, 3>& rgb) {
    // Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7: {10, 20, 30} gives 0x0A141E.
    return std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | std::uint32_t(rgb[2]);
}

// Must match the seven entries of FIELDS, SIZE, TYPE and COUNT in PcdHeader and the cases of
// FieldOf. At 4 bytes a field, a point takes 28 bytes.
constexpr int kPcdFields = 7;  // x y z rgb normal_x normal_y normal_z

// The count stands both in WIDTH, beside a HEIGHT of 1, and in POINTS, so the header agrees with
// itself. `data` is the word that names the layout of what follows.
QByteArray PcdHeader(const char* data, qint64 points) {
    return "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\n"
           "FIELDS x y z rgb normal_x normal_y normal_z\nSIZE 4 4 4 4 4 4 4\n"
           "TYPE F F F F F F F\nCOUNT 1 1 1 1 1 1 1\nWIDTH " +
           QByteArray::number(points) + "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS " +
           QByteArray::number(points) + "\nDATA " + data + "\n";
}

// One field of a point in the order of the header: 0 to 2 the place, 3 the colour, 4 to 6 the
// normal. The colour is the bit pattern of the packed integer read as a float, not its value
// converted, so pure blue, 0x0000FF, becomes a tiny number near 3.6e-43.
float FieldOf(const TSamplePoint& p, int field) {
    return field < 3    ? float(p.xyz[std::size_t(field)])
           : field == 3 ? std::bit_cast<float>(Packed(p.rgb))
                        : p.normal[std::size_t(field - 4)];
}

// Writes the sample in one of the three layouts: "ascii" and "binary" go point by point, and any
// other word takes the compressed branch, where the values are regrouped by field before packing.
QByteArray SamplePcd(const char* data) {
    const qint64 points = std::size(kSample);
    QByteArray bytes = PcdHeader(data, points);
    const std::string kind = data;
    if (kind == "ascii") {
        for (const TSamplePoint& p : kSample) {
            for (int f = 0; f < kPcdFields; ++f) {
                // Nine significant digits bring a float back bit for bit. The colour needs that,
                // since its bits are the three channels and a rounded number would show as another
                // colour.
                bytes +=
                    QByteArray::number(FieldOf(p, f), 'g', 9) + (f + 1 < kPcdFields ? " " : "\n");
            }
        }
    } else if (kind == "binary") {
        for (const TSamplePoint& p : kSample) {
            for (int f = 0; f < kPcdFields; ++f) {
                Put(bytes, FieldOf(p, f));
            }
        }
    } else {
        // Field after field, packed with LZF.
        QByteArray fields;
        // First the x of all points, then the y and so on: 7 fields of 4 points at 4 bytes make
        // 112 bytes.
        for (int f = 0; f < kPcdFields; ++f) {
            for (const TSamplePoint& p : kSample) {
                Put(fields, FieldOf(p, f));
            }
        }
        // lzf_compress returns 0 when the result does not fit. So small an input may hardly
        // shrink, so the buffer is larger than the input: 288 bytes for 112.
        QByteArray packed(fields.size() * 2 + 64, '\0');
        const unsigned size = lzf_compress(fields.constData(), unsigned(fields.size()),
                                           packed.data(), unsigned(packed.size()));
        EXPECT_GT(size, 0u);
        // The packed size, then the unpacked size, 4 bytes each, come before the packed data. The
        // test of lying files damages bytes 0 to 3, 4 to 7 and 8 onwards by these places.
        Put(bytes, std::uint32_t(size));
        Put(bytes, std::uint32_t(fields.size()));
        bytes += packed.left(qsizetype(size));
    }
    return bytes;
}

// --- LAS ---------------------------------------------------------------------------------------

constexpr int kLasRecordSizes[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
// Where the colour starts within a record, by point format; -1 where the format has none. Red,
// green and blue take 2 bytes each, so in format 2 they fill bytes 20 to 25 of the 26.
constexpr int kLasRgbPlaces[] = {-1, -1, 20, 28, -1, 28, -1, 30, 30, -1, 30};

struct TLasPoint {
    std::array<double, 3> xyz;
    std::uint16_t intensity;
    std::uint8_t classification;
    // Always 16 bits wide in the file, also where a test puts 0-255 values in. Las drops it for
    // formats without a colour.
    std::array<std::uint16_t, 3> rgb;
};

struct TLasFile {
    // From 4 on, the header is 375 bytes instead of 227 and carries a second, 64-bit count. The
    // point formats from 6 on need it, since their 32-bit count is written as 0.
    int minor = 2;
    int format = 2;
    // Zero bytes after each record, counted in the record length of the header. A reader that
    // steps by the format's own size instead of that length would go astray from the second point
    // on.
    int extraBytes = 0;
    // A coordinate is stored as a whole number of these steps from the offset, so places that are
    // to come back exactly must lie on that grid.
    std::array<double, 3> scale{0.001, 0.001, 0.001};
    std::array<double, 3> offset{};
    std::vector<TLasPoint> points;
    long long count = -1;       // as the header gives it; the points' own where negative
    long long pointStart = -1;  // as the header gives it; after the header where negative
};

// Builds the file as a zeroed header with fields set at fixed places, then one record per point.
// Count and point start can be overridden to make a header that lies, while the records remain
// those of las.points.
QByteArray Las(const TLasFile& las) {
    const int headerSize = las.minor >= 4 ? 375 : 227;
    const int recordSize = kLasRecordSizes[las.format] + las.extraBytes;
    const qint64 count = las.count < 0 ? qint64(las.points.size()) : qint64(las.count);
    QByteArray bytes(headerSize, '\0');
    std::memcpy(bytes.data(), "LASF", 4);
    bytes[24] = 1;
    bytes[25] = char(las.minor);
    // Copies the value in the width of its type, which is why each call casts to the field's type:
    // a plain int at 94 would run over into the field at 96. The place must lie inside the header,
    // as nothing here checks it.
    const auto at = [&bytes](int place, auto value) {
        std::memcpy(bytes.data() + place, &value, sizeof value);
    };
    at(94, std::uint16_t(headerSize));
    at(96, std::uint32_t(las.pointStart < 0 ? headerSize : las.pointStart));
    at(104, std::uint8_t(las.format));
    at(105, std::uint16_t(recordSize));
    // 32 bits wide, so the lying count of 4000000000 still fits. Formats from 6 on leave it at 0
    // and are counted at 247.
    at(107, std::uint32_t(las.format < 6 ? count : 0));
    // Three doubles each: scales at 131, 139 and 147, offsets at 155, 163 and 171.
    for (int axis = 0; axis < 3; ++axis) {
        at(131 + axis * 8, las.scale[std::size_t(axis)]);
        at(155 + axis * 8, las.offset[std::size_t(axis)]);
    }
    if (las.minor >= 4) {
        at(247, std::uint64_t(count));
    }
    for (const TLasPoint& p : las.points) {
        QByteArray record(recordSize, '\0');
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // Rounded to the nearest step, because a quotient such as 3 / 0.001 may fall just
            // below the whole number and would lose a step if cut off. With offset 1000 and scale
            // 0.01, 1000.25 is stored as 25.
            const auto value =
                std::int32_t(std::llround((p.xyz[axis] - las.offset[axis]) / las.scale[axis]));
            std::memcpy(record.data() + axis * 4, &value, 4);
        }
        std::memcpy(record.data() + 12, &p.intensity, 2);
        // The classification moves by one byte between the older formats and those from 6 on.
        record[las.format >= 6 ? 16 : 15] = char(p.classification);
        if (kLasRgbPlaces[las.format] >= 0) {
            std::memcpy(record.data() + kLasRgbPlaces[las.format], p.rgb.data(), 6);
        }
        bytes += record;
    }
    return bytes;
}

// The sample in the given point format, under the header version that format needs. Classes and
// intensities rise with the point's position, so each can be traced back to its point.
TLasFile SampleLas(int format, bool wideColours) {
    TLasFile las;
    las.format = format;
    las.minor = format >= 6 ? 4 : 2;
    std::uint8_t classification = 2;
    for (const TSamplePoint& p : kSample) {
        // Values in braces are evaluated from left to right, so the intensity uses the class
        // before it is raised: 200 with class 2, 300 with 3, up to 500 with 5. Swapping the fields
        // would change that.
        TLasPoint point{p.xyz, std::uint16_t(100 * classification), classification++, {}};
        for (std::size_t c = 0; c < 3; ++c) {
            // 257 maps 255 to 65535 exactly, and 10 to 2570. Without it the 16-bit fields hold
            // 0-255, and the reader has to tell the two scales apart from the values.
            point.rgb[c] = std::uint16_t(wideColours ? p.rgb[c] * 257 : p.rgb[c]);
        }
        las.points.push_back(point);
    }
    return las;
}

// --- the tests ---------------------------------------------------------------------------------

// Points travel in the answer as a mesh without indices: counted, bounded, and checked as
// strictly as triangles.
TEST(PointCloudAnswer, PointsRoundTripAndTheirCountsAreChecked) {
    TModel model;
    TModelMesh points;
    points.positions = {1, 2, 3, -4, 5, 6, 7, -8, 9};
    points.colours = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    points.normals = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    model.meshes.push_back(points);
    EXPECT_EQ(model.PointCount(), 3u);
    EXPECT_EQ(model.TriangleCount(), 0u);
    const TModelBounds bounds = model.Bounds();
    // Mixed signs put the extremes on different points: the smallest x and the largest y come from
    // the second, the other extremes of x and y from the third. Bounds must therefore treat the
    // axes apart.
    EXPECT_EQ(bounds.min, (std::array<double, 3>{-4, -8, 3}));
    EXPECT_EQ(bounds.max, (std::array<double, 3>{7, 5, 9}));

    std::string error;
    const std::vector<std::uint8_t> bytes = SerializeModel(model);
    const std::optional<TModel> back = DeserializeModel(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->meshes.at(0).positions, points.positions);
    EXPECT_EQ(back->meshes.at(0).colours, points.colours);
    EXPECT_EQ(back->meshes.at(0).normals, points.normals);
    EXPECT_EQ(back->PointCount(), 3u);
    // The second way to read the same bytes must agree with the first on count and bounds.
    const std::optional<TModelView> view = ReadModelInPlace(bytes, error);
    ASSERT_TRUE(view) << error;
    EXPECT_EQ(view->PointCount(), 3u);
    EXPECT_EQ(view->Bounds().max, bounds.max);

    // The mesh follows the model's 124 bytes; its fixed fields: colour 16, specular 16,
    // shininess 4, texture 4, vertices 4, the three flags.
    const std::size_t mesh = 124;
    // 16 + 16 + 4 + 4 = 40 bytes of fields come before the vertex count. A change to what
    // SerializeModel writes moves these places, and the damage below would then hit other fields.
    const std::size_t vertices = mesh + 40;
    std::vector<std::uint8_t> more = bytes;
    more[vertices] = 4;  // a point more than the bytes hold
    std::vector<std::uint8_t> textured = bytes;
    textured[vertices + 5] = 1;  // texture coordinates for points
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    for (const std::vector<std::uint8_t>& damaged : {more, textured, shorter}) {
        EXPECT_FALSE(DeserializeModel(damaged, error));
    }
    // The texture and the index that points to it are both valid, so the refusal can come only
    // from a mesh of points using one.
    model.textures.push_back({1, 1, {255, 255, 255, 255}});
    model.meshes[0].texture = 0;
    EXPECT_FALSE(DeserializeModel(SerializeModel(model), error)) << "points with a texture";
}

// Every format's way of writing the same four points gives them back: places, colours (bytes,
// 16-bit, 0-1 floats, packed) and normals where the format holds them.
TEST(PointCloudReaders, EachFormatGivesTheSamePointsWithTheirColoursAndNormals) {
    QTemporaryDir folder;
    // Format 3 with 5 extra bytes, so 39 bytes a record, and colours that stay within 0-255.
    TLasFile eightBitLas = SampleLas(3, false);
    eightBitLas.extraBytes = 5;
    struct TCase {
        std::string name;
        QByteArray bytes;
        bool normals;
        double shift;  // the text files' points lie a quarter off the sample's
    };
    const TCase cases[] = {
        {"ascii.ply", SamplePly("ascii", "float", "uchar", 255), true, 0},
        {"little.ply", SamplePly("binary_little_endian", "float", "uchar", 255), true, 0},
        {"big.ply", SamplePly("binary_big_endian", "double", "ushort", 65535), true, 0},
        {"unit.ply", SamplePly("binary_little_endian", "double", "float", 1), true, 0},
        {"faces-none.ply",
         Ply("binary_little_endian", {{"float", "x"}, {"float", "y"}, {"float", "z"}}, {}, 0,
             "element face 0\nproperty list uchar int vertex_indices\n")
                 .replace("element vertex 0", "element vertex 4") +
             [] {
                 // Ply is called without rows, its count of 0 is changed to 4 in the header, and
                 // the points follow here as three floats each, 48 bytes. The declared but empty
                 // face element must not make the file a mesh.
                 QByteArray body;
                 for (const TSamplePoint& p : kSample) {
                     for (double v : p.xyz) {
                         Put(body, float(v));
                     }
                 }
                 return body;
             }(),
         false, 0},
        {"spaces.xyz", SampleText({}, " ", false), true, 0.25},
        {"named.csv", SampleText("//X,Y,Z,R,G,B,Nx,Ny,Nz\n", ",", false), true, 0.25},
        {"semicolons.txt", SampleText("x;y;z;red;green;blue;nx;ny;nz\n", ";", true), true, 0.25},
        {"commas.asc", SampleText("4\n", "\t", true), true, 0.25},
        {"ascii.pcd", SamplePcd("ascii"), true, 0},
        {"binary.pcd", SamplePcd("binary"), true, 0},
        {"compressed.pcd", SamplePcd("binary_compressed"), true, 0},
        {"wide.las", Las(SampleLas(7, true)), false, 0},
        {"narrow.las", Las(eightBitLas), false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, c.name, c.bytes), false, error, &warnings);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(warnings, std::vector<std::string>{});
        EXPECT_EQ(model->PointCount(), std::size(kSample));
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // For the text files the centre moves with the points, to 1.25, 2.75 and 4.75.
            EXPECT_DOUBLE_EQ(model->sourceBounds.Centre()[axis], kSampleCentre[axis] + c.shift);
        }
        const bool coloured = c.name != "faces-none.ply";
        const std::vector<TReadPoint> points = PointsOf(*model);
        std::vector<TSamplePoint> expected(std::begin(kSample), std::end(kSample));
        std::sort(expected.begin(), expected.end(),
                  [](const TSamplePoint& a, const TSamplePoint& b) { return a.xyz < b.xyz; });
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t k = 0; k < 3; ++k) {
                // The places went through float relative to the centre, hence a tolerance, while
                // colours must match exactly on each scale.
                EXPECT_NEAR(points[i].xyz[k], expected[i].xyz[k] + c.shift, 1e-6);
                EXPECT_FLOAT_EQ(points[i].normal[k], c.normals ? expected[i].normal[k] : 0);
                EXPECT_EQ(points[i].rgba[k], coloured ? expected[i].rgb[k] : -1) << "point " << i;
            }
            EXPECT_EQ(points[i].rgba[3], coloured ? 255 : -1);
        }
    }
}

// What a LAS point holds in each of the formats 0 to 10: its place through scale and offset, its
// classification, its colour where the format has one, else its intensity as grey.
TEST(PointCloudReaders, LasPointFormatsZeroToTenGiveTheirPlacesClassesAndColours) {
    // Calls the LAS reader directly, because classes, centre and colours are then visible as it
    // took them, in the file's order.
    for (int format = 0; format <= 10; ++format) {
        SCOPED_TRACE("format " + std::to_string(format));
        TLasFile las = SampleLas(format, true);
        // 0, 1 or 2 extra bytes by turns, so that record lengths other than the format's own occur
        // among both the older and the newer formats.
        las.extraBytes = format % 3;
        las.offset = {1000, -2000, 0.5};
        las.scale = {0.01, 0.001, 0.5};
        // Chosen to lie on the grid of the scales just set: 25 steps of 0.01 in x, 500 of 0.001 in
        // y and 6 of 0.5 in z, so the place comes back without rounding.
        las.points[0].xyz = {1000.25, -1999.5, 3.5};
        const QByteArray bytes = Las(las);
        TPointReadError error;
        const std::optional<TPointCloud> cloud =
            ReadLasPoints({bytes.data(), std::size_t(bytes.size())}, error);
        ASSERT_TRUE(cloud) << error.code;
        ASSERT_EQ(cloud->Count(), 4u);
        EXPECT_EQ(cloud->classes, (std::vector<std::uint8_t>{2, 3, 4, 5}));
        EXPECT_EQ(cloud->up, 3);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_DOUBLE_EQ(cloud->positions[axis] + cloud->centre[axis], las.points[0].xyz[axis]);
        }
        const bool rgb = kLasRgbPlaces[format] >= 0;
        // Four points by four channels in every format: where the format has no colour, the reader
        // fills in grey, so the array is never empty here.
        ASSERT_EQ(cloud->colours.size(), 16u);
        // Intensities 200 to 500 as grey from black to white.
        const std::array<int, 4> first =
            rgb ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 0, 255};
        const std::array<int, 4> last =
            rgb ? std::array<int, 4>{10, 20, 30, 255} : std::array<int, 4>{255, 255, 255, 255};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(cloud->colours[k], first[k]);
            EXPECT_EQ(cloud->colours[12 + k], last[k]);
        }
    }
}

// The columns of text points follow a line of names where there is one, else the count of
// numbers; colours are 0-1 or 0-255 for the whole file; a decimal comma only beside semicolons
// or white space; what cannot be read is skipped and counted once.
TEST(PointCloudReaders, TextColumnsFollowTheirNamesOrTheirCount) {
    QTemporaryDir folder;
    struct TCase {
        const char* name;
        QByteArray text;
        std::size_t points;
        std::array<double, 3> first;  // the first point's place
        std::array<int, 4> colour;    // its colour, -1 for none
        bool normals;
        // A code, a tab and its number, as in "skipped-lines" with 3; compared whole, so an
        // additional warning fails the case too.
        std::vector<std::string> warnings;
    };
    const std::array<int, 4> none{-1, -1, -1, -1};
    // In ragged.xyz the first line sets three columns, so "4 5", "6 7 8 9" and the words are the
    // three lines skipped, while the blank line and the comment are not counted. In unit.xyz no
    // colour exceeds 1, so 0.5 becomes 128, as in six.xyz. Five columns have no known meaning: the
    // places are kept, the rest is left out with a warning.
    const TCase cases[] = {
        {"three.xyz", "1 2 3\n4 5 6\n", 2, {1, 2, 3}, none, false, {}},
        // Intensity 10 of 10 to 20: black.
        {"four.xyz", "1 2 3 10\n4 5 6 20\n", 2, {1, 2, 3}, {0, 0, 0, 255}, false, {}},
        {"six.xyz", "1 2 3 255 128 0\n4 5 6 0 0 0\n", 2, {1, 2, 3}, {255, 128, 0, 255}, false, {}},
        {"unit.xyz", "1 2 3 1 0.5 0\n4 5 6 0 0 0\n", 2, {1, 2, 3}, {255, 128, 0, 255}, false, {}},
        {"seven.pts",
         "2\n1 2 3 -5 255 128 0\n4 5 6 7 0 0 0\n",
         2,
         {1, 2, 3},
         {255, 128, 0, 255},
         false,
         {}},
        {"nine.txt",
         "1 2 3 1 1 1 0 0 1\n4 5 6 0 0 0 0 1 0\n",
         2,
         {1, 2, 3},
         {255, 255, 255, 255},
         true,
         {}},
        {"five.xyz", "1 2 3 9 9\n4 5 6 9 9\n", 2, {1, 2, 3}, none, false, {"columns\t5"}},
        {"names.csv",
         "Intensity,Z,Y,X\n5,3,2,1\n6,6,5,4\n",
         2,
         {1, 2, 3},
         {0, 0, 0, 255},
         false,
         {}},
        {"semicolon.csv", "1,5;2,5;3,5\n4;5;6\n", 2, {1.5, 2.5, 3.5}, none, false, {}},
        {"space-comma.txt", "1,5 2,5 3,5\n4 5 6\n", 2, {1.5, 2.5, 3.5}, none, false, {}},
        // Commas between the numbers are no decimal commas.
        {"comma.csv", "1,5,2\n5,3,5\n", 2, {1, 5, 2}, none, false, {}},
        {"ragged.xyz",
         "1 2 3\n4 5\n6 7 8 9\nseven eight nine\n\n# a comment\n4 5 6\n",
         2,
         {1, 2, 3},
         none,
         false,
         {"skipped-lines\t3"}},
        {"crlf.xyz", "1 2 3\r\n4 5 6\r\n", 2, {1, 2, 3}, none, false, {}},
        {"nan.xyz",
         "1 2 3\nnan 0 0\n0 inf 0\n4 5 6\n",
         2,
         {1, 2, 3},
         none,
         false,
         {"dropped-points\t2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, c.name, c.text), false, error, &warnings);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_EQ(model->PointCount(), c.points);
        const TModelMesh& mesh = model->meshes.at(0);
        const std::array<double, 3> centre = model->sourceBounds.Centre();
        // The first point of the mesh is the first readable one of the file, since the import was
        // not asked to shuffle.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(mesh.positions[k] + centre[k], c.first[k]);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(mesh.colours.empty() ? -1 : mesh.colours[k], c.colour[k]);
        }
        EXPECT_EQ(mesh.normals.empty(), !c.normals);
    }
}

// Numbers of text files read exactly as the C library reads them, whether in the quick way for
// plain decimals or the general one; what is no number is refused.
TEST(PointCloudReaders, TextNumbersReadAsTheCLibraryReadsThem) {
    // A fixed seed, so a word that fails comes up again in the next run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // 0 to 11 decimals after up to 8 digits before the point: words range from short ones to
        // 19 digits, more than a double can hold exactly.
        const int decimals = int(random() % 12);
        const std::int64_t whole = std::int64_t(random() % 100000000) - 50000000;
        std::string word = std::to_string(whole);
        if (decimals > 0) {
            word +=
                "." + std::to_string(random() % 1000000000000ULL).substr(0, std::size_t(decimals));
        }
        double value = 0;
        ASSERT_TRUE(ParseNumber(word, value)) << word;
        // Compared for equality without a tolerance: a last bit that differs is a failure.
        ASSERT_EQ(value, std::strtod(word.c_str(), nullptr)) << word;
    }
    // The word, whether a comma counts as the decimal sign, whether it is a number, and its value.
    // The whole word must be used up, so "1 2" is refused, and so is "0x10", which strtod would
    // take as hexadecimal.
    const std::tuple<const char*, bool, bool, double> words[] = {
        {"+2.5", false, true, 2.5}, {"-0.000001", false, true, -1e-6},
        {"1e3", false, true, 1000}, {"12345678901234567.5", false, true, 12345678901234567.5},
        {"1,5", true, true, 1.5},   {"1,5", false, false, 0},
        {"1.2.3", false, false, 0}, {"-", false, false, 0},
        {"", false, false, 0},      {"1 2", false, false, 0},
        {"0x10", false, false, 0},
    };
    for (const auto& [word, comma, number, expected] : words) {
        double value = 0;
        EXPECT_EQ(ParseNumber(word, value, comma), number) << word;
        if (number) {
            EXPECT_EQ(value, expected) << word;
        }
    }
}

// A file that lies about itself or ends early fails with a reason, or shows the points it holds
// with a warning; it is never read past its end, and no count from it sizes an allocation.
TEST(PointCloudReaders, FilesThatLieFailOrShowWhatTheyHold) {
    QTemporaryDir folder;
    const std::vector<TPlyProperty> xyz = {{"float", "x"}, {"float", "y"}, {"float", "z"}};
    const std::vector<std::vector<double>> rows = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    QByteArray cutPly = Ply("binary_little_endian", xyz, rows);
    // Of 36 bytes 31 remain: two points of 12 bytes and part of a third, which is dropped.
    cutPly.chop(5);
    QByteArray cutAsciiPly = Ply("ascii", xyz, rows);
    // The last line keeps just its 7, so two points are whole here too.
    cutAsciiPly.chop(4);
    // A word in the middle of a PLY makes the file damaged, unlike in plain text points, where
    // such a line is skipped and counted.
    QByteArray damagedAsciiPly = Ply("ascii", xyz, rows).replace("4 5 6", "4 x 6");
    QByteArray packedLies = SamplePcd("binary_compressed");
    // The search gives the start of the DATA line, which is 23 characters long with its line
    // break; packedAt is thus the first byte of the packed size.
    const qsizetype packedAt = packedLies.indexOf("DATA binary_compressed\n") + 23;
    QByteArray packedTooLong = packedLies;
    packedTooLong[packedAt + 1] = char(0x7f);  // more packed bytes than the file holds
    QByteArray unpackedWrong = packedLies;
    // The unpacked size becomes 116, which no longer fits four points of 28 bytes.
    unpackedWrong[packedAt + 4] = char(unpackedWrong[packedAt + 4] + 4);
    QByteArray packedDamaged = packedLies;
    // The first packed byte now asks LZF to copy from earlier output, of which there is none yet,
    // so unpacking fails.
    packedDamaged[packedAt + 8] = char(0xff);
    QByteArray cutPcd = SamplePcd("binary");
    // 102 of 112 bytes remain, enough for three points of 28.
    cutPcd.chop(10);
    TLasFile lasPastEnd = SampleLas(2, true);
    // Far behind the file's end: header and four records of 26 bytes make 331 bytes.
    lasPastEnd.pointStart = 100000;
    TLasFile lasCountLies = SampleLas(2, true);
    lasCountLies.count = 4000000000LL;
    TLasFile lasShortRecords = SampleLas(2, true);
    QByteArray lasShort = Las(lasShortRecords);
    // The low byte of the record length; the high byte is already 0. 19 is below even the 20 bytes
    // of format 0.
    lasShort[105] = 19;  // records shorter than the format's
    QByteArray lasCompressed = Las(SampleLas(2, true));
    lasCompressed[104] = char(2 | 0x80);
    QByteArray nanPly;
    {
        std::vector<std::vector<double>> withNan = rows;
        withNan.push_back({std::nan(""), 0, 0});
        withNan.push_back({0, std::numeric_limits<double>::infinity(), 0});
        // Finite, and still expected to be dropped with the NaN and the infinity, which makes
        // three.
        withNan.push_back({0, 0, 1e38});
        nanPly = Ply("binary_little_endian", xyz, withNan);
    }
    struct TCase {
        std::string name;
        QByteArray bytes;
        std::string error;  // the code, empty where the points show
        std::size_t points;
        std::vector<std::string> warnings;
    };
    // Files cut or overcounted show their whole points with "truncated"; contradictions inside the
    // file give an error. any.laz holds a valid uncompressed LAS and is refused for its suffix
    // alone.
    const TCase cases[] = {
        {"count-lies.ply",
         Ply("binary_little_endian", xyz, rows, 4294967296LL),
         "",
         3,
         {"truncated"}},
        {"cut.ply", cutPly, "", 2, {"truncated"}},
        {"cut-ascii.ply", cutAsciiPly, "", 2, {"truncated"}},
        {"damaged-ascii.ply", damagedAsciiPly, "damaged", 0, {}},
        {"negative.ply",
         Ply("binary_little_endian", xyz, rows).replace("vertex 3", "vertex -3"),
         "damaged",
         0,
         {}},
        {"nan.ply", nanPly, "", 3, {"dropped-points\t3"}},
        {"packed-too-long.pcd", packedTooLong, "truncated", 0, {}},
        {"unpacked-wrong.pcd", unpackedWrong, "damaged", 0, {}},
        {"packed-damaged.pcd", packedDamaged, "damaged", 0, {}},
        {"cut.pcd", cutPcd, "", 3, {"truncated"}},
        {"past-end.las", Las(lasPastEnd), "damaged", 0, {}},
        {"count-lies.las", Las(lasCountLies), "", 4, {"truncated"}},
        {"short-records.las", lasShort, "damaged", 0, {}},
        {"cut-header.las", Las(SampleLas(2, true)).left(200), "truncated", 0, {}},
        {"compressed.las", lasCompressed, "compressed-las", 0, {}},
        {"any.laz", Las(SampleLas(2, true)), "compressed-las", 0, {}},
        {"words.xyz", "no numbers\nat all here\n", "no-points", 0, {}},
        {"two-columns.xyz", "1 2\n3 4\n", "no-points", 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, c.name, c.bytes), true, error, &warnings);
        // An error may carry details after a tab; without a tab, find gives npos and substr the
        // whole text. On success the error has to be empty.
        EXPECT_EQ(error.substr(0, error.find('\t')), c.error);
        EXPECT_EQ(bool(model), c.error.empty());
        if (model) {
            EXPECT_EQ(model->PointCount(), c.points);
            EXPECT_EQ(warnings, c.warnings);
        }
    }
}

// Lidar in UTM: points 8 km from the cloud's centre, half a million metres from the origin, keep
// their millimetres once the centre is added back.
TEST(PointCloudReaders, FarAwayCoordinatesKeepTheirMillimetres) {
    QTemporaryDir folder;
    TLasFile las;
    las.format = 1;
    las.offset = {500000, 5400000, 0};
    std::vector<std::array<double, 3>> places;
    // x rises and y falls by a kilometre a step, with odd millimetres. As x rises throughout, the
    // sorting in PointsOf leaves this order as it is.
    for (int i = 0; i <= 16; ++i) {
        places.push_back({500000 - 8000 + i * 1000 + 0.001 * i, 5400000 + 8000 - i * 1000 + 0.007,
                          100 + 0.003 * i});
    }
    QByteArray text;
    for (const auto& place : places) {
        las.points.push_back({place, 0, 0, {}});
        // Three fixed decimals: the default of six significant digits would cut 5407000.007 to
        // kilometres.
        text += QByteArray::number(place[0], 'f', 3) + " " + QByteArray::number(place[1], 'f', 3) +
                " " + QByteArray::number(place[2], 'f', 3) + "\n";
    }
    const std::pair<std::string, QByteArray> files[] = {{"utm.las", Las(las)}, {"utm.xyz", text}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string error;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, name, bytes), false, error);
        ASSERT_TRUE(model) << error;
        const std::vector<TReadPoint> points = PointsOf(*model);
        ASSERT_EQ(points.size(), places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            for (std::size_t k = 0; k < 3; ++k) {
                // A float near 5400000 moves in steps of 0.5, one near 8000 in steps of about
                // 0.0005. Half such a step stays within this bound, so the test passes only if the
                // centre is taken off in double before narrowing.
                EXPECT_NEAR(points[i].xyz[k], places[i][k], 0.0005) << "point " << i;
            }
        }
    }
}

// The importing child itself, started as the window starts it: a PLY of vertices alone becomes
// an answer of points, and the new types are listed.
TEST(PointCloudImport, TheImportingChildAnswersAVertexOnlyPlyWithPoints) {
    QTemporaryDir folder;
    std::vector<std::vector<double>> rows;
    // A 10 by 10 by 10 grid made with whole-number division, so the box has the same edge of 9 on
    // each axis.
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(
            {double(i % 10), double(i / 10 % 10), double(i / 100), double(i % 256), 100, 200});
    }
    // Spoils one point inside an edge of the grid: the box stays the same while 999 points remain.
    rows[5][0] = std::nan("");
    const std::string path = WriteFile(folder, "scan.ply",
                                       Ply("binary_little_endian",
                                           {{"float", "x"},
                                            {"float", "y"},
                                            {"float", "z"},
                                            {"uchar", "red"},
                                            {"uchar", "green"},
                                            {"uchar", "blue"}},
                                           rows));
    const QString program = QString(TWINCAM_BINARY_DIR) + "/twincam";
    QProcess child;
    // The "--" ends the options, so the path after it is not taken for one.
    child.start(program, {"--import-model", "--", QString::fromStdString(path)});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    // Warnings travel on the error output and the model on standard output, so the binary answer
    // must stay free of text.
    EXPECT_EQ(child.readAllStandardError(), "warning\tdropped-points\t1\n");
    const QByteArray answer = child.readAllStandardOutput();
    std::string error;
    const std::optional<TModel> model = DeserializeModel(
        {reinterpret_cast<const std::uint8_t*>(answer.constData()), std::size_t(answer.size())},
        error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->PointCount(), 999u);
    EXPECT_EQ(model->TriangleCount(), 0u);
    EXPECT_EQ(model->meshes.at(0).colours.size(), 999u * 4);
    // Unlike the direct imports above, the child's answer is scaled: the longest edge, here 9,
    // becomes kModelFitEdge.
    EXPECT_NEAR(model->Bounds().max[0] - model->Bounds().min[0], kModelFitEdge, 1e-4);

    QProcess list;
    list.start(program, {"--list-formats"});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QList<QByteArray> formats = list.readAllStandardOutput().split('\n');
    for (const char* type : {"xyz", "pts", "pcd", "las", "laz"}) {
        EXPECT_TRUE(formats.contains(type)) << type;
    }
}

}  // namespace

// A cloud's intensity and classes travel beside its points, through the shuffle and the answer,
// and an answer that claims them without their bytes is refused.
TEST(PointCloudAnswer, IntensityAndClassesStayWithTheirPoints) {
    QTemporaryDir folder;
    // Format 0 has no colour, so the points get the grey of their intensity, and the colour itself
    // can be checked against the attribute.
    const std::string path = WriteFile(folder, "classes.las", Las(SampleLas(0, false)));
    std::string error;
    std::vector<std::string> warnings;
    std::optional<TModel> model = ReadPointCloudFile(path, false, error, warnings);
    ASSERT_TRUE(model) << error;
    ShuffleCloudPoints(*model);
    const std::vector<std::uint8_t> bytes = SerializeModel(*model);
    const std::optional<TModel> back = DeserializeModel(bytes, error);
    ASSERT_TRUE(back) << error;
    const TModelMesh& mesh = back->meshes.at(0);
    EXPECT_EQ(mesh.pointKinds, kPointIntensity | kPointClasses | kColoursOfIntensity);
    ASSERT_EQ(mesh.attributes.size(), 4 * kPointAttributeBytes);
    // The sample's classes are 2 to 5 and its intensities 200 to 500, in the file's order.
    for (std::size_t i = 0; i < 4; ++i) {
        // After the shuffle the index no longer tells which point it is, so x plus the centre
        // finds it in the sample.
        const double x = double(mesh.positions[i * 3]) + 1;  // the centre's x is 1
        const auto k = std::size_t(
            std::find_if(std::begin(kSample), std::end(kSample),
                         [x](const TSamplePoint& p) { return std::abs(p.xyz[0] - x) < 1e-6; }) -
            std::begin(kSample));
        ASSERT_LT(k, 4u);
        EXPECT_EQ(mesh.attributes[i * kPointAttributeBytes + 1], 2 + k);
        // Intensities 200 to 500 are stretched to 0-255: 300 gives 100 / 300 * 255 = 85, hence 85
        // a step. Byte 0 of a point's attributes is the intensity, byte 1 the class.
        EXPECT_EQ(mesh.attributes[i * kPointAttributeBytes], k * 85);
        EXPECT_EQ(mesh.colours[i * 4], k * 85) << "the grey of its intensity";
    }
    // Without the attributes' bytes, or with kinds a mesh of triangles cannot have.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 4);
    TModel triangles;
    TModelMesh triangle;
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.indices = {0, 1, 2};
    triangles.meshes.push_back(triangle);
    const std::vector<std::uint8_t> triangleBytes = SerializeModel(triangles);
    // The undamaged answer must be accepted first; otherwise the refusals below would prove
    // nothing about the bytes changed.
    EXPECT_TRUE(DeserializeModel(triangleBytes, error)) << error;
    // The mesh's fields after the model's 124 bytes: its kinds at 47, its places at 52.
    constexpr std::size_t kMesh = 124;
    std::vector<std::uint8_t> kindsOnTriangles = triangleBytes;
    kindsOnTriangles[kMesh + 47] = kPointIntensity;
    std::vector<std::uint8_t> morePlacesThanVertices = triangleBytes;
    morePlacesThanVertices[kMesh + 52] = 4;
    std::vector<std::uint8_t> placesOfPoints = bytes;
    placesOfPoints[kMesh + 52] = 1;
    for (const std::vector<std::uint8_t>& damaged :
         {cut, kindsOnTriangles, morePlacesThanVertices, placesOfPoints}) {
        EXPECT_FALSE(DeserializeModel(damaged, error));
    }
}

// A scanner's long comments make a header of many kilobytes: still a cloud.
TEST(PointCloudImport, APlyWithALongHeaderIsStillACloud) {
    QTemporaryDir folder;
    std::string comments;
    for (int line = 0; line < 200; ++line) {
        comments += "comment scanner setting " + std::to_string(line) + ": a long line of notes\n";
    }
    // Keeps the test honest if the comment lines are ever shortened; as written they come to 9890
    // bytes.
    ASSERT_GT(comments.size(), 8000u);
    const std::string path =
        WriteFile(folder, "long.ply",
                  Ply("binary_little_endian", {{"float", "x"}, {"float", "y"}, {"float", "z"}},
                      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, -1, comments));
    std::string error;
    std::vector<std::string> warnings;
    const std::optional<TModel> model = ImportModelFile(path, true, error, &warnings);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->PointCount(), 4u);
}

// Beyond 2 GiB a mesh is refused before reading; a cloud of that size is read (this one, empty
// space without a LAS signature, then fails as damaged), as memory allows.
TEST(PointCloudImport, ACloudMayBeLargerThanAMesh) {
    QTemporaryDir folder;
    // 256 MiB above the limit for meshes, so the size alone decides for the STL.
    const qint64 size = kMaxModelFileBytes + (qint64(1) << 28);
    ASSERT_GT(MostCloudFileBytes(), size) << "a machine of this kind has the memory";
    for (const char* name : {"large.stl", "large.las"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));  // sparse: no disk taken
        file.close();
        std::string error;
        EXPECT_FALSE(ImportModelFile(file.fileName().toStdString(), true, error));
        // rfind from position 0 asks whether the error starts with the code. That must be true for
        // the mesh and false for the cloud, whose failure has to come from its contents.
        EXPECT_EQ(error.rfind("too-large", 0) == 0, std::string(name) == "large.stl") << error;
    }
}

namespace {

// Places that tell a point's number: exact in float, around a centre that is not the origin.
std::array<double, 3> NumberedPlace(std::size_t i) {
    // x and y together name the number: 1234 gives {234, 1, 101}. The half steps and the 100 in z
    // are exact in float as well.
    return {double(i % 1000), double(i / 1000), double(i % 7) * 0.5 + 100};
}

}  // namespace

// A large cloud is read in two halves at once: every point stays, in the file's order, and the
// points and lines dropped in either half are all counted.
TEST(PointCloudReaders, LargeCloudsReadInHalvesKeepEveryPointInOrder) {
    constexpr std::size_t kCount = 300000;
    // One close to each end, so that each half has something to drop and the two counts must be
    // added up.
    const std::size_t spoilt[] = {10, kCount - 10};
    QTemporaryDir folder;
    std::vector<std::vector<double>> rows;
    QByteArray text;
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::array<double, 3> place = NumberedPlace(i);
        const bool bad = std::find(std::begin(spoilt), std::end(spoilt), i) != std::end(spoilt);
        rows.push_back({bad ? std::nan("") : place[0], place[1], place[2], double(i % 256)});
        text += bad ? QByteArray("no point here\n")
                    : QByteArray::number(place[0]) + ' ' + QByteArray::number(place[1]) + ' ' +
                          QByteArray::number(place[2]) + ' ' + QByteArray::number(i % 256) +
                          " 0 0\n";
    }
    const QByteArray ply = Ply("binary_little_endian",
                               {{"float", "x"}, {"float", "y"}, {"float", "z"}, {"uchar", "red"}},
                               rows, -1, "property uchar green\nproperty uchar blue\n");
    // The rows hold no green or blue: each point's record is four values short of six.
    QByteArray records = ply.left(ply.indexOf("end_header\n") + 11);
    // Written by hand at 15 bytes a record: three floats and three colour bytes, as the header
    // with its added green and blue declares.
    for (const std::vector<double>& row : rows) {
        for (std::size_t k = 0; k < 3; ++k) {
            Put(records, float(row[k]));
        }
        for (const auto channel : {std::uint8_t(row[3]), std::uint8_t(0), std::uint8_t(0)}) {
            Put(records, channel);
        }
    }
    const std::pair<std::string, QByteArray> files[] = {{"large.ply", records},
                                                        {"large.xyz", text}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, name, bytes), false, error, &warnings);
        ASSERT_TRUE(model) << error;
        const TModelMesh& mesh = model->meshes.at(0);
        ASSERT_EQ(mesh.VertexCount(), kCount - 2);
        const std::array<double, 3> centre = model->sourceBounds.Centre();
        // Mismatches are summed and checked once, so that a shifted array gives one failure
        // instead of hundreds of thousands.
        std::size_t mismatches = 0;
        // `i` counts the file's points and `read` those that were kept; after the first spoilt
        // point they differ by one.
        for (std::size_t i = 0, read = 0; i < kCount; ++i) {
            if (std::find(std::begin(spoilt), std::end(spoilt), i) != std::end(spoilt)) {
                continue;
            }
            const std::array<double, 3> place = NumberedPlace(i);
            for (std::size_t k = 0; k < 3; ++k) {
                mismatches +=
                    std::abs(double(mesh.positions[read * 3 + k]) + centre[k] - place[k]) > 1e-3;
            }
            mismatches += mesh.colours[read * 4] != i % 256 ? 1 : 0;
            ++read;
        }
        EXPECT_EQ(mismatches, 0u);
        // The PLY record is readable but has a useless coordinate, so a point is dropped; the text
        // line cannot be read at all, so a line is skipped.
        const std::string dropped = name == "large.ply" ? "dropped-points\t2" : "skipped-lines\t2";
        EXPECT_EQ(warnings, std::vector<std::string>{dropped});
    }
}

// The importing child shuffles a cloud's points as it takes them: the same order as the file's
// shuffled afterwards, every array with it, whether one thread reads or two.
TEST(PointCloudAnswer, PointsShuffledAsTakenGiveTheShuffleOfTheFileOrder) {
    QTemporaryDir folder;
    QByteArray text;
    for (std::size_t i = 0; i < 300000; ++i) {
        const std::array<double, 3> place = NumberedPlace(i);
        text += QByteArray::number(place[0]) + ' ' + QByteArray::number(place[1]) + ' ' +
                QByteArray::number(place[2]) + ' ' + QByteArray::number(i % 251) + ' ' +
                QByteArray::number(i % 7) + " 9\n";
    }
    // The small file ends at the first line break from byte 20000 on, so its last line is whole.
    // The LAS files bring in attributes and intensity greys.
    const std::pair<std::string, QByteArray> files[] = {
        {"large.xyz", text},
        {"small.xyz", text.left(text.indexOf('\n', 20000) + 1)},
        {"classes.las", Las(SampleLas(0, false))},
        {"wide.las", Las(SampleLas(7, true))},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = WriteFile(folder, name, bytes);
        std::string error;
        std::optional<TModel> inFileOrder = ImportModelFile(path, false, error);
        ASSERT_TRUE(inFileOrder) << error;
        EXPECT_FALSE(inFileOrder->pointsShuffled);
        ShuffleCloudPoints(*inFileOrder);
        std::optional<TModel> asTaken;
        {
            // Works through its lifetime: imports inside this block shuffle while they read, and
            // the block ends it before anything else is imported.
            const TShuffleAsRead shuffled;
            asTaken = ImportModelFile(path, false, error);
        }
        ASSERT_TRUE(asTaken) << error;
        EXPECT_TRUE(asTaken->pointsShuffled);
        const TModelMesh& expected = inFileOrder->meshes.at(0);
        const TModelMesh& mesh = asTaken->meshes.at(0);
        EXPECT_EQ(mesh.positions, expected.positions);
        EXPECT_EQ(mesh.colours, expected.colours);
        EXPECT_EQ(mesh.normals, expected.normals);
        EXPECT_EQ(mesh.attributes, expected.attributes);
        EXPECT_EQ(mesh.pointKinds, expected.pointKinds);
        // Shuffled once only.
        TModel again = *asTaken;
        // pointsShuffled is already set on this copy, so the call must leave it alone; a second
        // permutation would move the positions.
        ShuffleCloudPoints(again);
        EXPECT_EQ(again.meshes.at(0).positions, mesh.positions);
    }
}

// The shuffle is one permutation of every array of the cloud, the same each time, and any first
// part of it, down to a thousandth, samples the whole cloud evenly.
TEST(PointCloudAnswer, TheShuffleKeepsEveryPointWholeAndSpreadsEveryPrefix) {
    for (const std::size_t count : {std::size_t(1000), std::size_t(300000)}) {
        SCOPED_TRACE(count);
        TModel model;
        TModelMesh mesh;
        for (std::size_t i = 0; i < count; ++i) {
            // Up to 299999, well below 2 to the 24th, so the float holds the number exactly and
            // can be turned back into it.
            const auto number = float(i);
            mesh.positions.insert(mesh.positions.end(), {number, -number, 1});
            // The same number spread over three bytes, lowest first, and stored in two arrays, so
            // each point carries its number in every array that must move with it.
            const std::array<std::uint8_t, 4> bytes{std::uint8_t(i), std::uint8_t(i >> 8),
                                                    std::uint8_t(i >> 16), 255};
            mesh.colours.insert(mesh.colours.end(), bytes.begin(), bytes.end());
            mesh.attributes.insert(mesh.attributes.end(), bytes.begin(), bytes.end());
        }
        model.meshes.push_back(mesh);
        TModel again = model;
        ShuffleCloudPoints(model);
        ShuffleCloudPoints(again);
        const TModelMesh& shuffled = model.meshes[0];
        EXPECT_EQ(shuffled.positions, again.meshes[0].positions);
        std::vector<bool> seen(count);
        std::size_t inPlace = 0;
        std::size_t torn = 0;
        for (std::size_t at = 0; at < count; ++at) {
            const auto i = std::size_t(shuffled.positions[at * 3]);
            // Ends the test before a wrong number could index outside `seen`.
            ASSERT_LT(i, count);
            EXPECT_FALSE(seen[i]) << "point " << i << " twice";
            seen[i] = true;
            inPlace += i == at ? 1 : 0;
            const std::size_t colour = shuffled.colours[at * 4] |
                                       std::size_t(shuffled.colours[at * 4 + 1]) << 8 |
                                       std::size_t(shuffled.colours[at * 4 + 2]) << 16;
            // A point is torn when its y, colour or attributes name another number than its x,
            // that is, when an array was permuted differently from the others.
            torn += shuffled.positions[at * 3 + 1] != -float(i) || colour != i ||
                            !std::equal(&shuffled.attributes[at * 4],
                                        &shuffled.attributes[at * 4 + 4], &shuffled.colours[at * 4])
                        ? 1
                        : 0;
        }
        EXPECT_EQ(torn, 0u);
        // A random permutation leaves about one point in place on average whatever the count, so
        // ten would point to parts left unshuffled.
        EXPECT_LT(inPlace, 10u);
        // Each tenth of the file's order holds about a tenth of a prefix: binomial, with bounds
        // four deviations wide.
        for (const std::size_t prefix : {count / 1000, count / 100, count / 10}) {
            // With fewer than 100 points a tenth expects under ten, too few for these bounds to
            // say much. Of the 1000 points just the prefix of 100 is checked, of the 300000 those
            // of 300, 3000 and 30000.
            if (prefix < 100) {
                continue;
            }
            std::array<double, 10> tenths{};
            for (std::size_t at = 0; at < prefix; ++at) {
                // Multiplied before dividing, so the last point, 299999, falls into tenth 9 and
                // not beyond the array.
                tenths[std::size_t(shuffled.positions[at * 3]) * 10 / count] += 1;
            }
            const double expected = double(prefix) / 10;
            // Each point of the prefix falls into a given tenth with chance 0.1, so the variance
            // is prefix * 0.1 * 0.9. A prefix of 100 expects 10 with a deviation of 3 and may hold
            // up to 22; one of 30000 expects 3000, give or take about 208.
            const double deviation = std::sqrt(expected * 0.9);
            for (const double held : tenths) {
                EXPECT_NEAR(held, expected, 4 * deviation) << "a prefix of " << prefix;
            }
        }
    }
}
