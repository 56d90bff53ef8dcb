// The import as the child runs it, and the model's trip through bytes, without OpenGL.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/Model.h"
#include "model/ModelImport.h"
#include "model/ModelNormals.h"
#include "model/PlyReader.h"
#include "tests/ModelFiles.h"

namespace {

std::string WriteFile(const QTemporaryDir& folder, const char* name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName().toStdString();
}

// Each triangle of the box faces outward: its normal points away from the centre.
int OutwardTriangles(const TModel& model) {
    int outward = 0;
    for (const TModelMesh& mesh : model.meshes) {
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            std::array<std::array<float, 3>, 3> p{};
            for (int k = 0; k < 3; ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    p[k][axis] = mesh.positions[mesh.indices[t + k] * 3 + axis];
                }
            }
            float dot = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const int a1 = (axis + 1) % 3;
                const int a2 = (axis + 2) % 3;
                const float n = (p[1][a1] - p[0][a1]) * (p[2][a2] - p[0][a2]) -
                                (p[1][a2] - p[0][a2]) * (p[2][a1] - p[0][a1]);
                dot += n * (p[0][axis] + p[1][axis] + p[2][axis]);
            }
            outward += dot > 0 ? 1 : 0;
        }
    }
    return outward;
}

// The box as arrays: eight corners, twelve triangles wound outward.
ModelFiles::TMeshArrays BoxArrays() {
    ModelFiles::TMeshArrays box;
    for (int c = 0; c < 8; ++c) {
        box.positions.insert(box.positions.end(),
                             {c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f});
    }
    box.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return box;
}

// The box and three triangles more, each with a corner that is NaN, infinite or beyond 1e30.
ModelFiles::TMeshArrays BoxWithUnplaceableCorners() {
    ModelFiles::TMeshArrays mesh = BoxArrays();
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    mesh.positions.insert(mesh.positions.end(), {nan, 0, 0, 0, -inf, 0, 0, 0, 2e30f});
    mesh.indices.insert(mesh.indices.end(), {8, 0, 1, 9, 1, 3, 10, 3, 2});
    return mesh;
}

// Our readers (binary STL and PLY) and the library's (OBJ) drop the triangles with a corner that
// no coordinate can place, before normals are made, and warn how many went.
TEST(ModelImport, CornersNoCoordinateCanPlaceAreDroppedWithTheirTriangles) {
    QTemporaryDir folder;
    const ModelFiles::TMeshArrays mesh = BoxWithUnplaceableCorners();
    const std::tuple<const char*, QByteArray> files[] = {
        {"box.stl", ModelFiles::StlBinary(mesh)},
        {"box.ply", ModelFiles::PlyBinary(mesh)},
        {"box.obj", ModelFiles::ObjBox(1) + "v nan 0 0\nv 0 -inf 0\nv 0 0 2e30\n"
                                            "f 9 1 2\nf 10 2 4\nf 11 4 3\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, name, bytes), true, error, &warnings);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(model->TriangleCount(), 12u);
        EXPECT_EQ(OutwardTriangles(*model), 12);
        EXPECT_EQ(warnings, std::vector<std::string>{"dropped\t3"});
        const TModelBounds bounds = model->Bounds();
        EXPECT_NEAR(bounds.max[0] - bounds.min[0], kModelFitEdge, 1e-4);
        for (const TModelMesh& part : model->meshes) {
            for (const std::uint32_t index : part.indices) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_TRUE(std::isfinite(part.positions[index * 3 + k]));
                    EXPECT_TRUE(std::isfinite(part.normals[index * 3 + k]));
                }
            }
        }
    }
}

// A corner far out, yet below the cut for unplaceable ones (a flipped byte), would shrink the
// fitted model to nothing: its triangles are dropped with a warning, fitted or not. A corner less
// than a thousand times the model's size away is shape.
TEST(ModelImport, TrianglesWithACornerFarOutsideTheModelAreDropped) {
    QTemporaryDir folder;
    const struct {
        float z;
        std::size_t dropped;
    } distances[] = {{-500.0f, 0}, {-2500.0f, 1}, {-2.95e20f, 1}};
    for (const auto& distance : distances) {
        ModelFiles::TMeshArrays mesh = BoxArrays();
        mesh.positions.insert(mesh.positions.end(), {-1.0f, -1.0f, distance.z});
        mesh.indices[0] = 8;
        const std::tuple<const char*, QByteArray> files[] = {
            {"box.stl", ModelFiles::StlBinary(mesh)},
            {"box.ply", ModelFiles::PlyBinary(mesh)},
            {"box.obj", ModelFiles::Obj(mesh)},
        };
        for (const auto& [name, bytes] : files) {
            for (const bool fit : {true, false}) {
                SCOPED_TRACE(std::string(name) + " z " + std::to_string(distance.z) +
                             (fit ? " fitted" : ""));
                std::string error;
                std::vector<std::string> warnings;
                const std::optional<TModel> model =
                    ImportModelFile(WriteFile(folder, name, bytes), fit, error, &warnings);
                ASSERT_TRUE(model) << error;
                EXPECT_EQ(model->TriangleCount(), 12 - distance.dropped);
                EXPECT_EQ(warnings, distance.dropped == 0 ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"far\t1"});
                if (distance.dropped == 0) {
                    continue;
                }
                const double edge = fit ? kModelFitEdge : 2.0;
                const TModelBounds bounds = model->Bounds();
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    EXPECT_NEAR(bounds.max[axis] - bounds.min[axis], edge, 1e-4 * edge);
                }
            }
        }
    }
}

// Survey data far from the origin keeps its own units but is shown about its centre, which the
// import subtracts in double precision; a model near the origin keeps its coordinates.
TEST(ModelImport, AModelFarFromTheOriginIsTakenAboutItsCentre) {
    QTemporaryDir folder;
    const std::array<double, 3> utm{500000.5, 5400000.25, 120};
    for (const bool far : {true, false}) {
        ModelFiles::TMeshArrays mesh = BoxArrays();
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            mesh.positions[i] += far ? float(utm[i % 3]) : 3.0f;
        }
        for (const auto& [name, bytes] : {std::pair{"utm.stl", ModelFiles::StlBinary(mesh)},
                                          std::pair{"utm.obj", ModelFiles::Obj(mesh)}}) {
            SCOPED_TRACE(std::string(name) + (far ? " far" : " near"));
            std::string error;
            const std::optional<TModel> model =
                ImportModelFile(WriteFile(folder, name, bytes), false, error);
            ASSERT_TRUE(model) << error;
            EXPECT_EQ(FarFromOrigin(model->sourceBounds), far);
            const TModelBounds shown = model->Bounds();
            for (std::size_t axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(model->sourceBounds.Centre()[axis], far ? utm[axis] : 3.0, 0.5);
                EXPECT_NEAR(shown.Centre()[axis], far ? 0.0 : 3.0, 0.5);
                EXPECT_NEAR(shown.max[axis] - shown.min[axis], 2.0, 0.5);
            }
        }
    }
    EXPECT_FALSE(FarFromOrigin(TModelBounds{}));
}

// A file left with no triangle that has an area is a file without triangles, however it came to
// be: every corner NaN, every triangle flat, a node that scales it to nothing.
TEST(ModelImport, AFileWithoutATriangleThatHasAnAreaHoldsNoTriangles) {
    QTemporaryDir folder;
    ModelFiles::TMeshArrays allNan = BoxArrays();
    std::fill(allNan.positions.begin(), allNan.positions.end(), std::nanf(""));
    ModelFiles::TMeshArrays flat = BoxArrays();
    for (std::size_t i = 2; i < flat.positions.size(); i += 3) {
        flat.positions[i - 1] = flat.positions[i - 2];  // every corner on the line x = y, z = 0
        flat.positions[i] = 0;
    }
    const std::tuple<const char*, QByteArray> files[] = {
        {"nan.stl", ModelFiles::StlBinary(allNan)},
        {"nan.ply", ModelFiles::PlyBinary(allNan)},
        {"nan.obj", "v nan nan nan\nv nan nan nan\nv nan nan nan\nf 1 2 3\n"},
        {"flat.stl", ModelFiles::StlBinary(flat)},
        {"flat.obj", "v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n"},
        {"zero.gltf",
         ModelFiles::GltfBox(1, Qt::red)
             .replace(R"("nodes":[{"mesh":0}])", R"("nodes":[{"mesh":0,"scale":[0,0,0]}])")},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ImportModelFile(WriteFile(folder, name, bytes), true, error));
        EXPECT_EQ(error, "no-triangles");
    }
}

// What a model that shows leaves out is a warning: a texture missing or not a picture, a file
// that ends early, a file it names that is no regular file.
TEST(ModelImport, WhatIsLeftOutOfAModelThatShowsIsAWarning) {
    QTemporaryDir folder;
    WriteFile(folder, "bad.png", "no picture at all");
    WriteFile(folder, "box.mtl",
              "newmtl a\nKd 1 0 0\nmap_Kd missing.png\nnewmtl b\nKd 0 1 0\n"
              "map_Kd bad.png\n");
    const QByteArray box = ModelFiles::ObjBox(1);
    QByteArray textured = "mtllib box.mtl\nvt 0 0\nvt 1 0\nvt 1 1\n";
    for (const QByteArray& line : box.split('\n')) {
        if (line.startsWith("f ")) {
            const QList<QByteArray> corners = line.split(' ');
            textured += "usemtl " + QByteArray(textured.count("\nf ") % 2 == 0 ? "a" : "b") +
                        "\nf " + corners[1] + "/1 " + corners[2] + "/2 " + corners[3] + "/3\n";
        } else if (!line.isEmpty()) {
            textured += line + "\n";
        }
    }
    QByteArray cut = ModelFiles::PlyBinary(BoxArrays());
    cut.chop(2 * 13 + 4);  // the last two faces and a part of the one before
    ModelFiles::TMeshArrays coloured = BoxArrays();
    coloured.colours.assign(8 * 3, 200);
    const QByteArray cutColoured = ModelFiles::PlyBinary(coloured).chopped(2 * 13 + 4);
    const std::tuple<const char*, QByteArray, std::size_t, std::vector<std::string>> files[] = {
        {"textured.obj",
         textured,
         12,
         {"texture-missing\tmissing.png", "texture-unreadable\tbad.png"}},
        {"cut.ply", cut, 9, {"truncated"}},
        {"cut-coloured.ply", cutColoured, 9, {"truncated"}},
    };
    for (const auto& [name, bytes, triangles, expected] : files) {
        SCOPED_TRACE(name);
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, name, bytes), true, error, &warnings);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(model->TriangleCount(), triangles);
        std::sort(warnings.begin(), warnings.end());
        EXPECT_EQ(warnings, expected);
    }
}

// Lists and strips (-1 restarting them), ASCII and binary: twelve outward triangles, fitted to
// the wire cube.
TEST(ModelImport, TriangleStripsAndListsGiveTheSameBox) {
    QTemporaryDir folder;
    const std::pair<const char*, QByteArray> files[] = {
        {"list.ply", ModelFiles::PlyAsciiBox(3)},
        {"strips.ply", ModelFiles::PlyStripsBox(3, false)},
        {"binary-strips.ply", ModelFiles::PlyStripsBox(3, true)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string error;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, name, bytes), true, error);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(model->TriangleCount(), 12u);
        EXPECT_EQ(OutwardTriangles(*model), 12);
        const TModelBounds bounds = model->Bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(bounds.min[axis], -10);
            EXPECT_FLOAT_EQ(bounds.max[axis], 10);
        }
    }
}

using TVec = std::array<float, 3>;

TVec Vertex(const std::vector<float>& values, std::size_t vertex) {
    return {values[vertex * 3], values[vertex * 3 + 1], values[vertex * 3 + 2]};
}

TVec UnitOf(const TVec& v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

float Dot(const TVec& a, const TVec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The direction the triangle starting at `corner` faces.
TVec FaceDirection(const TModelMesh& mesh, std::size_t corner) {
    const TVec a = Vertex(mesh.positions, mesh.indices[corner]);
    const TVec b = Vertex(mesh.positions, mesh.indices[corner + 1]);
    const TVec c = Vertex(mesh.positions, mesh.indices[corner + 2]);
    const TVec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const TVec v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return UnitOf(
        {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]});
}

// The smallest cosine between a corner's normal and the direction of its triangle.
float LeastAgreement(const TModelMesh& mesh) {
    float least = 1;
    for (std::size_t corner = 0; corner < mesh.indices.size(); ++corner) {
        const TVec normal = UnitOf(Vertex(mesh.normals, mesh.indices[corner]));
        least = std::min(least, Dot(normal, FaceDirection(mesh, corner - corner % 3)));
    }
    return least;
}

// A sphere of latitude-longitude quads, each triangle with vertices of its own, as STL has them.
TModelMesh SeparateTriangleSphere(int rings, int segments) {
    TModelMesh mesh;
    const auto point = [&](int ring, int segment) {
        if (ring == 0 || ring == rings) {
            return TVec{0, ring == 0 ? 1.0f : -1.0f, 0};
        }
        const double theta = M_PI * ring / rings;
        const double phi = 2 * M_PI * (segment % segments) / segments;
        return TVec{float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                    float(std::sin(theta) * std::sin(phi))};
    };
    const auto add = [&](const TVec& p) {
        mesh.positions.insert(mesh.positions.end(), p.begin(), p.end());
        mesh.indices.push_back(std::uint32_t(mesh.indices.size()));
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const TVec a = point(i, j), b = point(i, j + 1), c = point(i + 1, j),
                       d = point(i + 1, j + 1);
            for (const TVec& p : {a, b, c, b, d, c}) {
                add(p);
            }
        }
    }
    return mesh;
}

// Made normals: a box keeps its hard edges (each face its own four vertices) whether its
// triangles share vertices or not, a sphere is smooth and its corners at one place share one
// vertex; corners with texture coordinates of their own keep their vertices.
TEST(ModelNormals, HardEdgesStayHardAndSmoothPlacesShareAVertex) {
    QTemporaryDir folder;
    const std::pair<const char*, QByteArray> boxes[] = {
        {"separate-triangles.stl", ModelFiles::StlBinaryBox(1, false)},
        {"shared-corners.ply", ModelFiles::PlyAsciiBox(1)},
    };
    for (const auto& [name, bytes] : boxes) {
        SCOPED_TRACE(name);
        std::string error;
        const std::optional<TModel> box =
            ImportModelFile(WriteFile(folder, name, bytes), false, error);
        ASSERT_TRUE(box) << error;
        const TModelMesh& boxMesh = box->meshes.at(0);
        EXPECT_EQ(boxMesh.VertexCount(), 24u);
        EXPECT_GT(LeastAgreement(boxMesh), 0.9999f);
    }

    TModelMesh sphere = SeparateTriangleSphere(12, 24);
    TModelMesh textured = sphere;
    for (std::size_t v = 0; v < textured.VertexCount(); ++v) {
        textured.texCoords.insert(textured.texCoords.end(), {float(v), 0.5f});
    }
    AddMissingNormals(sphere);
    // The poles' corners meet in one place each; every other place is a grid point.
    EXPECT_EQ(sphere.VertexCount(), std::size_t(11 * 24 + 2));
    for (std::size_t v = 0; v < sphere.VertexCount(); ++v) {
        const TVec outward = UnitOf(Vertex(sphere.positions, v));
        EXPECT_GT(Dot(Vertex(sphere.normals, v), outward), 0.99f) << "vertex " << v;
    }
    AddMissingNormals(textured);
    EXPECT_EQ(textured.VertexCount(), textured.indices.size());
    EXPECT_EQ(textured.texCoords.size(), textured.VertexCount() * 2);
    EXPECT_GT(LeastAgreement(textured), 0.9f);
}

// The plan the import splits its work by, for one test.
class TPartsPlanScope {
  public:
    explicit TPartsPlanScope(const TPartsPlan& plan) { SetPartsPlan(plan); }
    ~TPartsPlanScope() { SetPartsPlan(saved_); }
    TPartsPlanScope(const TPartsPlanScope&) = delete;
    TPartsPlanScope& operator=(const TPartsPlanScope&) = delete;

  private:
    TPartsPlan saved_ = PartsPlan();
};

// The corners of a few triangles of a binary STL file moved where no coordinate places them.
QByteArray WithUnplaceableTriangles(QByteArray stl, std::initializer_list<int> triangles) {
    const float nan = std::nanf("");
    for (const int t : triangles) {
        std::memcpy(stl.data() + 84 + t * 50 + 12 + 4, &nan, sizeof nan);
    }
    return stl;
}

// Each triangle of a binary STL file given a facet normal of its own.
QByteArray WithFacetNormals(QByteArray stl) {
    const int triangles = int((stl.size() - 84) / 50);
    for (int t = 0; t < triangles; ++t) {
        const float normal[3] = {1, float(t), 0};
        std::memcpy(stl.data() + 84 + t * 50, normal, sizeof normal);
    }
    return stl;
}

// Large files are read and given normals in parts, each on a thread of its own: however the work
// is split, even in parts of a triangle or a place each, the model is the one read in one part, its
// bounding box and its fit to the wire cube too.
// The files: made normals over shared places (the sphere in STL and PLY, with colours), the file's
// facet normals, triangles dropped in several parts (with and without facet normals), and made
// normals that keep texture coordinates.
TEST(ModelImport, AFileReadInPartsGivesTheSameModelAsInOnePart) {
    QTemporaryDir folder;
    ModelFiles::TMeshArrays coloured = ModelFiles::BumpySphere(3000, false);
    for (std::size_t v = 0; v < coloured.positions.size() / 3; ++v) {
        coloured.colours.insert(coloured.colours.end(),
                                {std::uint8_t(v), std::uint8_t(v / 7), std::uint8_t(v % 5 * 50)});
    }
    ModelFiles::TMeshArrays textured = ModelFiles::BumpySphere(3000, true);
    textured.normals.clear();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray sphere = ModelFiles::StlBinary(ModelFiles::BumpySphere(3000, false));
    const std::pair<const char*, QByteArray> files[] = {
        {"sphere.stl", sphere},
        {"facet-normals.stl", ModelFiles::StlBinaryBox(1, true)},
        {"dropped.stl", WithUnplaceableTriangles(sphere, {0, 1, 1500, 2915})},
        {"dropped-facet-normals.stl",
         WithUnplaceableTriangles(WithFacetNormals(sphere), {0, 1, 1500, 2915})},
        {"coloured.ply", ModelFiles::PlyBinary(coloured)},
        {"textured.glb", ModelFiles::Glb(textured, picture)},
    };
    const TPartsPlan splits[] = {{2, 1000}, {3, 1}, {7, 1}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = WriteFile(folder, name, bytes);
        std::string error;
        std::optional<TModel> whole;
        {
            const TPartsPlanScope onePart({1, 1});
            whole = ImportModelFile(path, true, error);
        }
        ASSERT_TRUE(whole) << error;
        ASSERT_EQ(whole->meshes.size(), 1u);
        const TModelMesh& expected = whole->meshes[0];
        for (const TPartsPlan& split : splits) {
            SCOPED_TRACE("threads " + std::to_string(split.threads) + ", least items " +
                         std::to_string(split.leastItems));
            const TPartsPlanScope inParts(split);
            const std::optional<TModel> parted = ImportModelFile(path, true, error);
            ASSERT_TRUE(parted) << error;
            ASSERT_EQ(parted->meshes.size(), 1u);
            const TModelMesh& mesh = parted->meshes[0];
            EXPECT_EQ(mesh.positions, expected.positions);
            EXPECT_EQ(mesh.normals, expected.normals);
            EXPECT_EQ(mesh.texCoords, expected.texCoords);
            EXPECT_EQ(mesh.colours, expected.colours);
            EXPECT_EQ(mesh.indices, expected.indices);
            EXPECT_EQ(parted->droppedTriangles, whole->droppedTriangles);
            EXPECT_EQ(parted->sourceBounds.min, whole->sourceBounds.min);
            EXPECT_EQ(parted->sourceBounds.max, whole->sourceBounds.max);
        }
    }
}

// Each triangle's corners (x, y, z each), turned to begin at its least corner: a triangle read
// anew has the same nine values, whichever corner a writer put first.
using TCorners = std::array<float, 9>;
TCorners TurnedToLeastCorner(const float* a, const float* b, const float* c) {
    const std::array<std::array<float, 3>, 3> corners{
        {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}};
    const std::size_t least =
        std::size_t(std::min_element(corners.begin(), corners.end()) - corners.begin());
    TCorners turned{};
    for (std::size_t k = 0; k < 3; ++k) {
        std::copy_n(corners[(least + k) % 3].begin(), 3, turned.begin() + 3 * k);
    }
    return turned;
}

std::vector<TCorners> TrianglesOf(const std::vector<float>& positions,
                                  const std::vector<std::uint32_t>& indices) {
    std::vector<TCorners> triangles;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        triangles.push_back(TurnedToLeastCorner(&positions[indices[t] * 3],
                                                &positions[indices[t + 1] * 3],
                                                &positions[indices[t + 2] * 3]));
    }
    return triangles;
}

// A large STL whose triangles come in no order is read along a curve through space: the same
// triangles, in an order whose neighbours share vertices. A file in a mesh's order keeps it.
TEST(ModelImport, ALargeStlInNoOrderIsReadInAnOrderThatSharesVertices) {
    QTemporaryDir folder;
    ModelFiles::TMeshArrays sphere = ModelFiles::BumpySphere(300000, false);
    const std::vector<TCorners> inGridOrder = TrianglesOf(sphere.positions, sphere.indices);
    std::vector<std::size_t> order(sphere.indices.size() / 3);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937_64(7));
    ModelFiles::TMeshArrays shuffled = sphere;
    for (std::size_t t = 0; t < order.size(); ++t) {
        std::copy_n(&sphere.indices[order[t] * 3], 3, &shuffled.indices[t * 3]);
    }
    const auto cacheMisses = [](const TModelMesh& mesh) {
        return meshopt_analyzeVertexCache(mesh.indices.data(), mesh.indices.size(),
                                          mesh.VertexCount(), 16, 0, 0)
            .acmr;
    };
    std::string error;
    const std::optional<TModel> grid =
        ImportModelFile(WriteFile(folder, "grid.stl", ModelFiles::StlBinary(sphere)), false, error);
    ASSERT_TRUE(grid) << error;
    EXPECT_EQ(TrianglesOf(grid->meshes[0].positions, grid->meshes[0].indices), inGridOrder);
    const std::optional<TModel> mixed = ImportModelFile(
        WriteFile(folder, "shuffled.stl", ModelFiles::StlBinary(shuffled)), false, error);
    ASSERT_TRUE(mixed) << error;
    std::vector<TCorners> read = TrianglesOf(mixed->meshes[0].positions, mixed->meshes[0].indices);
    EXPECT_NE(read, TrianglesOf(shuffled.positions, shuffled.indices));
    std::sort(read.begin(), read.end());
    std::vector<TCorners> expected = inGridOrder;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
    EXPECT_EQ(mixed->meshes[0].places, grid->meshes[0].places);
    EXPECT_LT(cacheMisses(mixed->meshes[0]), 1.5f);
}

// A part that fails (memory running out, say) fails the whole work once the others have ended,
// rather than ending the program.
TEST(ModelNormals, AFailedPartFailsTheWorkAfterTheOthersEnd) {
    std::vector<int> ran(5, 0);
    EXPECT_THROW(RunParts(ran.size(),
                          [&](std::size_t part) {
                              ran[part] = 1;
                              if (part == 3) {
                                  throw std::bad_alloc();
                              }
                          }),
                 std::bad_alloc);
    EXPECT_EQ(ran, std::vector<int>(5, 1));
}

// Binary STL files are read by our own reader, files with colours by the library: each gives the
// box, its facet normals where the file has them, and the file's colour.
TEST(ModelImport, BinaryStlFilesGiveTheBoxWithTheirNormalsAndColour) {
    QTemporaryDir folder;
    QByteArray coloured = "COLOR=";
    coloured += QByteArray::fromHex("ff0000ff");
    struct TCase {
        const char* name;
        QByteArray bytes;
        std::array<float, 4> colour;
    };
    const std::array<float, 4> grey{0.8f, 0.8f, 0.8f, 1.0f};
    const TCase cases[] = {
        {"ascii.stl", ModelFiles::StlAsciiBox(1), grey},
        {"binary.stl", ModelFiles::StlBinaryBox(1), grey},
        {"solid-header.stl", ModelFiles::StlBinaryBox(1, true, "solid but binary"), grey},
        {"coloured.stl", ModelFiles::StlBinaryBox(1, true, coloured), {1, 0, 0, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, c.name, c.bytes), false, error);
        ASSERT_TRUE(model) << error;
        ASSERT_EQ(model->TriangleCount(), 12u);
        EXPECT_EQ(OutwardTriangles(*model), 12);
        const TModelBounds bounds = model->Bounds();
        EXPECT_FLOAT_EQ(bounds.min[0], -1);
        EXPECT_FLOAT_EQ(bounds.max[2], 1);
        const TModelMesh& mesh = model->meshes.at(0);
        EXPECT_GT(LeastAgreement(mesh), 0.9999f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(mesh.colour[i], c.colour[i], 1e-3);
        }
    }
    // Cut inside its triangles: the whole ones before the cut show (a coloured file's in grey),
    // and the model ends early. Cut inside its header: refused.
    for (const TCase& c : cases) {
        if (std::string(c.name) == "ascii.stl") {
            continue;  // ASCII: the library's
        }
        SCOPED_TRACE(std::string("cut ") + c.name);
        std::string error;
        std::vector<std::string> warnings;
        const QByteArray cut = c.bytes.chopped(30);
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, c.name, cut), false, error, &warnings);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(model->TriangleCount(), 11u);
        EXPECT_EQ(OutwardTriangles(*model), 11);
        EXPECT_EQ(warnings, std::vector<std::string>{"truncated"});
        EXPECT_FALSE(ImportModelFile(WriteFile(folder, c.name, cut.left(60)), false, error));
        EXPECT_TRUE(error.rfind("damaged", 0) == 0 || error.rfind("truncated", 0) == 0) << error;
    }
}

// Which PLY files our reader takes: strips always, binary lists unless texture coordinates (the
// library reads those with their picture); ASCII lists and broken headers stay with the library.
TEST(ModelImport, OurPlyReaderTakesStripsAndPlainBinaryFiles) {
    const auto head = [](const char* format, const char* vertexProperties, const char* faces) {
        return std::string("ply\nformat ") + format + " 1.0\nelement vertex 3\n" +
               vertexProperties + "element " + faces +
               " 1\nproperty list uchar int vertex_indices\nend_header\n";
    };
    const char* xyz = "property float x\nproperty float y\nproperty float z\n";
    const std::string xyzuv = std::string(xyz) + "property float u\nproperty float v\n";
    const struct {
        std::string head;
        bool ours;
    } cases[] = {
        {head("ascii", xyz, "tristrips"), true},
        {head("binary_little_endian", xyz, "tristrips"), true},
        {head("binary_little_endian", xyz, "face"), true},
        {head("binary_big_endian", xyz, "face"), true},
        {head("ascii", xyz, "face"), false},
        {head("binary_little_endian", xyzuv.c_str(), "face"), false},
        {"ply\ncomment TextureFile wood.png\n" +
             head("binary_little_endian", xyz, "face").substr(4),
         false},
        {"ply\nformat binary_little_endian 1.0\nelement vertex 3\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlyIsOursToRead(c.head), c.ours) << c.head;
    }
}

// A PLY header that never ends is refused before the library sees it, which would read on until
// its time runs out: the file cut inside it, or its last line misspelt.
TEST(ModelImport, APlyHeaderThatNeverEndsIsRefusedAtOnce) {
    QTemporaryDir folder;
    const QByteArray ascii = ModelFiles::PlyAsciiBox(1);
    const QByteArray binary = ModelFiles::PlyBinaryBox(1);
    const std::tuple<const char*, QByteArray, std::string> cases[] = {
        {"cut.ply", ascii.left(22), "truncated"},
        {"cut-at-end.ply", binary.left(binary.indexOf("end_header") + 5), "truncated"},
        {"misspelt.ply", QByteArray(ascii).replace("end_header", "enD_header"),
         "damaged\tline:9\t"},
        {"misspelt-binary.ply", QByteArray(binary).replace("end_header", "End_header"),
         "damaged\tline:9\t"},
    };
    for (const auto& [name, bytes, expected] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ImportModelFile(WriteFile(folder, name, bytes), true, error));
        EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    }
    // Comments and blank lines are part of a header.
    const QByteArray spaced =
        QByteArray(ascii).replace("element vertex", "comment made by hand\n\nelement vertex");
    std::string error;
    EXPECT_TRUE(ImportModelFile(WriteFile(folder, "spaced.ply", spaced), true, error)) << error;
}

// The library says an OBJ file's faces are damaged, not where: the line of the first face that
// names a vertex the file does not give is found for it.
TEST(ModelImport, DamagedOBJFacesAreNamedByTheirLine) {
    QTemporaryDir folder;
    const QByteArray triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::tuple<const char*, QByteArray, std::string> cases[] = {
        {"beyond.obj", triangle + "# more\nf 1 2 9\n", "damaged\tline:6\t"},
        {"negative.obj", "f -1 -2 -3\n" + triangle, "damaged\tline:1\t"},
        {"words.obj", triangle + "f 1/1 a/2 3\n", "damaged\tline:5\t"},
        {"zero.obj", triangle + "f 0 1 2\n", "damaged\tline:5\t"},
    };
    for (const auto& [name, bytes, expected] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ImportModelFile(WriteFile(folder, name, bytes), true, error));
        EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    }
}

// What the window reads from the child is checked before it is used.
TEST(ModelImport, TheAnswerRoundTripsAndDamageIsRefused) {
    QTemporaryDir folder;
    std::string error;
    std::optional<TModel> model = ImportModelFile(
        WriteFile(folder, "square.glb", ModelFiles::GlbTexturedSquare(1, Qt::red)), true, error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->textures.size(), 1u);
    // The size in the file's units, before the fit made it 20 wide.
    EXPECT_EQ(model->sourceBounds.min, (std::array<double, 3>{-1, -1, 0}));
    EXPECT_EQ(model->sourceBounds.max, (std::array<double, 3>{1, 1, 0}));
    EXPECT_EQ(model->fileUp, 2) << "glTF is Y-up";
    model->meshes[0].colours.assign(model->meshes[0].VertexCount() * 4, 7);
    model->meshes[0].specular = {0.1f, 0.2f, 0.3f, 1.0f};
    model->meshes[0].shininess = 50;
    const std::vector<std::uint8_t> bytes = SerializeModel(*model);
    const std::optional<TModel> back = DeserializeModel(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->meshes[0].indices, model->meshes[0].indices);
    EXPECT_EQ(back->meshes[0].positions, model->meshes[0].positions);
    EXPECT_EQ(back->meshes[0].colours, model->meshes[0].colours);
    EXPECT_EQ(back->meshes[0].specular, model->meshes[0].specular);
    EXPECT_EQ(back->meshes[0].shininess, 50);
    EXPECT_EQ(back->sourceBounds.max, model->sourceBounds.max);
    EXPECT_FALSE(back->sourceBounds.empty);
    EXPECT_EQ(back->fileUp, 2);
    EXPECT_EQ(back->textures[0].rgba, model->textures[0].rgba);

    // Read in place, the arrays must start at multiples of four, as in the mapped answer; a copy
    // reads from anywhere.
    std::vector<std::uint8_t> shifted(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
    const std::span<const std::uint8_t> odd(shifted.data() + 1, bytes.size());
    EXPECT_FALSE(ReadModelInPlace(odd, error));
    EXPECT_TRUE(DeserializeModel(odd, error)) << error;
    const std::optional<TModelView> inPlace = ReadModelInPlace(bytes, error);
    ASSERT_TRUE(inPlace) << error;
    EXPECT_EQ(inPlace->meshes[0].positions.data(),
              reinterpret_cast<const float*>(bytes.data() + 124 + 8 + 8 * 8 * 4 + 56));

    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(DeserializeModel(shorter, error));
    // The last index made to point past the vertices.
    std::vector<std::uint8_t> wild = bytes;
    wild[wild.size() - 4] = 0xff;
    EXPECT_FALSE(DeserializeModel(wild, error));
    // A mesh count far beyond the bytes.
    std::vector<std::uint8_t> many = bytes;
    many[12] = 0xff;
    many[13] = 0xff;
    EXPECT_FALSE(DeserializeModel(many, error));
    // The box of the positions (at 72) made NaN, and turned inside out.
    std::vector<std::uint8_t> notANumber = bytes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(&notANumber[72], &nan, sizeof nan);
    std::vector<std::uint8_t> insideOut = bytes;
    std::memcpy(&insideOut[72], &bytes[96], 8);
    std::memcpy(&insideOut[96], &bytes[72], 8);
    for (const std::vector<std::uint8_t>& damaged : {notANumber, insideOut}) {
        EXPECT_FALSE(ReadModelInPlace(damaged, error));
    }
}

// The answer carries the box of its positions, and the places where the reader counted them,
// so that the window makes no pass over a large model for them. Both must be what that pass
// would give, to the bit: fitted, moved about a far centre, or left as the file has it.
TEST(ModelImport, TheAnswerCarriesTheBoxAndPlacesAPassWouldGive) {
    QTemporaryDir folder;
    const ModelFiles::TMeshArrays sphere = ModelFiles::BumpySphere(3000, false);
    const std::array<double, 3> utm{500000.37, 5400000.61, 120.3};
    QByteArray cloud;
    for (int i = 0; i < 500; ++i) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            cloud +=
                QByteArray::number(utm[axis] + 37.0 * std::sin(i * (1.3 + double(axis))), 'f', 3) +
                (axis < 2 ? " " : "\n");
        }
    }
    const QByteArray nearStl = ModelFiles::StlBinary(ModelFiles::Scaled(sphere, 3.3, {0.1, -7, 2}));
    const QByteArray farStl = ModelFiles::StlBinary(ModelFiles::Scaled(sphere, 1.7, utm));
    struct TCase {
        const char* name;
        const QByteArray& bytes;
        bool fit;
        bool placesCounted;
    };
    const TCase cases[] = {{"near.stl", nearStl, true, true},
                           {"near.stl", nearStl, false, true},
                           {"far.stl", farStl, false, true},
                           {"far.stl", farStl, true, true},
                           {"near.obj", ModelFiles::Obj(sphere), false, false},
                           {"far.xyz", cloud, false, false},
                           {"far.xyz", cloud, true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fit ? " fitted" : ""));
        std::string error;
        const std::optional<TModel> model =
            ImportModelFile(WriteFile(folder, c.name, c.bytes), c.fit, error);
        ASSERT_TRUE(model) << error;
        const std::vector<std::uint8_t> bytes = SerializeModel(*model);
        const std::optional<TModelView> answer = ReadModelInPlace(bytes, error);
        ASSERT_TRUE(answer) << error;
        EXPECT_EQ(answer->meshes.at(0).places != 0, c.placesCounted);
        TModelView passed = *answer;
        passed.knownBounds.reset();
        for (TModelMeshView& mesh : passed.meshes) {
            mesh.places = 0;
        }
        const TModelBounds carried = answer->Bounds();
        const TModelBounds counted = passed.Bounds();
        EXPECT_FALSE(carried.empty);
        EXPECT_EQ(carried.empty, counted.empty);
        EXPECT_EQ(carried.min, counted.min);
        EXPECT_EQ(carried.max, counted.max);
        EXPECT_EQ(answer->PlaceCount(), passed.PlaceCount());
    }
}

}  // namespace
