#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "tests/MatrixExpectations.h"
#include "tests/TestSupport.h"

namespace {

using namespace expect;

// Every camera here starts with the eye at (0, 0, 10) looking at the origin: M = T(0, 0, -10)
// with no rotation, so a step's turn or shift shows directly in M.
void PlaceOnZAxis(TCamera& camera) {
    camera.PositionCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
}

const TVector3 kStart{0, 0, -10};

void ExpectCameraAt(const TCamera& camera, const TMatrix4& rotation, const TVector3& t) {
    EXPECT_MATRIX_NEAR(Product(Translation(t.x, t.y, t.z), rotation), camera.ViewMatrix->Matrix);
}

class CameraNavigation : public ::testing::Test {
  protected:
    void SetUp() override { PlaceOnZAxis(camera); }

    TestGLContext context;
    TCamera camera;
};

struct StepCase {
    bool rotateDrag, moveDrag, alt, inverted;
    double speed;
    double expected;
};

TEST_F(CameraNavigation, StepSize) {
    const double right = 0.31415926535;
    const std::vector<StepCase> cases = {
        {false, false, false, false, 1, 1},         {true, false, false, false, 1, 0.05},
        {false, true, false, false, 1, 0.05},       {true, true, false, false, 1, 0.05},
        {true, false, true, false, 1, 3},           {false, false, true, false, 1, 60},
        {false, false, false, true, 1, -1},         {false, true, false, true, 1, -0.05},
        {true, false, true, true, 1, -3},           {false, false, true, true, 1, -60},
        {false, false, false, false, right, right}, {true, false, false, false, right, right / 20},
    };
    for (const StepCase& c : cases) {
        camera.RotateDrag = c.rotateDrag;
        camera.MoveDrag = c.moveDrag;
        camera.AltLatch = c.alt;
        camera.Inverted = c.inverted;
        camera.SpeedFactor = c.speed;
        EXPECT_DOUBLE_EQ(camera.StepSize(), c.expected)
            << "rotate " << c.rotateDrag << " move " << c.moveDrag << " alt " << c.alt
            << " inverted " << c.inverted << " speed " << c.speed;
    }
}

TEST_F(CameraNavigation, AxisNumbersChooseTheAxis) {
    struct AxisCase {
        TAxisNumber axis;
        TMatrix4 rotation;  // after a turn by 10
        TVector3 shift;     // after a move by 2
    };
    const std::vector<AxisCase> cases = {
        {AxisVertical, RotationX(-10), {0, 2, 0}},
        {AxisHorizontal, RotationY(-10), {2, 0, 0}},
        {AxisScreen, RotationZ(-10), {0, 0, 2}},
        {0, Identity(), {0, 0, 0}},
        {4, Identity(), {0, 0, 0}},
        {255, Identity(), {0, 0, 0}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(int(c.axis));
        TCamera turned, moved;
        PlaceOnZAxis(turned);
        PlaceOnZAxis(moved);
        turned.RotateAboutAxis(c.axis, 10);
        ExpectCameraAt(turned, c.rotation, kStart);
        moved.MoveAlongAxis(c.axis, 2);
        ExpectCameraAt(moved, Identity(),
                       {kStart.x + c.shift.x, kStart.y + c.shift.y, kStart.z + c.shift.z});
    }
}

struct ArrowMoveCase {
    int key;
    TShiftState shift;
    bool shiftLatched;
    bool inverted;
    double speed;
    TVector3 expected;  // the point of rotation, from (1, 2, 3)
};

// Without Shift in this very event the keys move the point of rotation, not the camera.
TEST_F(CameraNavigation, ArrowKeysMoveThePointOfRotation) {
    const double right = 0.31415926535;
    const std::vector<ArrowMoveCase> cases = {
        {KeyUp, 0, false, false, 1, {1, 3, 3}},
        {KeyDown, 0, false, false, 1, {1, 1, 3}},
        {KeyLeft, 0, false, false, 1, {0, 2, 3}},
        {KeyRight, 0, false, false, 1, {2, 2, 3}},
        {KeyPageUp, 0, false, false, 1, {1, 2, 2}},
        {KeyPageDown, 0, false, false, 1, {1, 2, 4}},
        {KeyUp, 0, false, false, right, {1, 2 + right, 3}},
        // Inverted steps by one whole unit, whatever the speed factor.
        {KeyUp, 0, false, true, right, {1, 1, 3}},
        {KeyRight, 0, false, true, 5, {0, 2, 3}},
        {KeyPageUp, 0, false, true, 5, {1, 2, 4}},
        // ALT does not speed up the point; a latched Shift does not turn.
        {KeyUp, ssAlt, false, false, 1, {1, 3, 3}},
        {KeyLeft, 0, true, false, 1, {0, 2, 3}},
    };
    for (const ArrowMoveCase& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        TCamera keyed;
        PlaceOnZAxis(keyed);
        keyed.SetPointOfRotation({1, 2, 3});
        keyed.ShiftLatch = c.shiftLatched;
        keyed.Inverted = c.inverted;
        keyed.SpeedFactor = c.speed;
        const TMatrix4 before = keyed.ViewMatrix->Matrix;
        EXPECT_TRUE(keyed.HandleKeyDown(c.key, c.shift));
        EXPECT_EQ(keyed.PointOfRotation.x, c.expected.x);
        EXPECT_EQ(keyed.PointOfRotation.y, c.expected.y);
        EXPECT_EQ(keyed.PointOfRotation.z, c.expected.z);
        EXPECT_EQ(keyed.ViewMatrix->Matrix, before);
    }
}

struct ArrowTurnCase {
    int key;
    TShiftState shift;
    bool inverted;
    double speed;
    TMatrix4 rotation;
};

// With Shift the keys turn the camera about the screen's axes by StepSize degrees; this is
// also what the auto-rotation timer sends.
TEST_F(CameraNavigation, ShiftedArrowKeysTurnTheCamera) {
    const std::vector<ArrowTurnCase> cases = {
        {KeyUp, ssShift, false, 10, RotationX(10)},
        {KeyDown, ssShift, false, 10, RotationX(-10)},
        {KeyLeft, ssShift, false, 10, RotationY(10)},
        {KeyRight, ssShift, false, 10, RotationY(-10)},
        {KeyPageUp, ssShift, false, 10, RotationZ(10)},
        {KeyPageDown, ssShift, false, 10, RotationZ(-10)},
        {KeyUp, ssShift, true, 10, RotationX(-10)},
        {KeyUp, ssShift | ssAlt, false, 0.5, RotationX(30)},
    };
    for (const ArrowTurnCase& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        TCamera keyed;
        PlaceOnZAxis(keyed);
        keyed.SetPointOfRotation({1, 2, 3});
        keyed.Inverted = c.inverted;
        keyed.SpeedFactor = c.speed;
        EXPECT_TRUE(keyed.HandleKeyDown(c.key, c.shift));
        ExpectCameraAt(keyed, c.rotation, kStart);
        EXPECT_EQ(keyed.PointOfRotation.y, 2);
    }
}

TEST_F(CameraNavigation, CommandKeys) {
    camera.Rotate(10, 20, 30);
    camera.SetPointOfRotation({1, 2, 3});
    const TMatrix4 turned = camera.ViewMatrix->Matrix;

    EXPECT_TRUE(camera.HandleKeyDown(Key0, 0));
    EXPECT_EQ(camera.PointOfRotation.x, 0);
    EXPECT_EQ(camera.PointOfRotation.y, 0);
    EXPECT_EQ(camera.PointOfRotation.z, 0);
    EXPECT_EQ(camera.ViewMatrix->Matrix, turned);

    EXPECT_TRUE(camera.HandleKeyDown(KeyA, 0));
    ExpectCameraAt(camera, Identity(), kStart);

    for (bool expected : {true, false}) {
        EXPECT_TRUE(camera.HandleKeyDown(KeyI, 0));
        EXPECT_EQ(camera.Inverted, expected);
        EXPECT_TRUE(camera.HandleKeyDown(KeyU, 0));
        EXPECT_EQ(camera.CameraAxes, !expected);
    }
}

// Keys that are no command change nothing but still latch the modifiers held with them.
TEST_F(CameraNavigation, OtherKeysReturnFalseButLatch) {
    for (int key : {66, 35, 36, 41, 32, 49, 97}) {
        SCOPED_TRACE("key " + std::to_string(key));
        TCamera keyed;
        PlaceOnZAxis(keyed);
        keyed.SetPointOfRotation({1, 2, 3});
        const TMatrix4 before = keyed.ViewMatrix->Matrix;
        EXPECT_FALSE(keyed.HandleKeyDown(key, ssShift | ssAlt));
        EXPECT_TRUE(keyed.AltLatch);
        EXPECT_TRUE(keyed.ShiftLatch);
        EXPECT_EQ(keyed.ViewMatrix->Matrix, before);
        EXPECT_EQ(keyed.PointOfRotation.y, 2);
        EXPECT_FALSE(keyed.Inverted);
        EXPECT_TRUE(keyed.CameraAxes);
        EXPECT_FALSE(keyed.HandleArrowKey(key, ssShift));
    }
}

TEST_F(CameraNavigation, ModifierLatches) {
    struct Step {
        bool press;
        int key;
        TShiftState shift;
        bool alt, shiftLatch;  // afterwards
    };
    const std::vector<Step> steps = {
        {true, 66, ssShift, false, true},
        {true, 66, 0, false, true},  // a latch outlives the modifier until a release
        {true, 66, ssAlt, true, true},
        {true, KeyA, 0, true, true},
        {false, 0, ssAlt, true, false},  // Shift let go while ALT is held
        {false, 0, 0, false, false},
        {true, KeyUp, ssShift | ssAlt, true, true},
        {false, 0, ssShift | ssAlt, true, true},
        {false, 0, ssShift, false, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.press) {
            camera.HandleKeyDown(s.key, s.shift);
        } else {
            camera.HandleKeyUp(s.shift);
        }
        EXPECT_EQ(camera.AltLatch, s.alt) << "step " << i;
        EXPECT_EQ(camera.ShiftLatch, s.shiftLatch) << "step " << i;
    }
}

TEST_F(CameraNavigation, ButtonsAndWindowCrossingsEndDragsAndLatches) {
    camera.HandleMouseDown(TMouseButton::mbRight, 1, 2);
    camera.HandleMouseDown(TMouseButton::mbLeft, 3, 4);
    EXPECT_TRUE(camera.RotateDrag);
    EXPECT_TRUE(camera.MoveDrag);
    EXPECT_EQ(camera.LastMouseX, 3);
    EXPECT_EQ(camera.LastMouseY, 4);
    camera.HandleMouseUp(TMouseButton::mbMiddle);
    EXPECT_TRUE(camera.RotateDrag && camera.MoveDrag);
    camera.HandleMouseUp(TMouseButton::mbLeft);
    EXPECT_TRUE(camera.RotateDrag);
    EXPECT_FALSE(camera.MoveDrag);
    camera.HandleMouseUp(TMouseButton::mbRight);
    EXPECT_FALSE(camera.RotateDrag);

    camera.HandleKeyDown(66, ssShift | ssAlt);
    camera.HandleMouseDown(TMouseButton::mbRight, 0, 0);
    camera.HandleMouseDown(TMouseButton::mbLeft, 0, 0);
    camera.CancelDrag();  // entering the window
    EXPECT_FALSE(camera.RotateDrag || camera.MoveDrag);
    EXPECT_TRUE(camera.AltLatch && camera.ShiftLatch);

    camera.HandleMouseDown(TMouseButton::mbLeft, 0, 0);
    camera.ResetInputState();  // leaving it
    EXPECT_FALSE(camera.RotateDrag || camera.MoveDrag || camera.AltLatch || camera.ShiftLatch);
}

struct DragCase {
    std::string name;
    std::vector<TMouseButton> buttons;
    bool shiftLatch, altLatch, inverted, cameraAxes;
    int toX, toY;  // from (100, 100)
    TMatrix4 rotation;
    TVector3 translation;
};

// One drag step per case, s = 0.05 (x 60 with ALT): dv is downward, dh rightward motion.
TEST_F(CameraNavigation, DragsTurnAndMove) {
    const TVector3 movedAfterTurn = TransformDirection(RotationY(-10), {-10, 0, 0});
    const std::vector<DragCase> cases = {
        {"turn, down",
         {TMouseButton::mbRight},
         false,
         false,
         false,
         true,
         100,
         300,
         RotationX(-10),
         kStart},
        {"turn, right",
         {TMouseButton::mbRight},
         false,
         false,
         false,
         true,
         300,
         100,
         RotationY(-10),
         kStart},
        // The vertical turn comes first; the horizontal one then uses the turned axes.
        {"turn, diagonal",
         {TMouseButton::mbRight},
         false,
         false,
         false,
         true,
         300,
         300,
         Product(RotationY(-10), RotationX(-10)),
         kStart},
        {"turn, inverted",
         {TMouseButton::mbRight},
         false,
         false,
         true,
         true,
         100,
         300,
         RotationX(10),
         kStart},
        {"roll with Shift latched",
         {TMouseButton::mbRight},
         true,
         false,
         false,
         true,
         200,
         200,
         RotationZ(-10),
         kStart},
        {"roll cancelled out",
         {TMouseButton::mbRight},
         true,
         false,
         false,
         true,
         200,
         0,
         Identity(),
         kStart},
        {"move, down",
         {TMouseButton::mbLeft},
         false,
         false,
         false,
         true,
         100,
         120,
         Identity(),
         {0, 1, -10}},
        {"move, right",
         {TMouseButton::mbLeft},
         false,
         false,
         false,
         true,
         120,
         100,
         Identity(),
         {-1, 0, -10}},
        {"move with ALT",
         {TMouseButton::mbLeft},
         false,
         true,
         false,
         true,
         120,
         100,
         Identity(),
         {-60, 0, -10}},
        {"move along the screen axis",
         {TMouseButton::mbLeft},
         true,
         false,
         false,
         true,
         120,
         120,
         Identity(),
         {0, 0, -8}},
        // Scene axes make the order visible: the move goes along the turned x axis.
        {"both buttons turn, then move",
         {TMouseButton::mbRight, TMouseButton::mbLeft},
         false,
         false,
         false,
         false,
         300,
         100,
         RotationY(-10),
         {movedAfterTurn.x, movedAfterTurn.y, -10 + movedAfterTurn.z}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCamera dragged;
        PlaceOnZAxis(dragged);
        dragged.ShiftLatch = c.shiftLatch;
        dragged.AltLatch = c.altLatch;
        dragged.Inverted = c.inverted;
        dragged.CameraAxes = c.cameraAxes;
        for (TMouseButton button : c.buttons) {
            dragged.HandleMouseDown(button, 100, 100);
        }
        EXPECT_TRUE(dragged.HandleMouseMove(c.toX, c.toY));
        ExpectCameraAt(dragged, c.rotation, c.translation);
        EXPECT_EQ(dragged.MouseDeltaX, 100 - c.toX);
        EXPECT_EQ(dragged.MouseDeltaY, 100 - c.toY);
        EXPECT_EQ(dragged.LastMouseX, c.toX);
        EXPECT_EQ(dragged.LastMouseY, c.toY);
        EXPECT_EQ(dragged.DragSumVertical, 0);
        EXPECT_EQ(dragged.DragSumHorizontal, 0);
    }
}

// A latch set by a key press turns the right-button drag into a roll until a key release
// without Shift.
TEST_F(CameraNavigation, ShiftLatchRollsUntilReleased) {
    camera.HandleKeyDown(66, ssShift);
    camera.HandleMouseDown(TMouseButton::mbRight, 0, 0);
    camera.HandleMouseMove(0, 200);
    ExpectCameraAt(camera, RotationZ(-10), kStart);
    camera.HandleKeyUp(0);
    camera.HandleMouseMove(0, 400);
    ExpectCameraAt(camera, Product(RotationX(-10), RotationZ(-10)), kStart);
}

TEST_F(CameraNavigation, MotionWithoutDragChangesNothing) {
    const TMatrix4 before = camera.ViewMatrix->Matrix;
    camera.HandleMouseDown(TMouseButton::mbMiddle, 7, 8);  // records the place only
    EXPECT_FALSE(camera.HandleMouseMove(50, 60));
    EXPECT_EQ(camera.LastMouseX, 7);
    EXPECT_EQ(camera.LastMouseY, 8);
    EXPECT_EQ(camera.MouseDeltaX, 0);

    // A drag to the very same place is handled but turns and moves nothing.
    camera.HandleMouseDown(TMouseButton::mbRight, 50, 60);
    camera.HandleMouseDown(TMouseButton::mbLeft, 50, 60);
    EXPECT_TRUE(camera.HandleMouseMove(50, 60));
    EXPECT_EQ(camera.ViewMatrix->Matrix, before);
}

struct WheelCase {
    std::string name;
    bool rotateDrag, moveDrag, alt;
    int delta;
    TMatrix4 rotation;
    double z;  // of M's translation
};

TEST_F(CameraNavigation, WheelMovesOrRollsAlongTheScreenAxis) {
    const std::vector<WheelCase> cases = {
        {"one notch", false, false, false, 120, Identity(), -10 + 1.0 / 3},
        {"one notch back", false, false, false, -240, Identity(), -10 - 2.0 / 3},
        {"left button held", false, true, false, 120, Identity(), -10 + 0.05 / 3},
        {"right button held", true, false, false, 120, RotationZ(-0.6), -10},
        {"right button and ALT", true, false, true, 120, RotationZ(-36), -10},
        {"small delta", false, false, false, 1, Identity(), -10 + 1.0 / 360},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCamera wheeled;
        PlaceOnZAxis(wheeled);
        wheeled.RotateDrag = c.rotateDrag;
        wheeled.MoveDrag = c.moveDrag;
        wheeled.AltLatch = c.alt;
        EXPECT_TRUE(wheeled.HandleMouseWheel(c.delta));
        ExpectCameraAt(wheeled, c.rotation, {0, 0, c.z});
    }
}

// Positions far apart must not overflow the 32-bit deltas.
TEST_F(CameraNavigation, ExtremeMousePositionsRaiseNothing) {
    camera.HandleMouseDown(TMouseButton::mbMiddle, 0, 0);
    camera.HandleMouseDown(TMouseButton::mbRight, INT32_MIN, INT32_MAX);
    EXPECT_TRUE(camera.HandleMouseMove(INT32_MAX, INT32_MIN));
    EXPECT_EQ(camera.MouseDeltaX, 1);
    EXPECT_EQ(camera.MouseDeltaY, -1);
}

}  // namespace
