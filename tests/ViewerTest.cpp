// What a viewer of the user's models offers: the wheel zooms toward the pointer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelLoader.h"
#include "platform/InputCodes.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/ModelFiles.h"
#include "tests/TestSupport.h"

namespace {

bool Orange(TRgb p) {
    return p.r > 2 * p.b + 40 && p.g > p.b + 20;
}

class Viewer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previousSink =
            SetMessageBoxSink([this](const QString&, const QString& text) { boxes << text; });
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        form->ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                         {TModelLoader::ImportOption()});
        ASSERT_TRUE(ShowWithBothViews(*form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    }
    void TearDown() override {
        form.reset();
        SetMessageBoxSink(previousSink);
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // An orange box filling the wire cube.
    QString WriteBox(const QString& name = "box.obj") {
        Write("box.mtl", ModelFiles::Mtl(QColor(255, 128, 0)));
        return Write(name, ModelFiles::ObjBox(1, "box.mtl"));
    }

    // Waits until an open (or a reload) ended; true when the model shows.
    bool WaitForOpen(const std::function<void()>& start) {
        QSignalSpy opened(form.get(), &TForm1::ModelOpened);
        QSignalSpy failed(form.get(), &TForm1::ModelFailed);
        start();
        if (!QTest::qWaitFor([&] { return opened.size() + failed.size() > 0; }, 30000)) {
            ADD_FAILURE() << "the open never ended";
            return false;
        }
        return opened.size() == 1;
    }
    bool Open(const QString& path) {
        return WaitForOpen([&] { form->OpenModel(path); });
    }

    void Wheel(TDeviceContext dc, QPoint at, int delta, Qt::KeyboardModifiers modifiers = {}) {
        QWindow* surface = ViewWindow(dc);
        QWheelEvent event(at, surface->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &event);
    }

    // Where the view draws a scene point, in panel coordinates.
    QPointF Projected(bool left, const TVector3& point) {
        EXPECT_TRUE(left ? MakeCurrent(form->DCLeft, form->RCLeft)
                         : MakeCurrent(form->DCRight, form->RCRight));
        const TCamera* camera = left ? form->CameraLeft : form->CameraRight;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        camera->ApplyView();
        GLdouble modelview[16] = {};
        GLdouble projection[16] = {};
        GLint viewport[4] = {};
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble x = 0, y = 0, z = 0;
        gluProject(point.x, point.y, point.z, modelview, projection, viewport, &x, &y, &z);
        const double ratio = (left ? form->Panel1 : form->Panel2)->devicePixelRatioF();
        return {x / ratio, (viewport[3] - y) / ratio};
    }

    // The longest run of model pixels along the row through the middle of a view.
    int ModelWidth(TDeviceContext dc, TRenderingContext rc) {
        form->FormPaint();
        const FrontBuffer view(dc, rc);
        int longest = 0;
        int run = 0;
        for (int x = 0; x < view.Width(); ++x) {
            run = Orange(view.At(x, view.Height() / 2)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

    QTemporaryDir folder;
    std::unique_ptr<TForm1> form;
    TMessageBoxSink previousSink;
    QStringList boxes;
};

}  // namespace

TEST_F(Viewer, TheTitleNamesTheProgramAndTheFile) {
    EXPECT_EQ(form->windowTitle(), "twincam");
    ASSERT_TRUE(Open(WriteBox("part.obj")));
    EXPECT_EQ(form->windowTitle(), "part.obj - twincam");
}

// The point under the pointer stays under it, a notch at a time and with Ctrl, in the view
// under the pointer; the eye closes in by its share and never reaches the surface.
TEST_F(Viewer, TheWheelZoomsTowardThePointUnderThePointer) {
    ASSERT_TRUE(Open(WriteBox()));
    form->FrameScene();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left view" : "right view");
        TPanel* panel = left ? form->Panel1 : form->Panel2;
        const TDeviceContext dc = left ? form->DCLeft : form->DCRight;
        TCamera* camera = left ? form->CameraLeft : form->CameraRight;
        const QPoint at(panel->width() / 2 + panel->width() / 10, panel->height() / 2 - 20);
        const std::optional<TVector3> point = form->ScenePointAt(panel, at.x(), at.y());
        ASSERT_TRUE(point.has_value());
        const TVector3 pivot = camera->PointOfRotation;
        double distance = VectorLength(SubtractVectors(*point, camera->EyePosition()));
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(),
              Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            Wheel(dc, at, 120, modifiers);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
            const QPointF shown = Projected(left, *point);
            EXPECT_NEAR(shown.x(), at.x() + 0.5, 1.0);
            EXPECT_NEAR(shown.y(), at.y() + 0.5, 1.0);
            const double now = VectorLength(SubtractVectors(*point, camera->EyePosition()));
            const double share = (modifiers ? kWheelZoomFastShare : kWheelZoomShare) *
                                 (left ? 1.0 : RightSpeedFactor);
            // The point is read anew from the depth buffer each notch.
            EXPECT_NEAR(now, distance * (1 - share), 1e-4 * distance);
            distance = now;
        }
        EXPECT_EQ(camera->PointOfRotation.x, pivot.x);
        EXPECT_EQ(camera->PointOfRotation.z, pivot.z);
        // Forty fast notches more: the surface stays ahead and under the pointer.
        for (int i = 0; i < 40; ++i) {
            Wheel(dc, at, 120, Qt::ControlModifier);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
        const TVector3 eye = camera->EyePosition();
        const TVector3 ahead = SubtractVectors(*point, eye);
        EXPECT_GT(VectorLength(ahead), 0.1);
        const TVector3 z = camera->GetCameraZAxis();  // points back, toward the viewer
        EXPECT_LT(ahead.x * z.x + ahead.y * z.y + ahead.z * z.z, 0.0);
        const std::optional<TVector3> still = form->ScenePointAt(panel, at.x(), at.y());
        ASSERT_TRUE(still.has_value()) << "the surface was passed";
        EXPECT_LT(VectorLength(SubtractVectors(*still, *point)), 0.05);
        form->FrameScene();
    }
}

// Ten notches at the framed model make it at least half as large again in the slower view: on
// screen (the box's diagonal, projected) and in its pixels, as far as the view holds them.
TEST_F(Viewer, TenNotchesEnlargeAFramedModel) {
    ASSERT_TRUE(Open(WriteBox()));
    form->FrameScene();
    const auto diagonal = [&] {
        const QPointF a = Projected(false, MakeVector(-10, -10, -10));
        const QPointF b = Projected(false, MakeVector(10, 10, -10));
        return std::hypot(a.x() - b.x(), a.y() - b.y());
    };
    const double before = diagonal();
    const int pixelsBefore = ModelWidth(form->DCRight, form->RCRight);
    ASSERT_GT(pixelsBefore, 10);
    const QPoint middle(form->Panel2->width() / 2, form->Panel2->height() / 2);
    for (int i = 0; i < 10; ++i) {
        Wheel(form->DCRight, middle, 120);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_GE(diagonal(), 1.5 * before);
    EXPECT_GE(ModelWidth(form->DCRight, form->RCRight),
              std::min(1.5 * pixelsBefore, form->Panel2->width() - 4.0));
    // Out again by as many notches: where it was.
    for (int i = 0; i < 10; ++i) {
        Wheel(form->DCRight, middle, -120);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_NEAR(diagonal(), before, 1e-3 * before);
}

// With the right button held the wheel rolls, as without a model.
TEST_F(Viewer, TheRightButtonAndTheWheelStillRoll) {
    ASSERT_TRUE(Open(WriteBox()));
    const TVector3 eye = form->CameraLeft->EyePosition();
    const TVector3 zBefore = form->CameraLeft->GetCameraZAxis();
    const TMatrix4 before = form->CameraLeft->ViewMatrix->Matrix;
    QWindow* surface = ViewWindow(form->DCLeft);
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(100, 100));
    Wheel(form->DCLeft, QPoint(100, 100), 120);
    QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(100, 100));
    const TVector3 after = form->CameraLeft->EyePosition();
    EXPECT_NEAR(VectorLength(SubtractVectors(after, eye)), 0.0, 1e-9);
    const TVector3 z = form->CameraLeft->GetCameraZAxis();
    EXPECT_NEAR(z.x, zBefore.x, 1e-9);
    EXPECT_NEAR(z.y, zBefore.y, 1e-9);
    EXPECT_NEAR(z.z, zBefore.z, 1e-9);
    EXPECT_NE(form->CameraLeft->ViewMatrix->Matrix, before);
}
