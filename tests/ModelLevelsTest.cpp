// Large models stay fluid: coarser levels while the camera moves, the full mesh at rest, and an
// open handed to the views in slices.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelLevels.h"
#include "model/ModelLoader.h"
#include "model/ModelRenderer.h"
#include "tests/ModelFiles.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

using ModelFiles::BumpySphere;

TModelMesh MeshOf(const ModelFiles::TMeshArrays& arrays) {
    TModelMesh mesh;
    mesh.positions = arrays.positions;
    mesh.normals = arrays.normals;
    mesh.texCoords = arrays.texCoords;
    mesh.indices = arrays.indices;
    return mesh;
}

// Red on the +x half, blue on the other, per vertex.
void PaintHalves(TModelMesh& mesh) {
    for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
        const bool red = mesh.positions[v * 3] > 0;
        mesh.colours.insert(mesh.colours.end(),
                            {std::uint8_t(red ? 255 : 0), 0, std::uint8_t(red ? 0 : 255), 255});
    }
}

double Diagonal(const TModelBounds& bounds) {
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        sum += std::pow(bounds.max[axis] - bounds.min[axis], 2);
    }
    return std::sqrt(sum);
}

}  // namespace

// Every level keeps the model's box, its meshes' materials, colours, texture coordinates and
// texture, and has no more triangles than it was asked for; a small model has no levels.
TEST(ModelLevelsMade, KeepTheBoxAndWhatTheMeshesCarryWithinTheirCount) {
    TModel model;
    model.meshes.push_back(MeshOf(BumpySphere(150000, true)));
    model.meshes.back().texture = 0;
    model.meshes.back().colour = {0.9f, 0.2f, 0.1f, 1.0f};
    TModelMesh coloured = MeshOf(BumpySphere(100000, false));
    PaintHalves(coloured);
    for (std::size_t i = 0; i < coloured.positions.size(); i += 3) {
        coloured.positions[i] += 3.0f;  // beside the first
    }
    model.meshes.push_back(std::move(coloured));
    model.textures.push_back({1, 1, {255, 255, 255, 255}});
    const TModelView full = ViewOf(model);
    const TModelBounds box = full.Bounds();

    const std::vector<std::size_t> counts = LevelTriangleCounts(full.TriangleCount());
    const std::vector<TModel> levels = MakeModelLevels(full);
    ASSERT_GE(levels.size(), 2u);
    ASSERT_EQ(levels.size(), counts.size());
    std::size_t finer = full.TriangleCount();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        const TModel& level = levels[i];
        EXPECT_LE(level.TriangleCount(), counts[i]);
        EXPECT_GT(level.TriangleCount(), counts[i] / 2);
        EXPECT_LT(level.TriangleCount(), finer);
        finer = level.TriangleCount();
        const TModelBounds kept = level.Bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(kept.min[axis], box.min[axis], 0.02 * Diagonal(box));
            EXPECT_NEAR(kept.max[axis], box.max[axis], 0.02 * Diagonal(box));
        }
        ASSERT_EQ(level.meshes.size(), 2u);
        const TModelMesh& textured = level.meshes[0];
        EXPECT_EQ(textured.texture, 0);
        EXPECT_EQ(textured.colour, model.meshes[0].colour);
        EXPECT_EQ(textured.texCoords.size(), textured.VertexCount() * 2);
        EXPECT_EQ(textured.normals.size(), textured.VertexCount() * 3);
        const TModelMesh& halves = level.meshes[1];
        ASSERT_EQ(halves.colours.size(), halves.VertexCount() * 4);
        for (std::size_t v = 0; v < halves.VertexCount(); ++v) {
            const bool red = halves.positions[v * 3] > 3.0f;
            if (std::abs(halves.positions[v * 3] - 3.0f) > 0.05f) {
                ASSERT_EQ(halves.colours[v * 4], red ? 255 : 0) << v;
            }
        }
        for (const TModelMesh& mesh : level.meshes) {
            for (const std::uint32_t index : mesh.indices) {
                ASSERT_LT(index, mesh.VertexCount());
            }
        }
    }

    TModel small;
    small.meshes.push_back(MeshOf(BumpySphere(20000, false)));
    EXPECT_TRUE(MakeModelLevels(ViewOf(small)).empty());
}

// Asked for fewer triangles than some meshes can share, a level leaves those out rather than go
// over its count.
TEST(ModelLevelsMade, NeverMoreTrianglesThanAsked) {
    TModel model;
    model.meshes.push_back(MeshOf(BumpySphere(80000, false)));
    model.meshes.push_back(MeshOf(BumpySphere(50, false)));
    for (const std::size_t asked : {std::size_t(40000), std::size_t(5000), std::size_t(100)}) {
        SCOPED_TRACE(asked);
        for (const bool fast : {false, true}) {
            const TModel level = SimplifiedModel(ViewOf(model), asked, fast);
            EXPECT_LE(level.TriangleCount(), asked);
            EXPECT_GT(level.TriangleCount(), asked / 3);
        }
    }
}

// A mesh whose triangles come at random is put in an order that reuses the vertex cache, with
// the same triangles; a mesh in a good order keeps its order, so its frames stay the same.
TEST(ModelLevelsMade, OnlyABadlyOrderedMeshIsOrderedAnew) {
    TModel model;
    model.meshes.push_back(MeshOf(BumpySphere(40000, false)));
    model.meshes.push_back(model.meshes.back());
    std::vector<std::uint32_t>& shuffled = model.meshes[1].indices;
    std::mt19937 random(1);
    for (std::size_t t = shuffled.size() / 3; t-- > 1;) {
        const std::size_t other = std::uniform_int_distribution<std::size_t>(0, t)(random);
        std::swap_ranges(&shuffled[t * 3], &shuffled[t * 3 + 3], &shuffled[other * 3]);
    }
    const TModel before = model;
    OrderBadlyOrderedMeshes(model);
    EXPECT_EQ(model.meshes[0].indices, before.meshes[0].indices);
    const auto cornersOf = [](const std::vector<std::uint32_t>& indices) {
        std::vector<std::array<std::uint32_t, 3>> triangles;
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            std::array<std::uint32_t, 3> t{indices[i], indices[i + 1], indices[i + 2]};
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            triangles.push_back(t);
        }
        std::sort(triangles.begin(), triangles.end());
        return triangles;
    };
    EXPECT_NE(model.meshes[1].indices, before.meshes[1].indices);
    EXPECT_EQ(cornersOf(model.meshes[1].indices), cornersOf(before.meshes[1].indices));
    const auto reuse = [](const TModelMesh& mesh) {
        return meshopt_analyzeVertexCache(mesh.indices.data(), mesh.indices.size(),
                                          mesh.VertexCount(), 16, 0, 0)
            .acmr;
    };
    EXPECT_GT(reuse(before.meshes[1]), 2.0f);
    EXPECT_LT(reuse(model.meshes[1]), 1.0f);
}

namespace {

class ModelLevels : public ModelWindowTest {
  protected:
    // Opens the file and waits until every level is in both views.
    void OpenWithLevels(const QString& path) {
        ASSERT_TRUE(Open(path));
        const std::size_t expected =
            LevelTriangleCounts(form->ModelRenderer(0)->FullTriangles()).size();
        ASSERT_GT(expected, 0u);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return form->ModelRenderer(0)->LevelTriangles().size() == expected &&
                       form->ModelRenderer(1)->LevelTriangles().size() == expected;
            },
            60000));
    }
    // A key that turns both cameras, and the frame it asks for.
    void Turn() {
        QTest::keyClick(form.get(), Qt::Key_Left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    }
    std::size_t Drawn(int view) const { return form->ModelRenderer(view)->DrawnTriangles(); }
    std::size_t Full() const { return form->ModelRenderer(0)->FullTriangles(); }
    bool AtRest() const { return Drawn(0) == Full() && Drawn(1) == Full(); }
};

}  // namespace

// While the camera turns, both views draw a level within a tiny budget, textured as the model
// is; once it rests, the full mesh, and that frame is the very frame drawn without levels.
TEST_F(ModelLevels, MovingDrawsALevelAndRestTheFullMeshAsWithoutLevels) {
    QImage checks(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            checks.setPixel(x, y, (x / 8 + y / 8) % 2 != 0 ? qRgb(230, 20, 20) : qRgb(20, 20, 230));
        }
    }
    OpenWithLevels(Write("checks.glb", ModelFiles::Glb(BumpySphere(200000, true), checks)));
    form->SetModelFrameBudget(0.001);
    // The moving frames are looked at before the camera counts as resting, however slow the run.
    form->SetModelRestDelay(60000);
    const auto red = [](TRgb p) { return p.r > std::max(p.g, p.b) + 40; };
    const auto blue = [](TRgb p) { return p.b > std::max(p.r, p.g) + 40; };
    for (int turn = 0; turn < 3; ++turn) {
        Turn();
        for (int view = 0; view < 2; ++view) {
            SCOPED_TRACE(view);
            const std::vector<std::size_t> levels = form->ModelRenderer(view)->LevelTriangles();
            EXPECT_EQ(Drawn(view), levels.back());
            const FrontBuffer moving = view == 0 ? FrontBuffer(form->DCLeft, form->RCLeft)
                                                 : FrontBuffer(form->DCRight, form->RCRight);
            EXPECT_GT(moving.Count(red), 2000);
            EXPECT_GT(moving.Count(blue), 2000);
        }
    }
    form->SetModelRestDelay(150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AtRest(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    const FrontBuffer restLeft(form->DCLeft, form->RCLeft);
    const FrontBuffer restRight(form->DCRight, form->RCRight);
    form->UseModelLevels(false);
    form->FormPaint();
    EXPECT_EQ(DifferentPixels(restLeft, FrontBuffer(form->DCLeft, form->RCLeft)), 0);
    EXPECT_EQ(DifferentPixels(restRight, FrontBuffer(form->DCRight, form->RCRight)), 0);
    // The levels differ from the full mesh where it shows at all.
    form->UseModelLevels(true);
    form->SetModelRestDelay(60000);
    Turn();
    EXPECT_GT(DifferentPixels(restLeft, FrontBuffer(form->DCLeft, form->RCLeft)), 0);

    // A double click right after a moving frame picks its point on the level shown, at once, and
    // the full mesh follows at rest.
    ASSERT_TRUE(form->ModelRenderer(0)->DrewLevel());
    const TVector3 before = form->CameraLeft->PointOfRotation;
    QWindow* surface = ViewWindow(form->DCLeft);
    QTest::mouseDClick(surface, Qt::LeftButton, {},
                       surface->geometry().center() - surface->geometry().topLeft());
    EXPECT_FALSE(form->CameraLeft->PointOfRotation.x == before.x &&
                 form->CameraLeft->PointOfRotation.y == before.y &&
                 form->CameraLeft->PointOfRotation.z == before.z);
    EXPECT_NE(Drawn(0), Full()) << "no full frame waited for";
    form->SetModelRestDelay(150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AtRest(); }, 5000));
    EXPECT_EQ(Drawn(0), Full());
}

// A model too small for levels, and a large one whose frame fits the budget, are drawn whole
// while the camera moves.
TEST_F(ModelLevels, SmallModelsAndFramesWithinTheBudgetAreDrawnWhole) {
    ASSERT_TRUE(Open(Write("small.stl", ModelFiles::StlBinary(BumpySphere(20000, false)))));
    form->SetModelFrameBudget(0.001);
    EXPECT_TRUE(form->ModelRenderer(0)->LevelTriangles().empty());
    Turn();
    EXPECT_TRUE(AtRest());

    OpenWithLevels(Write("large.stl", ModelFiles::StlBinary(BumpySphere(200000, false))));
    form->SetModelFrameBudget(1e6);
    for (int turn = 0; turn < 3; ++turn) {
        Turn();
        EXPECT_TRUE(AtRest());
    }
}
