// Picking the point of rotation with a double click, framing with F, placing the cameras from
// the command line and saving both views with S, on a real window.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"
#include "scene/MyFont.h"
#include "scene/MySkyBox.h"
#include "tests/MatrixExpectations.h"
#include "tests/TestSupport.h"

namespace {

using namespace expect;

constexpr double H = CubeHalfSize;

// The matrix a frame draws with, M * T(-P), worked out by hand.
TMatrix4 DrawingMatrix(const TCamera& camera) {
    const TVector3& p = camera.PointOfRotation;
    return Product(camera.ViewMatrix->Matrix, Translation(-p.x, -p.y, -p.z));
}

// Where a view shows a scene point: x to the right, y down from the panel's top, depth 0 to 1.
struct TShown {
    double x, y, depth;
};

class ViewTools : public ::testing::Test {
  protected:
    void SetUp() override {
        // With the sky box, which must give nothing to pick.
        form = std::make_unique<TForm1>(QStringList{TWINCAM_ASSETS_DIR});
        ASSERT_TRUE(form->SkyBoxLeft->Ready);
        form->Timer1->stop();
        ASSERT_TRUE(ShowWithBothViews(*form));
        ASSERT_TRUE(Settled());
        ASSERT_EQ(form->Panel1->devicePixelRatioF(), 1.0);
    }

    bool Settled() {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([&] { return !form->RenderPending(); });
    }

    TShown Shown(bool left, const TVector3& p) {
        const TCamera& camera = left ? *form->CameraLeft : *form->CameraRight;
        MakeCurrent(left ? form->DCLeft : form->DCRight, left ? form->RCLeft : form->RCRight);
        TMatrix4 projection{};
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const TMatrix4 modelview = DrawingMatrix(camera);
        double x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, modelview.data(), projection.data(), viewport, &x, &y, &z);
        return {x, viewport[3] - y, z};
    }

    // The scene point a window position of a view stands for, at this depth.
    TVector3 Unprojected(bool left, double x, double y, double depth) {
        const TCamera& camera = left ? *form->CameraLeft : *form->CameraRight;
        MakeCurrent(left ? form->DCLeft : form->DCRight, left ? form->RCLeft : form->RCRight);
        TMatrix4 projection{};
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const TMatrix4 modelview = DrawingMatrix(camera);
        TVector3 p{};
        gluUnProject(x, viewport[3] - y, depth, modelview.data(), projection.data(), viewport, &p.x,
                     &p.y, &p.z);
        return p;
    }

    std::unique_ptr<TForm1> form;
};

double Distance(const TVector3& a, const TVector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Distance of p from the line through a and b.
double DistanceFromLine(const TVector3& p, const TVector3& a, const TVector3& b) {
    const TVector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const TVector3 v{p.x - a.x, p.y - a.y, p.z - a.z};
    const double t = (v.x * d.x + v.y * d.y + v.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
    return Distance(p, {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z});
}

// Distance of a pixel centre from a segment on screen.
double DistanceFromSegment(double px, double py, const TShown& a, const TShown& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Both views as one picture, the left one first, rows from the top; of the right view what
// shows inside the window.
QImage ShownViews(TForm1& form) {
    const FrontBuffer left(form.DCLeft, form.RCLeft);
    const FrontBuffer right(form.DCRight, form.RCRight);
    const int rightShown = std::min(right.Width(), form.width() - form.Panel2->x());
    QImage both(left.Width() + rightShown, std::max(left.Height(), right.Height()),
                QImage::Format_RGB888);
    both.fill(Qt::black);
    for (const auto& [view, offset, width] :
         {std::tuple{&left, 0, left.Width()}, std::tuple{&right, left.Width(), rightShown}}) {
        for (int y = 0; y < view->Height(); ++y) {
            for (int x = 0; x < width; ++x) {
                const TRgb c = view->At(x, view->Height() - 1 - y);
                both.setPixel(offset + x, y, qRgb(c.r, c.g, c.b));
            }
        }
    }
    return both;
}

}  // namespace

// The top front edge of the cube, seen from the start placement: a double click on it moves the
// point of rotation of both cameras onto it, and the picture stays where it was.
TEST_F(ViewTools, ADoubleClickOnTheCubesEdgeTurnsAboutThatPointWithoutAJump) {
    // The labels and the cross move with the point of rotation; without the labels only the
    // cross's own lines may change.
    form->FontLeft->SetEnabled(false);
    form->FontRight->SetEnabled(false);
    form->FormPaint();
    const TVector3 a{-H, H, -H}, b{H, H, -H};
    const TShown edge = Shown(true, {5, H, -H});
    const QPoint click(int(std::floor(edge.x)), int(std::floor(edge.y)));
    const TMatrix4 leftBefore = DrawingMatrix(*form->CameraLeft);
    const TMatrix4 rightBefore = DrawingMatrix(*form->CameraRight);
    const TVector3 pointBefore = form->CameraLeft->PointOfRotation;
    const QImage before = ShownViews(*form);

    QWindow* surface = ViewWindow(form->DCLeft);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, click);
    ASSERT_TRUE(Settled());

    // On the edge, within a pixel across it and a depth-buffer step along the line of sight.
    const TVector3 picked = form->CameraLeft->PointOfRotation;
    const TShown again = Shown(true, picked);
    EXPECT_NEAR(again.x, click.x() + 0.5, 1e-3);
    EXPECT_NEAR(again.y, click.y() + 0.5, 1e-3);
    const double step = 1.0 / ((1 << 24) - 1);
    const double depthStep = Distance(Unprojected(true, again.x, again.y, again.depth),
                                      Unprojected(true, again.x, again.y, again.depth + step));
    const double pixel = Distance(Unprojected(true, again.x, again.y, again.depth),
                                  Unprojected(true, again.x + 1, again.y, again.depth));
    EXPECT_LE(DistanceFromLine(picked, a, b), pixel + depthStep);
    EXPECT_GT(picked.x, -H);
    EXPECT_LT(picked.x, H);
    EXPECT_EQ(form->CameraRight->PointOfRotation.x, picked.x);
    EXPECT_EQ(form->CameraRight->PointOfRotation.y, picked.y);
    EXPECT_EQ(form->CameraRight->PointOfRotation.z, picked.z);

    // The same drawing matrices, so the same picture but for the cross, old and new.
    EXPECT_MATRIX_NEAR(leftBefore, DrawingMatrix(*form->CameraLeft));
    EXPECT_MATRIX_NEAR(rightBefore, DrawingMatrix(*form->CameraRight));
    const QImage after = ShownViews(*form);
    ASSERT_EQ(before.size(), after.size());
    const int leftWidth = form->Panel1->PixelSize().width();
    // The arms of both crosses on the screen of each view.
    std::vector<std::pair<TShown, TShown>> arms[2];
    for (const bool left : {true, false}) {
        for (const TVector3& p : {pointBefore, picked}) {
            for (const TVector3& arm : {TVector3{20, 0, 0}, {0, 20, 0}, {0, 0, 20}}) {
                arms[left ? 0 : 1].emplace_back(
                    Shown(left, {p.x - arm.x, p.y - arm.y, p.z - arm.z}),
                    Shown(left, {p.x + arm.x, p.y + arm.y, p.z + arm.z}));
            }
        }
    }
    int changed = 0;
    int compared = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const bool left = x < leftWidth;
            const double px = (left ? x : x - leftWidth) + 0.5, py = y + 0.5;
            const bool nearCross = std::any_of(
                arms[left ? 0 : 1].begin(), arms[left ? 0 : 1].end(), [&](const auto& arm) {
                    return DistanceFromSegment(px, py, arm.first, arm.second) < 5;
                });
            if (!nearCross) {
                ++compared;
                changed += before.pixel(x, y) == after.pixel(x, y) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(compared, after.width() * after.height() / 2);
    EXPECT_EQ(changed, 0);

    // The presses of the double click left no drag behind: moving the mouse moves nothing.
    EXPECT_FALSE(form->CameraLeft->MoveDrag);
    EXPECT_FALSE(form->CameraRight->MoveDrag);
    const TMatrix4 placed = form->CameraLeft->ViewMatrix->Matrix;
    QTest::mouseMove(surface, click + QPoint(30, 20));
    EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, placed);
}

// The window system's order for a double click on a view: press, release, press, double click,
// release. Moving between the last press and its release must not drag what was just picked.
TEST_F(ViewTools, TheSecondPressOfADoubleClickStartsNoDrag) {
    QWindow* surface = ViewWindow(form->DCLeft);
    const TShown edge = Shown(true, {5, H, -H});
    const QPointF at(std::floor(edge.x), std::floor(edge.y));
    const auto send = [&](QEvent::Type type, QPointF where, Qt::MouseButtons held) {
        QMouseEvent event(type, where, surface->mapToGlobal(where), Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    ASSERT_NE(form->CameraLeft->PointOfRotation.y, 0.0) << "nothing picked";
    const TMatrix4 left = form->CameraLeft->ViewMatrix->Matrix;
    const TMatrix4 right = form->CameraRight->ViewMatrix->Matrix;
    const QPointF moved = at + QPointF(30, 20);
    QMouseEvent move(QEvent::MouseMove, moved, surface->mapToGlobal(moved), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    send(QEvent::MouseButtonRelease, moved, Qt::NoButton);
    EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, left);
    EXPECT_EQ(form->CameraRight->ViewMatrix->Matrix, right);
    EXPECT_FALSE(form->CameraLeft->MoveDrag);
    EXPECT_FALSE(form->CameraRight->MoveDrag);
}

// The sky box writes no depth: a double click on it, or on the background, changes nothing.
TEST_F(ViewTools, ADoubleClickOnTheSkyChangesNothing) {
    for (const bool sky : {true, false}) {
        if (!sky) {
            form->SkyBoxLeft->Enabled = false;
            form->FormPaint();
        }
        const TMatrix4 left = form->CameraLeft->ViewMatrix->Matrix;
        const TMatrix4 right = form->CameraRight->ViewMatrix->Matrix;
        const QImage before = ShownViews(*form);
        const QRgb background = qRgb(0, 255, 0);
        EXPECT_EQ(before.pixel(5, 5) == background, !sky);
        QTest::mouseDClick(ViewWindow(form->DCLeft), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(Settled());
        form->FormPaint();
        EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, left);
        EXPECT_EQ(form->CameraRight->ViewMatrix->Matrix, right);
        EXPECT_EQ(form->CameraLeft->PointOfRotation.y, 0.0);
        EXPECT_EQ(form->CameraRight->PointOfRotation.y, 0.0);
        EXPECT_FALSE(form->CameraLeft->MoveDrag);
        EXPECT_EQ(ShownViews(*form), before);
    }
}

// F: both cameras look at the cube's centre from where it fits, keeping their direction.
TEST_F(ViewTools, FFramesTheCubeInBothViews) {
    // Turned and moved off first, the right camera by its smaller steps.
    QWindow* surface = ViewWindow(form->DCLeft);
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(surface, QPoint(160, 130));
    QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(160, 130));
    for (int i = 0; i < 4; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &right);
    }
    ASSERT_TRUE(Settled());
    const TVector3 leftAxis = form->CameraLeft->GetCameraZAxis();
    const TVector3 rightAxis = form->CameraRight->GetCameraZAxis();

    // Views taller than wide (the designed size) fit the sphere into their width, wider ones
    // into their height.
    for (const QSize client :
         {QSize(TForm1::kClientWidth, TForm1::kClientHeight), QSize(1000, TForm1::kClientHeight)}) {
        form->resize(client);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return ViewWindow(form->DCLeft)->width() == form->Panel1->width() &&
                   form->AspectLeft == double(form->Panel1->width()) / form->Panel1->height();
        }));
        Key(form.get(), Qt::Key_F);
        ASSERT_TRUE(Settled());
        for (const bool left : {true, false}) {
            const TCamera& camera = left ? *form->CameraLeft : *form->CameraRight;
            const TVector3 axis = left ? leftAxis : rightAxis;
            EXPECT_VECTOR_NEAR(axis.x, axis.y, axis.z, camera.GetCameraZAxis());
            EXPECT_VECTOR_NEAR(0, 0, 0, camera.PointOfRotation);
            // The centre straight ahead.
            EXPECT_NEAR(camera.ViewMatrix->Matrix[12], 0, 1e-9);
            EXPECT_NEAR(camera.ViewMatrix->Matrix[13], 0, 1e-9);

            // The cube's silhouette (its corners): clear of every edge, over most of the
            // view's narrower extent.
            const QSize size = (left ? form->Panel1 : form->Panel2)->PixelSize();
            double top = size.height(), bottom = 0, leftmost = size.width(), rightmost = 0;
            for (const double x : {-H, H}) {
                for (const double y : {-H, H}) {
                    for (const double z : {-H, H}) {
                        const TShown corner = Shown(left, {x, y, z});
                        top = std::min(top, corner.y);
                        bottom = std::max(bottom, corner.y);
                        leftmost = std::min(leftmost, corner.x);
                        rightmost = std::max(rightmost, corner.x);
                    }
                }
            }
            const std::string what = std::to_string(size.width()) + " x " +
                                     std::to_string(size.height()) + (left ? " left" : " right");
            EXPECT_GT(top, 1.0) << what;
            EXPECT_LT(bottom, size.height() - 1.0) << what;
            EXPECT_GT(leftmost, 1.0) << what;
            EXPECT_LT(rightmost, size.width() - 1.0) << what;
            if (size.width() >= size.height()) {
                EXPECT_GT(bottom - top, 0.6 * size.height()) << what;
            } else {
                EXPECT_GT(rightmost - leftmost, 0.6 * size.width()) << what;
                EXPECT_GT(bottom - top, 0.5 * size.height()) << what;
            }
        }
    }
}

// The placement of --camera-position, --camera-focal-point and --camera-view-up is the one
// PositionCamera makes of the same vectors, in both views; R goes back there.
TEST_F(ViewTools, TheCommandLinePlacesBothCamerasAsPositionCameraDoes) {
    const TCommandLine line =
        ParseCommandLine({"twincam", "--camera-position", "25,-5,40", "--camera-focal-point=1,2,3",
                          "--camera-view-up", "0,0.5,0.5"});
    ASSERT_FALSE(line.exit) << line.error.toStdString();
    ASSERT_TRUE(line.placement.has_value());
    form->UseStartPlacement(*line.placement);
    ASSERT_TRUE(Settled());

    TestGLContext context;
    TCamera expected;
    expected.Valid = true;
    expected.PositionCamera({25, -5, 40}, {1, 2, 3}, {0, 0.5, 0.5});
    for (TCamera* camera : {form->CameraLeft, form->CameraRight}) {
        EXPECT_MATRIX_NEAR(expected.ViewMatrix->Matrix, camera->ViewMatrix->Matrix);
        EXPECT_VECTOR_NEAR(1, 2, 3, camera->PointOfRotation);
    }
    Key(form.get(), Qt::Key_Left);
    Key(form.get(), Qt::Key_R);
    for (TCamera* camera : {form->CameraLeft, form->CameraRight}) {
        EXPECT_MATRIX_NEAR(expected.ViewMatrix->Matrix, camera->ViewMatrix->Matrix);
        EXPECT_VECTOR_NEAR(1, 2, 3, camera->PointOfRotation);
    }
}

// S: one PNG of both views side by side, pixel for pixel what the window shows, named on
// standard error.
TEST_F(ViewTools, SSavesBothViewsAsShownInThePicturesFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("config"));
    ASSERT_TRUE(QDir(home.path()).mkpath("Bilder"));
    QFile dirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(QString("XDG_PICTURES_DIR=\"%1\"\n").arg(home.filePath("Bilder")).toUtf8());
    dirs.close();
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    ASSERT_EQ(TForm1::PicturesFolder(), home.filePath("Bilder"));

    StderrCapture stderrCapture;
    Key(form.get(), Qt::Key_S);
    const std::string said = stderrCapture.Finish();
    const QStringList saved = QDir(home.filePath("Bilder")).entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^twincam-\d{4}-\d\d-\d\d-\d{6}\.png$)")
                    .match(saved.first())
                    .hasMatch())
        << saved.first().toStdString();
    const QString path = home.filePath("Bilder/" + saved.first());
    EXPECT_EQ(said, ("twincam: Bild gespeichert: " + path + "\n").toStdString());

    const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB888);
    const QImage shown = ShownViews(*form);
    ASSERT_EQ(picture.size(), shown.size());
    int different = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            different += picture.pixel(x, y) == shown.pixel(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0);

    qputenv("XDG_CONFIG_HOME", previous);
}

// A pictures folder that cannot be written: a message box says so, and nothing is written.
TEST_F(ViewTools, SIntoAFolderThatCannotBeWrittenShowsAMessage) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("config"));
    QFile dirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Not even root writes into /proc.
    dirs.write("XDG_PICTURES_DIR=\"/proc\"\n");
    dirs.close();
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QStringList messages;
    const TMessageBoxSink before = SetMessageBoxSink(
        [&](const QString& caption, const QString& text) { messages << caption + "|" + text; });
    const TMatrix4 placed = form->CameraLeft->ViewMatrix->Matrix;

    StderrCapture stderrCapture;
    Key(form.get(), Qt::Key_S);
    EXPECT_EQ(stderrCapture.Finish(), "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages.first().startsWith("Fehler|Das Bild kann nicht in /proc gespeichert "
                                    "werden"))
        << messages.first().toStdString();
    EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, placed);

    SetMessageBoxSink(before);
    qputenv("XDG_CONFIG_HOME", previous);
}
