#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "tests/MatrixExpectations.h"
#include "tests/TestSupport.h"

namespace {

using namespace expect;

class CameraPlacement : public ::testing::Test {
  protected:
    // Eye at (0, 0, 10) looking at the origin: M is the plain translation (0, 0, -10).
    void PlaceOnZAxis() { camera.PositionCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}); }

    // The start placement of both views.
    void PlaceAtStart() { camera.PositionCamera({0, 30, -60}, {0, 0, 0}, {0, 1, 0}); }

    const TMatrix4& M() const { return camera.ViewMatrix->Matrix; }

    TestGLContext context;
    TCamera camera;
};

TEST_F(CameraPlacement, NewCameraHoldsZeroMatricesUntilAligned) {
    EXPECT_FALSE(camera.Valid);
    EXPECT_TRUE(camera.CameraAxes);
    EXPECT_FALSE(camera.Inverted);
    EXPECT_EQ(camera.SpeedFactor, 1.0);
    EXPECT_EQ(M(), TMatrix4{});
    EXPECT_EQ(camera.ViewMatrix->Inverse, TMatrix4{});

    // What the main window does first: the all-zero M becomes the identity.
    camera.AlignScene();
    EXPECT_EQ(M(), Identity());
    EXPECT_EQ(camera.ViewMatrix->Inverse, Identity());
    EXPECT_FALSE(camera.Valid);  // only the owner and ResetMatrices set it

    camera.ViewMatrix->SetMatrix(Translation(4, 5, 6));
    camera.ResetMatrices();
    EXPECT_TRUE(camera.Valid);
    EXPECT_EQ(M(), Identity());
}

struct PlacementCase {
    std::string name;
    TVector3 eye;
    TVector3 point{0, 0, 0};
    TVector3 up{0, 1, 0};
    bool cameraAxes = true;
    TVector3 translation;   // of M: P in eye coordinates
    TVector3 zAxis;         // of the camera, in scene coordinates
    TVector3 eyeFromPoint;  // translation of the inverse
};

TEST_F(CameraPlacement, LookAtPlacesTheEyeAndThePointOfRotation) {
    const double d = std::sqrt(30.0 * 30 + 60 * 60);
    const std::vector<PlacementCase> cases = {
        {.name = "on the z axis",
         .eye = {0, 0, 10},
         .translation = {0, 0, -10},
         .zAxis = {0, 0, 1},
         .eyeFromPoint = {0, 0, 10}},
        {.name = "on the x axis",
         .eye = {5, 0, 0},
         .translation = {0, 0, -5},
         .zAxis = {1, 0, 0},
         .eyeFromPoint = {5, 0, 0}},
        {.name = "start placement",
         .eye = {0, 30, -60},
         .translation = {0, 0, -d},
         .zAxis = {0, 30 / d, -60 / d},
         .eyeFromPoint = {0, 30, -60}},
        {.name = "point off the origin",
         .eye = {1, 2, 13},
         .point = {1, 2, 3},
         .translation = {0, 0, -10},
         .zAxis = {0, 0, 1},
         .eyeFromPoint = {0, 0, 10}},
        // With the scene's axes the distance is stepped off along the scene's z axis.
        {.name = "scene axes",
         .eye = {5, 0, 0},
         .cameraAxes = false,
         .translation = {5, 0, 0},
         .zAxis = {1, 0, 0},
         .eyeFromPoint = {0, 0, 5}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCamera placed;
        placed.CameraAxes = c.cameraAxes;
        placed.PositionCamera(c.eye, c.point, c.up);
        const TMatrix4& m = placed.ViewMatrix->Matrix;
        EXPECT_TRUE(placed.Valid);
        EXPECT_VECTOR_NEAR(c.point.x, c.point.y, c.point.z, placed.PointOfRotation);
        EXPECT_VECTOR_NEAR(c.translation.x, c.translation.y, c.translation.z, MatrixTranslation(m));
        EXPECT_VECTOR_NEAR(c.zAxis.x, c.zAxis.y, c.zAxis.z, placed.GetCameraZAxis());
        EXPECT_VECTOR_NEAR(c.eyeFromPoint.x, c.eyeFromPoint.y, c.eyeFromPoint.z,
                           MatrixTranslation(placed.GetInverseMatrix()));
        EXPECT_MATRIX_NEAR(Identity(), Product(placed.GetInverseMatrix(), m));
        if (c.cameraAxes) {
            // The up direction shows as the screen's up.
            const TVector3 up = TransformDirection(m, c.up);
            EXPECT_NEAR(up.x, 0, 1e-6);
            EXPECT_GT(up.y, 0);
        }
    }
}

TEST_F(CameraPlacement, EyeOnTheAxisGivesAPureTranslation) {
    PlaceOnZAxis();
    EXPECT_MATRIX_NEAR(Translation(0, 0, -10), M());
    EXPECT_MATRIX_NEAR(Translation(0, 0, 10), camera.GetInverseMatrix());
}

// A singular look-at leaves a partial inverse; the camera goes on and can be placed again.
TEST_F(CameraPlacement, EyeOnThePointRaisesNothingAndCanBePlacedAgain) {
    camera.PositionCamera({1, 1, 1}, {1, 1, 1}, {0, 1, 0});
    EXPECT_TRUE(camera.Valid);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    camera.Rotate(10, 0, 0);
    camera.Offset(0, 0, 1);
    PlaceOnZAxis();
    EXPECT_MATRIX_NEAR(Translation(0, 0, -10), M());
}

// Every composing operation brackets its work in a push and a pop: the caller's modelview
// matrix and stack depth survive, and no OpenGL error is left behind.
TEST_F(CameraPlacement, ComposingLeavesTheCallersModelviewAlone) {
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"PositionCamera", [this] { PlaceAtStart(); }},
        {"Offset", [this] { camera.Offset(1, 2, 3); }},
        {"Rotate, camera axes", [this] { camera.Rotate(10, 20, 30); }},
        {"Rotate, scene axes",
         [this] {
             camera.CameraAxes = false;
             camera.Rotate(10, 20, 30);
             camera.Offset(1, 2, 3);
         }},
        {"Turn and Move",
         [this] {
             camera.Turn(5, 6, 7);
             camera.Move(1, 1, 1);
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        PlaceAtStart();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(Translation(7, 8, 9).data());
        glPushMatrix();
        glRotated(33, 1, 2, 3);
        const TMatrix4 before = CurrentModelview();
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

        glMatrixMode(GL_PROJECTION);  // the camera selects the modelview itself
        operation();

        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(CurrentModelview(), before);
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glPopMatrix();
        camera.CameraAxes = true;
    }
}

TEST_F(CameraPlacement, RotateNeverMovesThePointOnTheScreen) {
    for (bool cameraAxes : {true, false}) {
        SCOPED_TRACE(cameraAxes ? "camera axes" : "scene axes");
        PlaceAtStart();
        camera.CameraAxes = cameraAxes;
        const TVector3 t = MatrixTranslation(M());
        for (const TVector3& angles :
             {TVector3{10, 0, 0}, TVector3{0, -45, 0}, TVector3{0, 0, 170}, TVector3{12, 34, 56}}) {
            camera.Rotate(angles.x, angles.y, angles.z);
            EXPECT_EQ(M()[12], t.x);
            EXPECT_EQ(M()[13], t.y);
            EXPECT_EQ(M()[14], t.z);
        }
    }
}

// Rotate(0, 0, 0) issues no turn but stores M again, inverse included; so does a NaN angle.
TEST_F(CameraPlacement, RotateWithoutAngleStillRenewsTheInverse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TVector3& angles : {TVector3{0, 0, 0}, TVector3{nan, 0, 0}, TVector3{0, nan, nan}}) {
        PlaceAtStart();
        const TMatrix4 before = M();
        camera.ViewMatrix->Inverse = TMatrix4{};
        camera.Rotate(angles.x, angles.y, angles.z);
        EXPECT_EQ(M(), before);
        EXPECT_MATRIX_NEAR(Identity(), Product(camera.GetInverseMatrix(), M()));
    }
}

// Camera axes: a turn acts about the screen's axes whatever turns came before (R := Rx * R).
// Scene axes: about the scene's own axes (R := R * Rx).
TEST_F(CameraPlacement, RotateActsAboutScreenOrSceneAxes) {
    PlaceOnZAxis();
    camera.Rotate(0, 90, 0);
    EXPECT_MATRIX_NEAR(Product(Translation(0, 0, -10), RotationY(90)), M());
    camera.Rotate(10, 0, 0);
    EXPECT_MATRIX_NEAR(Product(Translation(0, 0, -10), Product(RotationX(10), RotationY(90))), M());

    PlaceOnZAxis();
    camera.CameraAxes = false;
    camera.Rotate(0, 90, 0);
    camera.Rotate(10, 0, 0);
    EXPECT_MATRIX_NEAR(Product(Translation(0, 0, -10), Product(RotationY(90), RotationX(10))), M());
}

// Within one call the turns go x, then y, then z, about the axes as they were before the call.
TEST_F(CameraPlacement, RotateTurnsInTheOrderXYZ) {
    for (bool cameraAxes : {true, false}) {
        PlaceOnZAxis();
        camera.CameraAxes = cameraAxes;
        camera.Rotate(90, 90, 90);
        const TMatrix4 r = Product(RotationX(90), Product(RotationY(90), RotationZ(90)));
        EXPECT_MATRIX_NEAR(Product(Translation(0, 0, -10), r), M());
    }
}

TEST_F(CameraPlacement, TurnIsRotateWithSwappedNegatedAngles) {
    PlaceOnZAxis();
    camera.Turn(30, 0, 0);
    EXPECT_MATRIX_NEAR(Product(Translation(0, 0, -10), RotationY(-30)), M());

    for (bool cameraAxes : {true, false}) {
        TCamera turned, rotated;
        for (TCamera* c : {&turned, &rotated}) {
            c->PositionCamera({0, 30, -60}, {0, 0, 0}, {0, 1, 0});
            c->CameraAxes = cameraAxes;
        }
        turned.Turn(10, 20, 30);
        rotated.Rotate(-20, -10, -30);
        EXPECT_MATRIX_NEAR(rotated.ViewMatrix->Matrix, turned.ViewMatrix->Matrix);
    }
}

// Camera axes move in eye coordinates; scene axes along the scene's axes, so (1, 0, 0)
// adds M's first column. Move takes the same arguments in the same order.
TEST_F(CameraPlacement, OffsetMovesAlongScreenOrSceneAxes) {
    PlaceAtStart();
    camera.Rotate(20, 30, 40);
    const TMatrix4 before = M();

    camera.Offset(1, 0, 0);
    EXPECT_MATRIX_NEAR(WithTranslation(before, before[12] + 1, before[13], before[14]), M());
    camera.Move(0, 2, 3);
    EXPECT_MATRIX_NEAR(WithTranslation(before, before[12] + 1, before[13] + 2, before[14] + 3),
                       M());

    camera.ViewMatrix->SetMatrix(before);
    camera.CameraAxes = false;
    camera.Offset(1, 0, 0);
    EXPECT_MATRIX_NEAR(WithTranslation(before, before[12] + before[0], before[13] + before[1],
                                       before[14] + before[2]),
                       M());
    EXPECT_MATRIX_NEAR(Identity(), Product(camera.GetInverseMatrix(), M()));
}

TEST_F(CameraPlacement, AlignSceneKeepsOnlyTheTranslation) {
    PlaceAtStart();
    camera.Rotate(20, 30, 40);
    camera.Offset(1, 2, 3);
    const TMatrix4 before = M();
    camera.AlignScene();
    EXPECT_EQ(M(), WithTranslation(Identity(), before[12], before[13], before[14]));
    EXPECT_MATRIX_NEAR(Translation(-before[12], -before[13], -before[14]),
                       camera.GetInverseMatrix());
}

// The frame draws with M * T(-P): P lands where M puts the origin.
TEST_F(CameraPlacement, ApplyViewLoadsTheMatrixThroughThePointOfRotation) {
    PlaceAtStart();
    camera.Rotate(10, 20, 0);
    const TMatrix4 m = M();
    camera.SetPointOfRotation({1, 2, 3});
    EXPECT_EQ(M(), m);  // only the picture shifts
    EXPECT_VECTOR_NEAR(1, 2, 3, camera.PointOfRotation);

    glMatrixMode(GL_PROJECTION);
    camera.ApplyView();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_MATRIX_NEAR(Product(m, Translation(-1, -2, -3)), CurrentModelview());
    const TVector3 p = TransformPoint(CurrentModelview(), {1, 2, 3});
    EXPECT_VECTOR_NEAR(m[12], m[13], m[14], p);
}

// Centred on the eye: the rotation of M, nothing of its translation or of P.
TEST_F(CameraPlacement, ApplyViewAtEyePutsTheOriginAtTheEye) {
    PlaceAtStart();
    camera.Rotate(10, 20, 30);
    camera.SetPointOfRotation({4, 5, 6});
    camera.ApplyViewAtEye();
    const TMatrix4 applied = CurrentModelview();
    EXPECT_MATRIX_NEAR(WithTranslation(M(), 0, 0, 0), WithTranslation(applied, 0, 0, 0));
    // The eye sits some 67 units from P: allow for single-precision rounding at that size.
    for (int i = 12; i < 15; ++i) {
        EXPECT_NEAR(applied[i], 0, 1e-4) << "element " << i;
    }
}

// Cancels the camera's turn on whatever matrix is current, valid camera or not.
TEST_F(CameraPlacement, ApplyInverseRotationUndoesTheTurnOnly) {
    PlaceAtStart();
    camera.Rotate(10, 20, 30);
    camera.ApplyView();
    camera.ApplyInverseRotation();
    EXPECT_MATRIX_NEAR(Translation(M()[12], M()[13], M()[14]), CurrentModelview());

    TCamera unplaced;
    unplaced.ViewMatrix->SetMatrix(Product(Translation(5, 6, 7), RotationZ(90)));
    ASSERT_FALSE(unplaced.Valid);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    unplaced.ApplyInverseRotation();
    TMatrix4 projection{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    EXPECT_MATRIX_NEAR(RotationZ(-90), projection);
    glLoadIdentity();
}

TEST_F(CameraPlacement, InvalidCameraAppliesNothing) {
    TCamera invalid;
    invalid.ViewMatrix->SetMatrix(Translation(1, 2, 3));
    const TMatrix4 sentinel = Product(Translation(7, 8, 9), RotationX(33));
    for (const auto& apply : {std::function<void()>([&] { invalid.ApplyView(); }),
                              std::function<void()>([&] { invalid.ApplyViewAtEye(); })}) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(sentinel.data());
        glMatrixMode(GL_PROJECTION);
        apply();
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_PROJECTION);
        glMatrixMode(GL_MODELVIEW);
        EXPECT_MATRIX_NEAR(sentinel, CurrentModelview());
    }
}

}  // namespace

// Moving the point of rotation in place keeps what ApplyView loads, so the picture stays; a
// turn afterwards keeps the new point where it shows.
TEST_F(CameraPlacement, SetPointOfRotationInPlaceKeepsThePicture) {
    PlaceAtStart();
    camera.Rotate(10, 20, 30);
    camera.SetPointOfRotation({-1, 0, 2});
    camera.ApplyView();
    const TMatrix4 drawn = CurrentModelview();
    camera.SetPointOfRotationInPlace({4, -5, 6});
    EXPECT_VECTOR_NEAR(4, -5, 6, camera.PointOfRotation);
    camera.ApplyView();
    EXPECT_MATRIX_NEAR(drawn, CurrentModelview());
    EXPECT_MATRIX_NEAR(Product(M(), camera.ViewMatrix->Inverse), Identity());

    const TVector3 shown = TransformPoint(CurrentModelview(), {4, -5, 6});
    camera.Rotate(15, -25, 5);
    camera.ApplyView();
    const TVector3 turned = TransformPoint(CurrentModelview(), {4, -5, 6});
    EXPECT_VECTOR_NEAR(shown.x, shown.y, shown.z, turned);
}

// Looking at a centre from a distance keeps the direction of view and puts the centre
// straight ahead.
TEST_F(CameraPlacement, LookAtFromDistanceKeepsTheDirection) {
    PlaceAtStart();
    camera.Rotate(10, 20, 30);
    const TMatrix4 before = M();
    camera.LookAtFromDistance({1, 2, 3}, 40);
    EXPECT_MATRIX_NEAR(WithTranslation(before, 0, 0, -40), M());
    EXPECT_VECTOR_NEAR(1, 2, 3, camera.PointOfRotation);
    EXPECT_MATRIX_NEAR(Product(M(), camera.ViewMatrix->Inverse), Identity());
}

// The sphere touches the cone of the narrower field of view, with the margin.
TEST(Framing, TheSphereTouchesTheNarrowerFieldOfView) {
    const double half = Radians(22.5);
    const struct {
        double aspect, halfAngle;
    } cases[] = {
        {1.0, half},
        {2.0, half},
        {0.5, std::atan(0.5 * std::tan(half))},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(FramingDistance(10, 45, c.aspect), 10 * kFramingMargin / std::sin(c.halfAngle),
                    1e-9)
            << c.aspect;
    }
    EXPECT_GT(kFramingMargin, 1.0);
    EXPECT_LT(kFramingMargin, 1.2);
}
