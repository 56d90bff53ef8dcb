// Measuring with Shift+click and cutting the model open with Q, on a real window with a box
// model of the test's own.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <array>
#include <cmath>
#include <string>

#include "app/Measure.h"
#include "app/SectionPlane.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "platform/Panel.h"
#include "scene/MyFont.h"
#include "tests/MatrixExpectations.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

// A box from `low` to `high` in the file's own units, its twelve triangles wound outward.
QByteArray ObjBox(const TFilePoint& low, const TFilePoint& high) {
    QByteArray obj;
    for (int corner = 0; corner < 8; ++corner) {
        obj += QByteArray("v ") + QByteArray::number((corner & 1) ? high[0] : low[0]) + ' ' +
               QByteArray::number((corner & 2) ? high[1] : low[1]) + ' ' +
               QByteArray::number((corner & 4) ? high[2] : low[2]) + '\n';
    }
    // Corners numbered from 1: bit 0 x, bit 1 y, bit 2 z.
    obj +=
        "f 1 3 4\nf 1 4 2\n"   // -z
        "f 5 6 8\nf 5 8 7\n"   // +z
        "f 1 5 7\nf 1 7 3\n"   // -x
        "f 2 4 8\nf 2 8 6\n"   // +x
        "f 1 2 6\nf 1 6 5\n"   // -y
        "f 3 7 8\nf 3 8 4\n";  // +y
    return obj;
}

constexpr TFilePoint kLow{100, 200, 300};
constexpr TFilePoint kHigh{130, 220, 310};

double Length(const TFilePoint& d) {
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

TFilePoint Minus(const TFilePoint& a, const TFilePoint& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

class Measure : public ModelWindowTest {
  protected:
    void OpenBox() {
        ASSERT_TRUE(Open(Write("box.obj", ObjBox(kLow, kHigh)))) << lastReason.toStdString();
        // Labels would stand where the test looks.
        form->FontLeft->SetEnabled(false);
        form->FontRight->SetEnabled(false);
        ASSERT_TRUE(Settled());
    }

    bool Settled() {
        form->RequestRender();
        QCoreApplication::processEvents();
        return QTest::qWaitFor([&] { return !form->RenderPending(); });
    }

    void ShiftKey(QEvent::Type type) {
        SendKey(form.get(), type, Qt::Key_Shift,
                type == QEvent::KeyPress ? Qt::ShiftModifier : Qt::NoModifier);
    }

    void Mouse(bool left, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers,
               Qt::MouseButtons held) {
        QWindow* surface = ViewWindow(left ? form->DCLeft : form->DCRight);
        const QPointF where(at);
        QMouseEvent event(type, where, surface->mapToGlobal(where),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          modifiers);
        QCoreApplication::sendEvent(surface, &event);
    }

    void ShiftClick(QPoint at, bool left = true) {
        Mouse(left, QEvent::MouseButtonPress, at, Qt::ShiftModifier, Qt::LeftButton);
        Mouse(left, QEvent::MouseButtonRelease, at, Qt::ShiftModifier, Qt::NoButton);
    }

    // A drag of the left button by `by`, a pixel at a time.
    void Drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers) {
        Mouse(true, QEvent::MouseButtonPress, from, modifiers, Qt::LeftButton);
        const int steps = std::max(std::abs(by.x()), std::abs(by.y()));
        for (int i = 1; i <= steps; ++i) {
            Mouse(true, QEvent::MouseMove, from + by * i / steps, modifiers, Qt::LeftButton);
        }
        Mouse(true, QEvent::MouseButtonRelease, from + by, modifiers, Qt::NoButton);
    }

    struct TView {
        TMatrix4 modelview{};
        TMatrix4 projection{};
        std::array<GLint, 4> viewport{};
    };
    TView ViewOf(bool left) {
        const TCamera& camera = left ? *form->CameraLeft : *form->CameraRight;
        MakeCurrent(left ? form->DCLeft : form->DCRight, left ? form->RCLeft : form->RCRight);
        TView view;
        view.modelview = camera.ViewMatrix->Matrix;
        const TVector3& p = camera.PointOfRotation;
        for (int row = 0; row < 3; ++row) {
            view.modelview[12 + row] -= view.modelview[row] * p.x + view.modelview[4 + row] * p.y +
                                        view.modelview[8 + row] * p.z;
        }
        glGetDoublev(GL_PROJECTION_MATRIX, view.projection.data());
        glGetIntegerv(GL_VIEWPORT, view.viewport.data());
        return view;
    }

    // The pixel (from the panel's top left) where a scene point shows in a view.
    QPointF Shown(const TVector3& p, bool left = true) {
        const TView view = ViewOf(left);
        double x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, view.modelview.data(), view.projection.data(),
                   view.viewport.data(), &x, &y, &z);
        return {x, view.viewport[3] - y};
    }

    // The scene point at a depth on the line of sight through a pixel's centre.
    TVector3 OnRay(QPoint pixel, double depth) {
        const TView view = ViewOf(true);
        TVector3 p{};
        gluUnProject(pixel.x() + 0.5, view.viewport[3] - pixel.y() - 0.5, depth,
                     view.modelview.data(), view.projection.data(), view.viewport.data(), &p.x,
                     &p.y, &p.z);
        return p;
    }

    // Where the line of sight through a pixel meets the file's plane `axis` = `value`, in the
    // file's coordinates.
    TFilePoint OnFace(QPoint pixel, int axis, double value) {
        const TModelPlacement placement = form->ShownModelPlacement();
        const TFilePoint near = placement.ToFile(OnRay(pixel, 0));
        const TFilePoint far = placement.ToFile(OnRay(pixel, 1));
        const auto a = std::size_t(axis);
        const double t = (value - near[a]) / (far[a] - near[a]);
        return {near[0] + t * (far[0] - near[0]), near[1] + t * (far[1] - near[1]),
                near[2] + t * (far[2] - near[2])};
    }

    // How far along the line of sight one step of the depth buffer goes there, in file units.
    double DepthStep(QPoint pixel, const TFilePoint& at) {
        const TModelPlacement placement = form->ShownModelPlacement();
        const TView view = ViewOf(true);
        const TVector3 scene = placement.ToScene(at);
        double x = 0, y = 0, z = 0;
        gluProject(scene.x, scene.y, scene.z, view.modelview.data(), view.projection.data(),
                   view.viewport.data(), &x, &y, &z);
        const double step = 1.0 / ((1 << 24) - 1);
        return Length(
            Minus(placement.ToFile(OnRay(pixel, z + step)), placement.ToFile(OnRay(pixel, z))));
    }

    // The pixel a few pixels inside a corner of a face, toward the face's centre.
    QPoint Inside(const TFilePoint& corner, const TFilePoint& centre) {
        const TModelPlacement placement = form->ShownModelPlacement();
        const QPointF c = Shown(placement.ToScene(corner));
        const QPointF m = Shown(placement.ToScene(centre));
        const QPointF towards = (m - c) / std::hypot(m.x() - c.x(), m.y() - c.y());
        const QPointF inside = c + towards * 4.0;
        return {int(std::floor(inside.x())), int(std::floor(inside.y()))};
    }

    // What a view shows at a scene point, read back from the screen.
    TRgb At(const TVector3& p, bool left) {
        const QPointF at = Shown(p, left);
        const FrontBuffer view(left ? form->DCLeft : form->DCRight,
                               left ? form->RCLeft : form->RCRight);
        return view.At(int(std::floor(at.x())), view.Height() - 1 - int(std::floor(at.y())));
    }

    static int MeasurePixels(const FrontBuffer& view) {
        return view.Count([](TRgb c) { return c.r > 235 && c.g > 184 && c.g < 224 && c.b < 30; });
    }
};

// Two corners of a face, picked a few pixels inside: each point lies where the line of sight
// through its pixel meets the face, within a step of the depth buffer, and the distance and its
// parts are in the file's units and axes, however the model is turned to show.
TEST_F(Measure, TwoPickedCornersOfABoxMeasureInTheFilesUnitsAndAxes) {
    struct TCase {
        TUpAxis up;
        // The face toward the start camera, as the file's plane axis = value.
        int axis;
        double value;
        TFilePoint from, to;
    };
    const TCase cases[] = {
        {2, 2, kLow[2], {kLow[0], kLow[1], kLow[2]}, {kHigh[0], kHigh[1], kLow[2]}},
        // +Z shown up: the file's +Y side faces the camera at -Z.
        {3, 1, kHigh[1], {kLow[0], kHigh[1], kLow[2]}, {kHigh[0], kHigh[1], kHigh[2]}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("up " + std::to_string(c.up));
        form->SetModelUp(c.up);
        OpenBox();
        const TFilePoint centre{(c.from[0] + c.to[0]) / 2, (c.from[1] + c.to[1]) / 2,
                                (c.from[2] + c.to[2]) / 2};
        const QPoint a = Inside(c.from, centre);
        const QPoint b = Inside(c.to, centre);

        ShiftClick(a);
        ASSERT_TRUE(Settled());
        ASSERT_TRUE(form->Measure().First().has_value());
        EXPECT_FALSE(form->Measure().Complete());
        EXPECT_FALSE(form->InfoLine->text().contains("Abstand"));
        ShiftClick(b);
        ASSERT_TRUE(Settled());
        ASSERT_TRUE(form->Measure().Complete());

        const TFilePoint first = *form->Measure().First();
        const TFilePoint second = *form->Measure().Second();
        const TFilePoint expectedFirst = OnFace(a, c.axis, c.value);
        const TFilePoint expectedSecond = OnFace(b, c.axis, c.value);
        const double tolerance = 2 * DepthStep(a, first) + 1e-4;
        EXPECT_LT(Length(Minus(first, expectedFirst)), tolerance);
        EXPECT_LT(Length(Minus(second, expectedSecond)), tolerance);
        EXPECT_NEAR(form->Measure().Distance(), Length(Minus(expectedSecond, expectedFirst)),
                    2 * tolerance);
        // Four pixels short of each corner, along the file's axes as the diagonal runs.
        const double pixel =
            Length(Minus(OnFace(a + QPoint(1, 0), c.axis, c.value), expectedFirst));
        const TFilePoint diagonal = Minus(c.to, c.from);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(form->Measure().Delta()[axis], diagonal[axis], 12 * pixel);
        }
        EXPECT_NEAR(form->Measure().Distance(), Length(diagonal), 12 * pixel);

        // In the info line with the German decimal sign, before the model's own counts.
        const QString info = form->InfoLine->text();
        EXPECT_TRUE(info.startsWith("Abstand " + MeasureLabel(form->Measure()) + " (dx "))
            << info.toStdString();
        EXPECT_TRUE(MeasureLabel(form->Measure()).contains(',')) << info.toStdString();
        EXPECT_TRUE(info.contains("box.obj")) << info.toStdString();

        // The line shows in both views.
        EXPECT_GT(MeasurePixels(FrontBuffer(form->DCLeft, form->RCLeft)), 20);
        EXPECT_GT(MeasurePixels(FrontBuffer(form->DCRight, form->RCRight)), 20);

        // A third pick starts a new measure.
        ShiftClick(b);
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(form->Measure().Complete());
        ASSERT_TRUE(form->Measure().First().has_value());
        EXPECT_LT(Length(Minus(*form->Measure().First(), second)), tolerance);
        EXPECT_TRUE(form->ClearMeasure());
        // Another file starts without a measure.
        ShiftClick(a);
        ASSERT_TRUE(Settled());
        ASSERT_TRUE(form->Measure().First().has_value());
        ASSERT_TRUE(Open(Write("other.obj", ObjBox(kLow, kHigh))));
        EXPECT_TRUE(form->Measure().Empty());
    }
}

TEST_F(Measure, TheSkyAndAWindowWithoutAModelGiveNothingToMeasure) {
    // No model: a Shift+click on the cube measures nothing, and a plain Shift+click is no drag.
    const TMatrix4 before = form->CameraLeft->ViewMatrix->Matrix;
    ShiftClick(form->Panel1->rect().center());
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(form->Measure().Empty());
    EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, before);

    OpenBox();
    ShiftClick(Inside(kLow, {115, 210, 300}));
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(form->Measure().First().has_value());
    const TFilePoint first = *form->Measure().First();
    // The left view's top corner shows only the background.
    ShiftClick({1, 1});
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(form->Measure().Complete());
    EXPECT_EQ(*form->Measure().First(), first);
}

// A Shift press that moves farther than three pixels is the drag it is without Shift, to the
// last pixel; one held longer than the moment of a click picks nothing. Esc clears the measure
// in both views, and the info line with it.
TEST_F(Measure, ShiftDragStaysTheDragAndEscClears) {
    OpenBox();
    const QPoint from = form->Panel1->rect().center();
    const TMatrix4 start = form->CameraLeft->ViewMatrix->Matrix;
    // Shift held as a user holds it: its key latches the drag's move along the screen axis.
    ShiftKey(QEvent::KeyPress);
    Drag(from, {40, -25}, Qt::ShiftModifier);
    ShiftKey(QEvent::KeyRelease);
    ASSERT_TRUE(Settled());
    const TMatrix4 shifted = form->CameraLeft->ViewMatrix->Matrix;
    EXPECT_TRUE(form->Measure().Empty());
    Key(form.get(), Qt::Key_R);
    ASSERT_TRUE(Settled());
    EXPECT_MATRIX_NEAR(start, form->CameraLeft->ViewMatrix->Matrix);
    // The drag as it was before measuring: the press without Shift holds nothing back.
    ShiftKey(QEvent::KeyPress);
    Drag(from, {40, -25}, Qt::NoModifier);
    ShiftKey(QEvent::KeyRelease);
    ASSERT_TRUE(Settled());
    EXPECT_MATRIX_NEAR(form->CameraLeft->ViewMatrix->Matrix, shifted);
    EXPECT_NE(shifted, start);

    Key(form.get(), Qt::Key_R);
    ASSERT_TRUE(Settled());
    const QPoint corner = Inside(kLow, {115, 210, 300});
    Mouse(true, QEvent::MouseButtonPress, corner, Qt::ShiftModifier, Qt::LeftButton);
    QTest::qWait(TShiftClick::kClickMs + 100);
    Mouse(true, QEvent::MouseButtonRelease, corner, Qt::ShiftModifier, Qt::NoButton);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(form->Measure().Empty());

    // Moved within three pixels, it is a click, and the cameras stay.
    const TMatrix4 still = form->CameraLeft->ViewMatrix->Matrix;
    Mouse(true, QEvent::MouseButtonPress, corner, Qt::ShiftModifier, Qt::LeftButton);
    Mouse(true, QEvent::MouseMove, corner + QPoint(2, 1), Qt::ShiftModifier, Qt::LeftButton);
    Mouse(true, QEvent::MouseButtonRelease, corner + QPoint(2, 1), Qt::ShiftModifier, Qt::NoButton);
    ShiftClick(Inside({kHigh[0], kHigh[1], kLow[2]}, {115, 210, 300}));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, still);
    ASSERT_TRUE(form->Measure().Complete());
    EXPECT_GT(MeasurePixels(FrontBuffer(form->DCLeft, form->RCLeft)), 20);
    EXPECT_GT(MeasurePixels(FrontBuffer(form->DCRight, form->RCRight)), 20);

    Key(form.get(), Qt::Key_Escape);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(form->Measure().Empty());
    EXPECT_FALSE(form->InfoLine->text().contains("Abstand"));
    EXPECT_EQ(MeasurePixels(FrontBuffer(form->DCLeft, form->RCLeft)), 0);
    EXPECT_EQ(MeasurePixels(FrontBuffer(form->DCRight, form->RCRight)), 0);
}

// The box's grey, lit: no object of the scene is grey.
bool Grey(TRgb c) {
    return std::abs(c.r - c.g) < 10 && std::abs(c.g - c.b) < 10 && c.r > 30;
}

int BackFacePixels(const FrontBuffer& view) {
    const auto near = [](int value, float share) { return std::abs(value - share * 255) < 3; };
    return view.Count([&](TRgb c) {
        return near(c.r, kSectionBackColour[0]) && near(c.g, kSectionBackColour[1]) &&
               near(c.b, kSectionBackColour[2]);
    });
}

// Q cuts the model's half on the positive side of X through the point of rotation away in both
// views, and follows the point of rotation when the keys move it; the scene's own objects stay
// whole. Facing the camera, the cut opens the box, whose inside shows its back faces in the cut's
// colour.
TEST_F(Measure, TheSectionPlaneCutsTheModelAloneAndFollowsThePointOfRotation) {
    OpenBox();
    // On the face toward the camera, at -3.33 in the scene: the file's 10 of z are 6.67 there.
    const double front = -10.0 / 3;
    const TVector3 kept{-5, 3, front}, cut{5, 3, front};
    // The cube's top front edge and the X axis's far end, both on the side cut away.
    const TVector3 edge{5, 10, -10}, axis{16, 0, 0};
    for (const bool left : {true, false}) {
        EXPECT_TRUE(Grey(At(kept, left)));
        EXPECT_TRUE(Grey(At(cut, left)));
        EXPECT_EQ(BackFacePixels(FrontBuffer(left ? form->DCLeft : form->DCRight,
                                             left ? form->RCLeft : form->RCRight)),
                  0);
    }
    const TRgb edgeBefore = At(edge, true);
    const TRgb axisBefore = At(axis, true);

    Key(form.get(), Qt::Key_Q);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(form->SectionMode(), TSectionMode::AcrossX);
    EXPECT_EQ(form->Notice()->text(), "Schnitt quer zu X");
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        EXPECT_TRUE(Grey(At(kept, left)));
        EXPECT_FALSE(Grey(At(cut, left)));
    }
    EXPECT_EQ(At(edge, true), edgeBefore);
    EXPECT_EQ(At(axis, true), axisBefore);

    // Four steps of the point of rotation toward -X: what lay between is cut away now.
    Key(form.get(), Qt::Key_Left);
    int key = Qt::Key_Left;
    if (form->CameraLeft->PointOfRotation.x > 0) {
        key = Qt::Key_Right;
        Key(form.get(), key);
        Key(form.get(), key);
    }
    for (int i = 0; i < 3; ++i) {
        Key(form.get(), key);
    }
    ASSERT_TRUE(Settled());
    ASSERT_NEAR(form->CameraLeft->PointOfRotation.x, -4, 1e-9);
    EXPECT_FALSE(Grey(At({-2, 3, front}, true)));
    EXPECT_TRUE(Grey(At({-6, 3, front}, true)));

    Key(form.get(), Qt::Key_0);
    Key(form.get(), Qt::Key_Q);
    Key(form.get(), Qt::Key_Q);
    Key(form.get(), Qt::Key_Q);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(form->SectionMode(), TSectionMode::FacingCamera);
    EXPECT_EQ(form->Notice()->text(), "Schnitt zur Kamera gewandt");
    EXPECT_GT(BackFacePixels(FrontBuffer(form->DCLeft, form->RCLeft)), 2000);
    EXPECT_GT(BackFacePixels(FrontBuffer(form->DCRight, form->RCRight)), 2000);

    Key(form.get(), Qt::Key_Q);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(form->SectionMode(), TSectionMode::Off);
    EXPECT_EQ(form->Notice()->text(), "Schnitt aus");
    EXPECT_EQ(BackFacePixels(FrontBuffer(form->DCLeft, form->RCLeft)), 0);
    EXPECT_TRUE(Grey(At(cut, true)));
}

// A cloud has no back faces: its points on the cut side are simply gone.
TEST_F(Measure, TheSectionPlaneCutsAPointCloud) {
    QByteArray xyz;
    for (int i = -20; i <= 20; ++i) {
        for (int j = -10; j <= 10; ++j) {
            // Grey by their own colours: without them a cloud is coloured by height.
            xyz += QByteArray::number(i * 0.05) + ' ' + QByteArray::number(j * 0.05) +
                   " 0 128 128 128\n";
        }
    }
    ASSERT_TRUE(Open(Write("grid.xyz", xyz))) << lastReason.toStdString();
    form->FontLeft->SetEnabled(false);
    ASSERT_TRUE(Settled());
    // The columns of the points beyond x = 2 and below x = -2: +X shows to the left.
    const double plus = Shown({2, 0, 0}).x();
    const double minus = Shown({-2, 0, 0}).x();
    ASSERT_LT(plus, minus);
    const auto count = [&](bool positive) {
        const FrontBuffer view(form->DCLeft, form->RCLeft);
        int points = 0;
        for (int y = 0; y < view.Height(); ++y) {
            for (int x = 0; x < view.Width(); ++x) {
                const bool side = positive ? x + 0.5 < plus : x + 0.5 > minus;
                points += side && Grey(view.At(x, y)) ? 1 : 0;
            }
        }
        return points;
    };
    const int positive = count(true);
    const int negative = count(false);
    EXPECT_GT(positive, 200);
    EXPECT_GT(negative, 200);
    Key(form.get(), Qt::Key_Q);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(count(true), 0);
    EXPECT_EQ(count(false), negative);
}

TEST(MeasureText, FourSignificantDigitsWithTheLanguagesDecimalSign) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {{36.05551, "36,06"},
                 {0.00123456, "0,001235"},
                 {1234.56, "1235"},
                 {98765.4, "98765"},
                 {0, "0,00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MeasureNumber(c.value, MeasureDecimals(c.value)), c.shown) << c.value;
    }
    EXPECT_EQ(MeasureNumber(-0.0001, 2), "0,00");
}

}  // namespace
