// Input asks for a render instead of drawing at once: a burst of events ends in one render that
// shows what one render per event would have shown last; a window off the screen draws nothing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/MatrixExpectations.h"
#include "tests/TestSupport.h"

namespace {

const QPoint kPress(100, 100);

// A right-button path around a square: turns about two axes that do not commute, so the end
// placement depends on every move and on their order.
std::vector<QPoint> SquarePath(int rounds) {
    std::vector<QPoint> path;
    for (int i = 0; i < rounds; ++i) {
        for (const QPoint corner :
             {QPoint(140, 100), QPoint(140, 130), QPoint(100, 130), QPoint(100, 100)}) {
            path.push_back(corner);
        }
    }
    return path;
}

class RenderRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        ASSERT_TRUE(ShowWithBothViews(*form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
        surface = ViewWindow(form->DCLeft);
    }

    // As the window system leaves a quick mouse's moves: all waiting at once.
    void PostMoves(const std::vector<QPoint>& path) {
        for (const QPoint at : path) {
            QCoreApplication::postEvent(
                surface, new QMouseEvent(QEvent::MouseMove, at, surface->mapToGlobal(at),
                                         Qt::NoButton, Qt::RightButton, Qt::NoModifier));
        }
    }

    // The right button goes down; the pointer's arrival, which ends any drag, comes first.
    void Press() {
        QTest::mousePress(surface, Qt::RightButton, {}, kPress);
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitForTheRender());
        ASSERT_TRUE(form->CameraLeft->RotateDrag);
    }

    // The waiting input first, then the render it asked for.
    bool WaitForTheRender() {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([&] { return !form->RenderPending(); });
    }

    std::unique_ptr<TForm1> form;
    QWindow* surface = nullptr;
};

TEST_F(RenderRequest, ABurstOfMovesReachesBothCamerasInOrderAndEndsInOneRender) {
    const TMatrix4 leftStart = form->CameraLeft->ViewMatrix->Matrix;
    const TMatrix4 rightStart = form->CameraRight->ViewMatrix->Matrix;
    Press();
    const std::uint64_t framesBefore = form->FramesShown();
    const std::vector<QPoint> path = SquarePath(5);
    PostMoves(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FramesShown() > framesBefore; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesShown(), framesBefore + 1);
    EXPECT_FALSE(form->RenderPending());

    // The same moves handed to cameras one by one, from the same start.
    MakeCurrent(form->DCLeft, form->RCLeft);
    for (const auto& [start, speed, actual] :
         {std::tuple{leftStart, 1.0, form->CameraLeft},
          std::tuple{rightStart, RightSpeedFactor, form->CameraRight}}) {
        TCamera expected;
        expected.Valid = true;
        expected.SpeedFactor = speed;
        expected.ViewMatrix->SetMatrix(start);
        expected.HandleMouseDown(TMouseButton::mbRight, kPress.x(), kPress.y());
        for (const QPoint at : path) {
            expected.HandleMouseMove(at.x(), at.y());
        }
        ASSERT_NE(expected.ViewMatrix->Matrix, start);
        EXPECT_MATRIX_NEAR(expected.ViewMatrix->Matrix, actual->ViewMatrix->Matrix);
    }
}

// With the light placed after the camera ("nach"), a frame is lit by where the frame before it
// left the light; the burst's one render must be lit as the render of the second-to-last move
// would have left it.
TEST_F(RenderRequest, TheBurstsRenderShowsTheLastFrameOfOneRenderPerMove) {
    form->RGLightBeforeRotation->SetItemIndex(1);
    form->FormPaint();
    const TMatrix4 leftStart = form->CameraLeft->ViewMatrix->Matrix;
    const TMatrix4 rightStart = form->CameraRight->ViewMatrix->Matrix;
    Press();
    const std::vector<QPoint> path{{160, 100}, {220, 100}, {280, 130}};
    PostMoves(path);
    ASSERT_TRUE(WaitForTheRender());
    const TMatrix4 burstMatrix = form->CameraLeft->ViewMatrix->Matrix;
    const FrontBuffer burstLeft(form->DCLeft, form->RCLeft);
    const FrontBuffer burstRight(form->DCRight, form->RCRight);
    QTest::mouseRelease(surface, Qt::RightButton, {}, path.back());
    ASSERT_TRUE(WaitForTheRender());

    // One render per move, from the same start.
    form->CameraLeft->ViewMatrix->SetMatrix(leftStart);
    form->CameraRight->ViewMatrix->SetMatrix(rightStart);
    form->FormPaint();
    for (TCamera* camera : {form->CameraLeft, form->CameraRight}) {
        camera->HandleMouseDown(TMouseButton::mbRight, kPress.x(), kPress.y());
    }
    for (const QPoint at : path) {
        for (TCamera* camera : {form->CameraLeft, form->CameraRight}) {
            camera->HandleMouseMove(at.x(), at.y());
        }
        form->FormPaint();
    }
    EXPECT_MATRIX_NEAR(burstMatrix, form->CameraLeft->ViewMatrix->Matrix);
    EXPECT_EQ(DifferentPixels(burstLeft, FrontBuffer(form->DCLeft, form->RCLeft)), 0);
    EXPECT_EQ(DifferentPixels(burstRight, FrontBuffer(form->DCRight, form->RCRight)), 0);
}

// Keys, the wheel and the reset ask for a render too; the timer and a direct paint draw at once.
TEST_F(RenderRequest, InputAsksTheTimerDraws) {
    const std::uint64_t before = form->FramesShown();
    QTest::keyClick(form.get(), Qt::Key_Left);
    QTest::keyClick(form.get(), Qt::Key_R);
    EXPECT_EQ(form->FramesShown(), before);
    EXPECT_TRUE(form->RenderPending());
    ASSERT_TRUE(WaitForTheRender());
    EXPECT_EQ(form->FramesShown(), before + 1);

    form->Timer1Timer();
    EXPECT_EQ(form->FramesShown(), before + 2);
    EXPECT_FALSE(form->RenderPending());
}

// Off the screen (minimised: the window system unmaps it), the views draw nothing while the
// timer keeps turning the cameras; shown again, they show the latest placement at once.
TEST_F(RenderRequest, AWindowOffTheScreenDrawsNothingAndShowsAtOnceWhenBack) {
    form->hide();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !IsExposed(form->DCLeft) && !IsExposed(form->DCRight); }));
    // Every render sets the clear colour anew: a colour of our own shows that none ran.
    for (const auto& [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        MakeCurrent(dc, rc);
        glClearColor(0.25f, 0.5f, 0.75f, 1);
    }
    const std::uint64_t before = form->FramesShown();
    const TMatrix4 start = form->CameraLeft->ViewMatrix->Matrix;
    for (int tick = 0; tick < 3; ++tick) {
        form->Timer1Timer();
    }
    QTest::keyClick(form.get(), Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesShown(), before);
    EXPECT_NE(form->CameraLeft->ViewMatrix->Matrix, start);
    for (const auto& [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        MakeCurrent(dc, rc);
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[2], 0.75f);
    }

    form->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FramesShown() > before && !form->RenderPending(); }, 2000));
    // The picture is that of the turned camera: a paint now changes nothing.
    const FrontBuffer shown(form->DCLeft, form->RCLeft);
    form->FormPaint();
    EXPECT_EQ(DifferentPixels(shown, FrontBuffer(form->DCLeft, form->RCLeft)), 0);
}

}  // namespace

namespace {

// Covered all over by another window, the views draw nothing while the timer keeps turning the
// cameras; uncovered, they show the latest placement at once.
TEST_F(RenderRequest, AWindowCoveredAllOverDrawsNothingAndShowsAtOnceWhenUncovered) {
    QWidget cover;
    cover.setWindowFlag(Qt::FramelessWindowHint);
    cover.setGeometry(form->frameGeometry().adjusted(-10, -10, 10, 10));
    cover.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return IsOffScreen(form->DCLeft) && IsOffScreen(form->DCRight); }));
    EXPECT_TRUE(IsExposed(form->DCLeft)) << "the window system still calls it exposed";
    // A late expose may still ask for a render: covered, it stays pending and draws nothing.
    for (const auto& [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        MakeCurrent(dc, rc);
        glClearColor(0.25f, 0.5f, 0.75f, 1);
    }
    const std::uint64_t before = form->FramesShown();
    const TMatrix4 start = form->CameraLeft->ViewMatrix->Matrix;
    for (int tick = 0; tick < 3; ++tick) {
        form->Timer1Timer();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(form->FramesShown(), before);
    EXPECT_NE(form->CameraLeft->ViewMatrix->Matrix, start);
    for (const auto& [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        MakeCurrent(dc, rc);
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[2], 0.75f) << "no render set its own clear colour";
    }

    cover.hide();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FramesShown() > before && !form->RenderPending(); }, 5000));
    const FrontBuffer shown(form->DCLeft, form->RCLeft);
    form->FormPaint();
    EXPECT_EQ(DifferentPixels(shown, FrontBuffer(form->DCLeft, form->RCLeft)), 0);
}

}  // namespace
