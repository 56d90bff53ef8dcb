// A large model's frame at rest is drawn in parts between turns of the event loop: the window
// answers meanwhile, only complete frames show, and the parts make the frame drawn in one piece.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelBuffers.h"
#include "model/ModelLevels.h"
#include "model/ModelRenderer.h"
#include "platform/Panel.h"
#include "tests/ModelFiles.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

using ModelFiles::BumpySphere;

namespace {

class PartialFrames : public ModelWindowTest {
  protected:
    void SetUp() override {
        ModelWindowTest::SetUp();
        ASSERT_TRUE(Open(Write("sphere.stl", ModelFiles::StlBinary(BumpySphere(200000, false)))));
        const std::size_t levels = LevelTriangleCounts(Full()).size();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return form->ModelRenderer(0)->LevelTriangles().size() == levels &&
                       form->ModelRenderer(1)->LevelTriangles().size() == levels;
            },
            60000));
        // Moving frames always draw a level, and a frame at rest takes many parts.
        form->SetModelFrameBudget(0.001);
        form->SetPartialFrameTime(0);
        form->SetModelRestDelay(60000);
    }
    // A key that turns both cameras, and its moving frame.
    void Turn() {
        QTest::keyClick(form.get(), Qt::Key_Left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
        ASSERT_TRUE(form->ModelRenderer(0)->DrewLevel());
    }
    // Lets the cameras rest; `eachTurn` runs at every turn of the event loop until the frames at
    // rest are complete. The turns counted while a frame was being drawn.
    int Rest(const std::function<void()>& eachTurn = [] {}) {
        int turns = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (form->PartialFramePending()) {
                ++turns;
                eachTurn();
            }
        });
        watch.start();
        form->SetModelRestDelay(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return AtRest() && !form->PartialFramePending(); }));
        form->SetModelRestDelay(60000);
        return turns;
    }
    std::size_t Drawn(int view) const { return form->ModelRenderer(view)->DrawnTriangles(); }
    std::size_t Full() const { return form->ModelRenderer(0)->FullTriangles(); }
    bool AtRest() const { return Drawn(0) == Full() && Drawn(1) == Full(); }
    FrontBuffer Shown(int view) const {
        return view == 0 ? FrontBuffer(form->DCLeft, form->RCLeft)
                         : FrontBuffer(form->DCRight, form->RCRight);
    }
};

}  // namespace

// In each way of showing the model, the frame drawn in parts is, pixel for pixel, the frame
// drawn in one piece without levels.
TEST_F(PartialFrames, MakeTheFrameDrawnInOnePiece) {
    for (int display = 0; display < 3; ++display) {
        SCOPED_TRACE(display);
        if (display > 0) {
            form->CycleModelDisplay();
        }
        Turn();
        EXPECT_GT(Rest(), 4);
        const FrontBuffer parts[] = {Shown(0), Shown(1)};
        form->UseModelLevels(false);
        form->FormPaint();
        form->UseModelLevels(true);
        for (int view = 0; view < 2; ++view) {
            EXPECT_EQ(DifferentPixels(parts[view], Shown(view)), 0) << "view " << view;
        }
    }
}

// Cut open by Q's plane, facing the camera, the frame drawn in parts is cut as the frame in one
// piece: each part sets the plane again, whatever ran in the context between the parts.
TEST_F(PartialFrames, CutOpenTheyMakeTheFrameDrawnInOnePiece) {
    while (form->SectionMode() != TSectionMode::FacingCamera) {
        form->CycleSectionPlane();
    }
    Turn();
    EXPECT_GT(Rest(), 4);
    const FrontBuffer parts[] = {Shown(0), Shown(1)};
    form->UseModelLevels(false);
    form->FormPaint();
    for (int view = 0; view < 2; ++view) {
        EXPECT_EQ(DifferentPixels(parts[view], Shown(view)), 0) << "view " << view;
    }
    // And cut they were.
    form->CycleSectionPlane();
    form->FormPaint();
    form->UseModelLevels(true);
    for (int view = 0; view < 2; ++view) {
        EXPECT_GT(DifferentPixels(parts[view], Shown(view)), 1000) << "view " << view;
    }
}

// While a frame at rest is being drawn, each view shows the frame before it or the complete
// new one, never a part.
TEST_F(PartialFrames, OnlyCompleteFramesShow) {
    Turn();
    const FrontBuffer before[] = {Shown(0), Shown(1)};
    std::vector<FrontBuffer> seen[2];
    Rest([&] {
        for (int view = 0; view < 2; ++view) {
            seen[view].push_back(Shown(view));
        }
    });
    ASSERT_FALSE(seen[0].empty());
    for (int view = 0; view < 2; ++view) {
        SCOPED_TRACE(view);
        const FrontBuffer after = Shown(view);
        ASSERT_GT(DifferentPixels(before[view], after), 0);
        for (const FrontBuffer& shown : seen[view]) {
            EXPECT_TRUE(DifferentPixels(shown, before[view]) == 0 ||
                        DifferentPixels(shown, after) == 0);
        }
    }
}

// A key pressed while the frame at rest is unfinished is handled at once; the unfinished frame is
// dropped and the next frame is a moving one.
TEST_F(PartialFrames, InputDropsAnUnfinishedFrameForAMovingOne) {
    Turn();
    const TMatrix4 before = form->CameraLeft->ViewMatrix->Matrix;
    bool pressed = false;
    bool unfinishedWhenHandled = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!pressed && form->PartialFramePending()) {
            pressed = true;
            QTest::keyClick(form.get(), Qt::Key_Left, Qt::ShiftModifier);
            unfinishedWhenHandled = form->PartialFramePending() && !AtRest();
        }
    });
    watch.start();
    form->SetModelRestDelay(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }));
    form->SetModelRestDelay(60000);
    EXPECT_TRUE(unfinishedWhenHandled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_FALSE(form->PartialFramePending());
    EXPECT_TRUE(form->ModelRenderer(0)->DrewLevel());
    EXPECT_TRUE(form->ModelRenderer(1)->DrewLevel());
    EXPECT_NE(form->CameraLeft->ViewMatrix->Matrix, before);
}

// The wheel and a pick read the depth of the frame on screen, not of the one half drawn: the
// frame before it until the new one shows.
TEST_F(PartialFrames, DepthIsReadFromTheCompleteFrame) {
    Turn();
    const QPoint centre(form->Panel1->width() / 2, form->Panel1->height() / 2);
    const auto pointShown = [&] {
        return form->ScenePointAt(form->Panel1, centre.x(), centre.y());
    };
    const std::optional<TVector3> before = pointShown();
    ASSERT_TRUE(before.has_value());
    std::vector<std::optional<TVector3>> during;
    Rest([&] { during.push_back(pointShown()); });
    const std::optional<TVector3> after = pointShown();
    ASSERT_TRUE(after.has_value());
    ASSERT_FALSE(during.empty());
    const auto same = [](const TVector3& a, const TVector3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    EXPECT_FALSE(same(*before, *after)) << "the level and the full mesh differ in depth";
    int beforeSeen = 0;
    for (const std::optional<TVector3>& point : during) {
        ASSERT_TRUE(point.has_value());
        EXPECT_TRUE(same(*point, *before) || same(*point, *after));
        beforeSeen += same(*point, *before) ? 1 : 0;
    }
    EXPECT_GT(beforeSeen, 0);
}

// Both views draw one copy of the model's arrays, straight from memory: neither context holds a
// buffer of it.
TEST_F(PartialFrames, BothViewsDrawOneCopyOfTheModel) {
    const TModelArrays* left = form->ModelRenderer(0)->FullArrays();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left, form->ModelRenderer(1)->FullArrays());
    for (const auto& [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        MakeCurrent(dc, rc);
        for (GLuint name = 1; name < 64; ++name) {
            EXPECT_FALSE(glIsBuffer(name)) << name;
        }
    }
}

namespace {

// A binary PLY of points on a sphere, coloured by height, in the order of their rows: what a
// scanner writes.
QByteArray SpherePointsPly(int rows, int perRow) {
    QByteArray bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                       QByteArray::number(rows * perRow) +
                       "\nproperty float x\nproperty float y\nproperty float z\n"
                       "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                       "end_header\n";
    for (int row = 0; row < rows; ++row) {
        const double v = M_PI * (row + 0.5) / rows;
        for (int i = 0; i < perRow; ++i) {
            const double u = 2 * M_PI * i / perRow;
            const float xyz[3] = {float(std::sin(v) * std::cos(u)), float(std::cos(v)),
                                  float(std::sin(v) * std::sin(u))};
            bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
            const char rgb[3] = {char(255 * row / rows), char(40), char(255 - 255 * row / rows)};
            bytes.append(rgb, 3);
        }
    }
    return bytes;
}

}  // namespace

// A cloud's moving frames draw the first part of its points, an even sample of the whole cloud
// (rows of a scan do not show as bands); at rest, all of them, in parts, as in one piece.
TEST_F(ModelWindowTest, ACloudMovesWithAnEvenSampleAndRestsWhole) {
    ASSERT_TRUE(Open(Write("scan.ply", SpherePointsPly(400, 750))));
    const TModelRenderer* left = form->ModelRenderer(0);
    ASSERT_EQ(left->FullTriangles(), 300000u);
    ASSERT_FALSE(left->LevelTriangles().empty());
    form->SetModelFrameBudget(0.001);
    form->SetPartialFrameTime(0);
    form->SetModelRestDelay(60000);
    QTest::keyClick(form.get(), Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    ASSERT_TRUE(left->DrewLevel());
    EXPECT_EQ(left->DrawnTriangles(), left->LevelTriangles().back());
    // The sample covers the sphere from pole to pole: both colours of its ends show.
    const FrontBuffer moving(form->DCLeft, form->RCLeft);
    EXPECT_GT(moving.Count([](TRgb p) { return p.r > 150 && p.b < 100; }), 20);
    EXPECT_GT(moving.Count([](TRgb p) { return p.b > 150 && p.r < 100; }), 20);

    form->SetModelRestDelay(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return left->DrawnTriangles() == 300000u && !form->PartialFramePending(); }));
    form->SetModelRestDelay(60000);
    const FrontBuffer rest(form->DCLeft, form->RCLeft);
    form->UseModelLevels(false);
    form->FormPaint();
    EXPECT_EQ(DifferentPixels(rest, FrontBuffer(form->DCLeft, form->RCLeft)), 0);
}
