/*
 * Checks how TCamera turns keys, mouse buttons, drags and the wheel into changes of its view
 * matrix, its point of rotation and its input flags. The table tests on the matrix give each case
 * a fresh camera placed on the z axis, set its flags, send one event and compare the result with a
 * hand-computed turn and shift. Other tests send a sequence of events to the fixture's camera,
 * where order matters because latches, drag flags and the last mouse place carry over. The sizes
 * expected for shifted arrows, drags and the wheel all build on the step that the StepSize test
 * pins down.
 */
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
    // The up vector must not be parallel to the line of sight; y up with the view along -z leaves
    // M without any rotation.
    camera.PositionCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
}

// Translation of M, not the eye's place: the eye at z = +10 puts the origin at z = -10 in eye
// coordinates.
const TVector3 kStart{0, 0, -10};

// Builds M as T(t) * R, so a point is turned first and shifted afterwards. A turn about the point
// of rotation changes only R, which is why the tests for pure turns pass kStart unchanged as t.
void ExpectCameraAt(const TCamera& camera, const TMatrix4& rotation, const TVector3& t) {
    EXPECT_MATRIX_NEAR(Product(Translation(t.x, t.y, t.z), rotation), camera.ViewMatrix->Matrix);
}

// Members are constructed in declaration order and destroyed in reverse, so the context exists
// before the camera and outlives it. The cameras created inside the tests live within that span
// too.
class CameraNavigation : public ::testing::Test {
  protected:
    // Runs before each test body, so every test starts from the same placement and no state passes
    // from one test to the next.
    void SetUp() override { PlaceOnZAxis(camera); }

    TestGLContext context;
    TCamera camera;
};

// The defaults describe a camera with no input and a speed of 1, so a case names just what it
// changes. Without a default, expected has to be given by each case.
struct StepCase {
    bool rotateDrag = false;
    bool moveDrag = false;
    bool alt = false;
    bool inverted = false;
    double speed = 1;
    double expected;
};

// The step is the speed factor, divided by 20 during a drag, multiplied by 60 with ALT and negated
// when inverted. Both drags together still divide only once: 0.05, not 0.0025. Drag and ALT
// combine to 1 / 20 * 60 = 3.
TEST_F(CameraNavigation, StepSize) {
    const double right = 0.31415926535;
    const std::vector<StepCase> cases = {
        {.expected = 1},
        {.rotateDrag = true, .expected = 0.05},
        {.moveDrag = true, .expected = 0.05},
        {.rotateDrag = true, .moveDrag = true, .expected = 0.05},
        {.rotateDrag = true, .alt = true, .expected = 3},
        {.alt = true, .expected = 60},
        {.inverted = true, .expected = -1},
        {.moveDrag = true, .inverted = true, .expected = -0.05},
        {.rotateDrag = true, .alt = true, .inverted = true, .expected = -3},
        {.alt = true, .inverted = true, .expected = -60},
        {.speed = right, .expected = right},
        {.rotateDrag = true, .speed = right, .expected = right / 20},
    };
    for (const StepCase& c : cases) {
        // All five inputs are written in each pass because the cases share the fixture's camera;
        // one left out would keep the previous case's value.
        camera.RotateDrag = c.rotateDrag;
        camera.MoveDrag = c.moveDrag;
        camera.AltLatch = c.alt;
        camera.Inverted = c.inverted;
        camera.SpeedFactor = c.speed;
        // Compares to within a few units in the last place, since 1 / 20 * 60 need not come out as
        // exactly 3 in binary.
        EXPECT_DOUBLE_EQ(camera.StepSize(), c.expected)
            << "rotate " << c.rotateDrag << " move " << c.moveDrag << " alt " << c.alt
            << " inverted " << c.inverted << " speed " << c.speed;
    }
}

// A turn by +10 appears in M as -10 degrees, while a move by +2 appears as +2, so the two calls
// differ in sign. Numbers that name no axis must leave the camera as it was.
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
        // Two cameras keep the turn and the shift apart, so each can be compared with its own
        // plain expectation.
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

// shift holds the modifiers sent with the event, shiftLatched the latch left by an earlier one.
// They are separate because only the first decides between moving the point and turning the
// camera.
struct ArrowMoveCase {
    int key;
    TShiftState shift = 0;
    bool shiftLatched = false;
    bool inverted = false;
    double speed = 1;
    TVector3 expected;  // the point of rotation, from (1, 2, 3)
};

// Without Shift in this very event the keys move the point of rotation, not the camera.
TEST_F(CameraNavigation, ArrowKeysMoveThePointOfRotation) {
    const double right = 0.31415926535;
    // Each key adds or subtracts the signed speed factor on one coordinate. For KeyRight inverted
    // at speed 5, x goes from 1 to 1 + (-5) = -4; for KeyPageUp, which subtracts, z goes from 3 to
    // 3 - (-5) = 8.
    const std::vector<ArrowMoveCase> cases = {
        {.key = KeyUp, .expected = {1, 3, 3}},
        {.key = KeyDown, .expected = {1, 1, 3}},
        {.key = KeyLeft, .expected = {0, 2, 3}},
        {.key = KeyRight, .expected = {2, 2, 3}},
        {.key = KeyPageUp, .expected = {1, 2, 2}},
        {.key = KeyPageDown, .expected = {1, 2, 4}},
        {.key = KeyUp, .speed = right, .expected = {1, 2 + right, 3}},
        // Inverted steps by the negated speed factor.
        {.key = KeyUp, .inverted = true, .speed = right, .expected = {1, 2 - right, 3}},
        {.key = KeyRight, .inverted = true, .speed = 5, .expected = {-4, 2, 3}},
        {.key = KeyPageUp, .inverted = true, .speed = 5, .expected = {1, 2, 8}},
        // ALT does not speed up the point; a latched Shift does not turn.
        {.key = KeyUp, .shift = ssAlt, .expected = {1, 3, 3}},
        {.key = KeyLeft, .shiftLatched = true, .expected = {0, 2, 3}},
    };
    for (const ArrowMoveCase& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        TCamera keyed;
        PlaceOnZAxis(keyed);
        // Three different coordinates, none of them zero, make a change on the wrong axis visible.
        keyed.SetPointOfRotation({1, 2, 3});
        keyed.ShiftLatch = c.shiftLatched;
        keyed.Inverted = c.inverted;
        keyed.SpeedFactor = c.speed;
        const TMatrix4 before = keyed.ViewMatrix->Matrix;
        EXPECT_TRUE(keyed.HandleKeyDown(c.key, c.shift));
        EXPECT_EQ(keyed.PointOfRotation.x, c.expected.x);
        EXPECT_EQ(keyed.PointOfRotation.y, c.expected.y);
        EXPECT_EQ(keyed.PointOfRotation.z, c.expected.z);
        // Exact equality is intended: these keys must not recompute or re-store M with different
        // rounding, only change the point.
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
    // In the last case ALT arrives with the key itself and the expected turn is 0.5 * 60 = 30
    // degrees, so the ALT latch has to be set before the step size is taken.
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
        // The translation stays at kStart although the point of rotation is (1, 2, 3): M places
        // that point on the screen and does not contain its scene coordinates.
        ExpectCameraAt(keyed, c.rotation, kStart);
        // Shows that KeyUp and KeyDown turned the camera instead of also moving the point, since y
        // is the coordinate they would change.
        EXPECT_EQ(keyed.PointOfRotation.y, 2);
    }
}

TEST_F(CameraNavigation, CommandKeys) {
    // A turn and a point away from the origin give the reset keys something to undo; on a fresh
    // placement their checks would pass without any effect.
    camera.Rotate(10, 20, 30);
    camera.SetPointOfRotation({1, 2, 3});
    const TMatrix4 turned = camera.ViewMatrix->Matrix;

    // Key0 puts the point back at the origin and must leave the turn alone, which KeyA then
    // removes.
    EXPECT_TRUE(camera.HandleKeyDown(Key0, 0));
    EXPECT_EQ(camera.PointOfRotation.x, 0);
    EXPECT_EQ(camera.PointOfRotation.y, 0);
    EXPECT_EQ(camera.PointOfRotation.z, 0);
    EXPECT_EQ(camera.ViewMatrix->Matrix, turned);

    EXPECT_TRUE(camera.HandleKeyDown(KeyA, 0));
    // Only the rotation is dropped. The translation is still kStart because the earlier Rotate did
    // not change it.
    ExpectCameraAt(camera, Identity(), kStart);

    // Two passes show that both keys toggle. Inverted starts false and CameraAxes true, so they
    // are always opposite here, and the second pass brings both back to their start.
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
        // Both modifiers are sent so that a key wrongly taken for an arrow would turn the camera
        // and show up in M.
        EXPECT_FALSE(keyed.HandleKeyDown(key, ssShift | ssAlt));
        EXPECT_TRUE(keyed.AltLatch);
        EXPECT_TRUE(keyed.ShiftLatch);
        EXPECT_EQ(keyed.ViewMatrix->Matrix, before);
        EXPECT_EQ(keyed.PointOfRotation.y, 2);
        EXPECT_FALSE(keyed.Inverted);
        EXPECT_TRUE(keyed.CameraAxes);
        // Asks the arrow handler directly as well, since it too must report that the key is not
        // its own.
        EXPECT_FALSE(keyed.HandleArrowKey(key, ssShift));
    }
}

// A press only adds latches, while a release keeps just those whose modifier is still held. The
// steps run on one camera and each starts from the latches the previous step left, so their order
// is part of the test.
TEST_F(CameraNavigation, ModifierLatches) {
    // A key press (key > 0) or a release (key 0) with these modifiers, and the latches after.
    struct Step {
        int key;
        TShiftState shift;
        bool altLatch;
        bool shiftLatch;
    };
    // Zero marks a release in this table only; HandleKeyUp receives the remaining modifiers and no
    // key.
    const int release = 0;
    const int keyB = 66;
    const std::vector<Step> steps = {
        {.key = keyB, .shift = ssShift, .altLatch = false, .shiftLatch = true},
        // A latch outlives the modifier until a release.
        {.key = keyB, .shift = 0, .altLatch = false, .shiftLatch = true},
        {.key = keyB, .shift = ssAlt, .altLatch = true, .shiftLatch = true},
        {.key = KeyA, .shift = 0, .altLatch = true, .shiftLatch = true},
        // Shift let go while ALT is held.
        {.key = release, .shift = ssAlt, .altLatch = true, .shiftLatch = false},
        {.key = release, .shift = 0, .altLatch = false, .shiftLatch = false},
        {.key = KeyUp, .shift = ssShift | ssAlt, .altLatch = true, .shiftLatch = true},
        {.key = release, .shift = ssShift | ssAlt, .altLatch = true, .shiftLatch = true},
        {.key = release, .shift = ssShift, .altLatch = false, .shiftLatch = true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.key != release) {
            camera.HandleKeyDown(s.key, s.shift);
        } else {
            camera.HandleKeyUp(s.shift);
        }
        EXPECT_EQ(camera.AltLatch, s.altLatch) << "step " << i;
        EXPECT_EQ(camera.ShiftLatch, s.shiftLatch) << "step " << i;
    }
}

TEST_F(CameraNavigation, ButtonsAndWindowCrossingsEndDragsAndLatches) {
    camera.HandleMouseDown(TMouseButton::mbRight, 1, 2);
    camera.HandleMouseDown(TMouseButton::mbLeft, 3, 4);
    EXPECT_TRUE(camera.RotateDrag);
    EXPECT_TRUE(camera.MoveDrag);
    // The second press overwrites the place stored by the first, so a drag with both buttons is
    // measured from the latest press.
    EXPECT_EQ(camera.LastMouseX, 3);
    EXPECT_EQ(camera.LastMouseY, 4);
    // Releasing a button that drives no drag must not end the drags of the others.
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
    // CancelDrag ends the drags but keeps the latches; ResetInputState below clears both.
    EXPECT_TRUE(camera.AltLatch && camera.ShiftLatch);

    camera.HandleMouseDown(TMouseButton::mbLeft, 0, 0);
    camera.ResetInputState();  // leaving it
    EXPECT_FALSE(camera.RotateDrag || camera.MoveDrag || camera.AltLatch || camera.ShiftLatch);
}

// A drag from (100, 100) to (toX, toY) and where it leaves the camera.
struct DragCase {
    std::string name;
    std::vector<TMouseButton> buttons;
    bool shiftLatch = false;
    bool altLatch = false;
    bool inverted = false;
    bool cameraAxes = true;
    int toX = 100;
    int toY = 100;
    TMatrix4 rotation = Identity();
    TVector3 translation = kStart;
};

// One drag step per case, s = 0.05 (x 60 with ALT): dv is downward, dh rightward motion.
TEST_F(CameraNavigation, DragsTurnAndMove) {
    // With scene axes the shift is applied inside the turn, so 200 pixels * 0.05 = 10 units along
    // -x are themselves turned by RotationY(-10). Moving first would instead leave the translation
    // at (-10, 0, -10).
    const TVector3 movedAfterTurn = TransformDirection(RotationY(-10), {-10, 0, 0});
    // Turns: 200 pixels * 0.05 = 10 degrees. Moves: 20 pixels * 0.05 = 1 unit, or 20 * 3 = 60 with
    // ALT. With Shift latched both directions are added: 100 + 100 pixels roll by 10 degrees, 100
    // right and 100 up cancel to nothing, and 20 + 20 pixels move z by 2, from -10 to -8.
    const std::vector<DragCase> cases = {
        {.name = "turn, down",
         .buttons = {TMouseButton::mbRight},
         .toX = 100,
         .toY = 300,
         .rotation = RotationX(-10)},
        {.name = "turn, right",
         .buttons = {TMouseButton::mbRight},
         .toX = 300,
         .toY = 100,
         .rotation = RotationY(-10)},
        // The vertical turn comes first; the horizontal one then uses the turned axes.
        {.name = "turn, diagonal",
         .buttons = {TMouseButton::mbRight},
         .toX = 300,
         .toY = 300,
         .rotation = Product(RotationY(-10), RotationX(-10))},
        {.name = "turn, inverted",
         .buttons = {TMouseButton::mbRight},
         .inverted = true,
         .toX = 100,
         .toY = 300,
         .rotation = RotationX(10)},
        {.name = "roll with Shift latched",
         .buttons = {TMouseButton::mbRight},
         .shiftLatch = true,
         .toX = 200,
         .toY = 200,
         .rotation = RotationZ(-10)},
        {.name = "roll cancelled out",
         .buttons = {TMouseButton::mbRight},
         .shiftLatch = true,
         .toX = 200,
         .toY = 0},
        {.name = "move, down",
         .buttons = {TMouseButton::mbLeft},
         .toX = 100,
         .toY = 120,
         .translation = {0, 1, -10}},
        {.name = "move, right",
         .buttons = {TMouseButton::mbLeft},
         .toX = 120,
         .toY = 100,
         .translation = {-1, 0, -10}},
        {.name = "move with ALT",
         .buttons = {TMouseButton::mbLeft},
         .altLatch = true,
         .toX = 120,
         .toY = 100,
         .translation = {-60, 0, -10}},
        {.name = "move along the screen axis",
         .buttons = {TMouseButton::mbLeft},
         .shiftLatch = true,
         .toX = 120,
         .toY = 120,
         .translation = {0, 0, -8}},
        // Scene axes make the order visible: the move goes along the turned x axis.
        {.name = "both buttons turn, then move",
         .buttons = {TMouseButton::mbRight, TMouseButton::mbLeft},
         .cameraAxes = false,
         .toX = 300,
         .toY = 100,
         .rotation = RotationY(-10),
         .translation = {movedAfterTurn.x, movedAfterTurn.y, -10 + movedAfterTurn.z}},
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
            // All presses happen at the same place, so the one move that follows covers the same
            // distance for both drags.
            dragged.HandleMouseDown(button, 100, 100);
        }
        EXPECT_TRUE(dragged.HandleMouseMove(c.toX, c.toY));
        ExpectCameraAt(dragged, c.rotation, c.translation);
        // Deltas are the old place minus the new one, so motion to the right or downward gives
        // negative values.
        EXPECT_EQ(dragged.MouseDeltaX, 100 - c.toX);
        EXPECT_EQ(dragged.MouseDeltaY, 100 - c.toY);
        EXPECT_EQ(dragged.LastMouseX, c.toX);
        EXPECT_EQ(dragged.LastMouseY, c.toY);
        // Both sums are back at zero after the move, so no remainder is added to the next one.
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
    // The right button is still down: letting go of Shift changes what the drag does without
    // ending it.
    camera.HandleKeyUp(0);
    camera.HandleMouseMove(0, 400);
    // The second move counts from the last place, 400 - 200 = 200 pixels, so it adds 10 degrees
    // and not 20. Its turn stands on the left because it acts about the screen's axes, after the
    // roll.
    ExpectCameraAt(camera, Product(RotationX(-10), RotationZ(-10)), kStart);
}

TEST_F(CameraNavigation, MotionWithoutDragChangesNothing) {
    const TMatrix4 before = camera.ViewMatrix->Matrix;
    camera.HandleMouseDown(TMouseButton::mbMiddle, 7, 8);  // records the place only
    EXPECT_FALSE(camera.HandleMouseMove(50, 60));
    // A move without a drag is not recorded either; the stored place remains that of the press.
    EXPECT_EQ(camera.LastMouseX, 7);
    EXPECT_EQ(camera.LastMouseY, 8);
    EXPECT_EQ(camera.MouseDeltaX, 0);

    // A drag to the very same place is handled but turns and moves nothing.
    camera.HandleMouseDown(TMouseButton::mbRight, 50, 60);
    camera.HandleMouseDown(TMouseButton::mbLeft, 50, 60);
    // The result tells whether a drag was active, not whether the matrix changed.
    EXPECT_TRUE(camera.HandleMouseMove(50, 60));
    EXPECT_EQ(camera.ViewMatrix->Matrix, before);
}

struct WheelCase {
    std::string name;
    bool rotateDrag = false;
    bool moveDrag = false;
    bool alt = false;
    int delta;
    TMatrix4 rotation = Identity();
    double z;  // of M's translation
};

// A move is delta / 360 times the step size, so 120 gives 1/3. With the right button held it
// becomes a roll of delta / 10 times the step size in degrees: 120 / 10 * 0.05 = 0.6, or 36 with
// ALT. A delta of 1 still has an effect, so the division must not be done in integers.
TEST_F(CameraNavigation, WheelMovesOrRollsAlongTheScreenAxis) {
    const std::vector<WheelCase> cases = {
        {.name = "one notch", .delta = 120, .z = -10 + 1.0 / 3},
        {.name = "one notch back", .delta = -240, .z = -10 - 2.0 / 3},
        {.name = "left button held", .moveDrag = true, .delta = 120, .z = -10 + 0.05 / 3},
        {.name = "right button held",
         .rotateDrag = true,
         .delta = 120,
         .rotation = RotationZ(-0.6),
         .z = -10},
        {.name = "right button and ALT",
         .rotateDrag = true,
         .alt = true,
         .delta = 120,
         .rotation = RotationZ(-36),
         .z = -10},
        {.name = "small delta", .delta = 1, .z = -10 + 1.0 / 360},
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
    // The differences wrap modulo 2^32: INT32_MIN - INT32_MAX = -2^32 + 1 becomes 1, and the
    // reverse, 2^32 - 1, becomes -1. The subtraction must therefore not be a plain signed 32-bit
    // one, whose overflow is undefined.
    EXPECT_EQ(camera.MouseDeltaX, 1);
    EXPECT_EQ(camera.MouseDeltaY, -1);
}

}  // namespace
