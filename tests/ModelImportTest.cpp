// The import as the child runs it, and the model's trip through bytes, without OpenGL.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <string>

#include "model/Model.h"
#include "model/ModelImport.h"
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

// What the window reads from the child is checked before it is used.
TEST(ModelImport, TheAnswerRoundTripsAndDamageIsRefused) {
    QTemporaryDir folder;
    std::string error;
    const std::optional<TModel> model = ImportModelFile(
        WriteFile(folder, "square.glb", ModelFiles::GlbTexturedSquare(1, Qt::red)), true, error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->textures.size(), 1u);
    const std::vector<std::uint8_t> bytes = SerializeModel(*model);
    const std::optional<TModel> back = DeserializeModel(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->meshes[0].indices, model->meshes[0].indices);
    EXPECT_EQ(back->meshes[0].positions, model->meshes[0].positions);
    EXPECT_EQ(back->textures[0].rgba, model->textures[0].rgba);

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
}

}  // namespace
