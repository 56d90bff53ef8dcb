/*
 * Sends synthetic mouse, wheel, key, enter and leave events to a real main window and checks what
 * they do to its two cameras, cursor, timer and labels. The fixture makes a new form for each
 * test, with the timer stopped. Most tests copy the view matrices, send input and compare the
 * result with a product worked out by hand, in which the right camera takes `kRightSpeed` of the
 * left one's step. The matrices are column-major with the translation in elements 12 to 14, and a
 * step is multiplied on from the left, so it acts along the camera's own axes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "platform/Cursors.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/MatrixExpectations.h"
#include "tests/TestSupport.h"

namespace {

using namespace expect;

// Step of the right camera for a step of 1 by the left. It has to equal the camera's `SpeedFactor`
// to the last bit, as the reset test compares the two with EXPECT_EQ.
constexpr double kRightSpeed = 0.31415926535;
// The camera matrices come back through OpenGL's single-precision matrix stack.
constexpr double kReadBack = 1e-4;

// Shared set-up and event helpers. Input goes to the view windows or the form, while results are
// read from the form's public members.
class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        // The automatic rotation would turn the cameras between the steps of a test.
        form->Timer1->stop();
        // The view windows are looked up only once the form is shown. A failed assertion here
        // makes GoogleTest skip the test body, so the tests can use `left` and `right` without
        // checking them.
        ASSERT_TRUE(ShowWithBothViews(*form));
        left = ViewWindow(form->DCLeft);
        right = ViewWindow(form->DCRight);
    }

    // Returns a copy, so a matrix kept from before an event doesn't change with the camera.
    TMatrix4 M(const TCamera* camera) const { return camera->ViewMatrix->Matrix; }

    // As the window system delivers keys: a modifier key's own press or release carries the
    // modifier state from before it (Qt's QKeyEvent corrects that for the modifier itself).
    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers before = Qt::NoModifier) {
        ::SendKey(form.get(), type, key, before);
    }

    // `delta` is the vertical angle delta, 120 for one notch. The event carries the buttons that
    // Qt currently counts as held, so a QTest::mousePress beforehand makes this a turn with that
    // button down. It carries no keyboard modifiers; those can only come from earlier key events.
    // sendEvent delivers at once, so the effect can be checked on return.
    void Wheel(QWindow* surface, int delta) {
        const QPointF at(50, 50);
        QWheelEvent event(at, surface->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          QGuiApplication::mouseButtons(), Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(surface, &event);
    }

    // Sends the event alone, without moving a pointer; a change of panel takes a Leave on one
    // surface and then an Enter on the other.
    void Enter(QWindow* surface) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), surface->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(surface, &event);
    }

    void Leave(QWindow* surface) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(surface, &event);
    }

    std::unique_ptr<TForm1> form;
    // Found in SetUp and not owned here.
    QWindow* left = nullptr;
    QWindow* right = nullptr;
};

// Dragging right by 10 and down by 4 with the left button moves by 0.05 per pixel, the right
// camera by its speed factor of that.
TEST_F(Input, ALeftDragMovesBothCamerasTheRightOneInSmallerSteps) {
    const TMatrix4 leftBefore = M(form->CameraLeft);
    const TMatrix4 rightBefore = M(form->CameraRight);
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(left, QPoint(110, 104));
    // Ten pixels right give -0.5 and four down give +0.2, as screen y grows downwards while the
    // camera's y grows upwards. The right camera gets about -0.157 and 0.063.
    const double dx = -0.05 * 10, dy = 0.05 * 4;
    EXPECT_MATRIX_NEAR(Product(Translation(dx, dy, 0), leftBefore), M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(Product(Translation(dx * kRightSpeed, dy * kRightSpeed, 0), rightBefore),
                       M(form->CameraRight));
    QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(110, 104));
    // The release went to the left view only, yet the drag has to end on both cameras.
    EXPECT_FALSE(form->CameraLeft->MoveDrag);
    EXPECT_FALSE(form->CameraRight->MoveDrag);
}

// A right drag turns about the screen's axes through the point of rotation, which stays put.
TEST_F(Input, ARightDragTurnsBothCameras) {
    const TMatrix4 leftBefore = M(form->CameraLeft);
    const TMatrix4 rightBefore = M(form->CameraRight);
    // The drag runs in the right view this time: the smaller step belongs to the right camera, not
    // to the view under the pointer.
    QTest::mousePress(right, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(right, QPoint(110, 100));
    // Multiplying the rotation on from the left would swing the translation round as well. The
    // point of rotation is still the origin here, and its place in camera space is that
    // translation, so the old elements 12 to 14 are put back. Ten pixels make half a degree.
    const auto turned = [](const TMatrix4& m, double degrees) {
        return WithTranslation(Product(RotationY(degrees), m), m[12], m[13], m[14]);
    };
    EXPECT_MATRIX_NEAR(turned(leftBefore, -0.5), M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(turned(rightBefore, -0.5 * kRightSpeed), M(form->CameraRight));
}

TEST_F(Input, TheWheelDolliesAndWithTheRightButtonRolls) {
    TMatrix4 leftBefore = M(form->CameraLeft);
    TMatrix4 rightBefore = M(form->CameraRight);
    Wheel(left, 120);
    // One notch moves the left camera by 1/3 along its z axis and the right one by about 0.105.
    EXPECT_MATRIX_NEAR(Product(Translation(0, 0, 1.0 / 3), leftBefore), M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(Product(Translation(0, 0, kRightSpeed / 3), rightBefore),
                       M(form->CameraRight));

    // Read again, because the dolly above has already moved both cameras.
    leftBefore = M(form->CameraLeft);
    rightBefore = M(form->CameraRight);
    // Left pressed on purpose, so that the wheel event that follows reports the right button as
    // held and rolls by 0.6 degrees instead of dollying.
    QTest::mousePress(right, Qt::RightButton, {}, QPoint(30, 30));
    Wheel(right, 120);
    const auto rolled = [](const TMatrix4& m, double degrees) {
        return WithTranslation(Product(RotationZ(degrees), m), m[12], m[13], m[14]);
    };
    EXPECT_MATRIX_NEAR(rolled(leftBefore, -0.6), M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(rolled(rightBefore, -0.6 * kRightSpeed), M(form->CameraRight));
}

TEST_F(Input, ShiftLatchedByAKeyTurnsARightDragIntoARoll) {
    SendKey(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_TRUE(form->CameraLeft->ShiftLatch);
    EXPECT_TRUE(form->CameraRight->ShiftLatch);
    const TMatrix4 before = M(form->CameraLeft);
    // The mouse events carry no modifiers, so only the latch set by the key press can turn this
    // drag into a roll. Without it the same ten pixels would turn by -0.5 degrees about y, not z.
    QTest::mousePress(left, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(left, QPoint(110, 100));
    EXPECT_MATRIX_NEAR(
        WithTranslation(Product(RotationZ(-0.5), before), before[12], before[13], before[14]),
        M(form->CameraLeft));
}

// The steps run in order on one window, and each starts from the state the one before left behind.
// The expected cursor is 3 with the pointer over a view and no drag, 1 after a left press, 2 after
// a right or middle press and 0 after a leave.
TEST_F(Input, TheCursorFollowsButtonsAndThePointer) {
    struct Step {
        const char* what;
        std::function<void()> act;
        int cursor;
    };
    const Step steps[] = {
        {"start", [] {}, 3},
        {"left press",
         [&] {
             QTest::mousePress(left, Qt::LeftButton, {}, {9, 9});
         },
         1},
        {"left release",
         [&] {
             QTest::mouseRelease(left, Qt::LeftButton, {}, {9, 9});
         },
         3},
        {"right press",
         [&] {
             QTest::mousePress(left, Qt::RightButton, {}, {9, 9});
         },
         2},
        {"middle press",
         [&] {
             // The right button is still down from the step before and is not released afterwards
             // either; letting the middle one go is still expected to bring back cursor 3.
             QTest::mousePress(left, Qt::MiddleButton, {}, {9, 9});
         },
         2},
        {"middle release",
         [&] {
             QTest::mouseRelease(left, Qt::MiddleButton, {}, {9, 9});
         },
         3},
        {"leave", [&] { Leave(left); }, 0},
        {"enter", [&] { Enter(right); }, 3},
        {"press on the window",
         [&] {
             QTest::mousePress(form.get(), Qt::LeftButton, {}, {5, 590});
         },
         1},
        {"leave a label",
         [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(form->Label2, &leave);
         },
         0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(ApplicationCursor(), step.cursor) << step.what;
    }
}

TEST_F(Input, MovingFromOnePanelToTheOtherEndsTheDrag) {
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(form->CameraLeft->MoveDrag);
    // No release is sent, so the left button still counts as held when the pointer arrives in the
    // other view. The drag has to end through the change of panel itself, or the move below would
    // carry it on.
    Leave(left);
    Enter(right);
    EXPECT_FALSE(form->CameraLeft->MoveDrag);
    EXPECT_FALSE(form->CameraRight->MoveDrag);
    const TMatrix4 before = M(form->CameraLeft);
    QTest::mouseMove(right, QPoint(150, 120));
    EXPECT_MATRIX_NEAR(before, M(form->CameraLeft));
}

TEST_F(Input, DTogglesTheTimerAndXYZOnlyTheirFlags) {
    // SetUp stopped the timer; it is started here so that the first D has something to switch off.
    form->Timer1->start();
    SendKey(QEvent::KeyPress, Qt::Key_D);
    EXPECT_FALSE(form->Timer1->isActive());
    SendKey(QEvent::KeyPress, Qt::Key_D);
    EXPECT_TRUE(form->Timer1->isActive());
    // Stopped again so that no tick can turn the camera between the copy and the comparison.
    form->Timer1->stop();

    const TMatrix4 before = M(form->CameraLeft);
    SendKey(QEvent::KeyPress, Qt::Key_X);
    SendKey(QEvent::KeyPress, Qt::Key_Y);
    SendKey(QEvent::KeyPress, Qt::Key_Z);
    // X and Z start off and Y starts on, so one press of each key flips all three. The unchanged
    // matrix shows that the keys themselves turn nothing.
    EXPECT_TRUE(form->AutoRotateX);
    EXPECT_FALSE(form->AutoRotateY);  // it starts on
    EXPECT_TRUE(form->AutoRotateZ);
    EXPECT_MATRIX_NEAR(before, M(form->CameraLeft));
}

// Page Down, Right and Up with Shift: about the screen axis, then the vertical screen axis
// (turning about y), then the horizontal one (about x), one step of each camera.
TEST_F(Input, ATickWithEveryRotationOnTurnsAboutEachAxisInTurn) {
    form->AutoRotateX = form->AutoRotateY = form->AutoRotateZ = true;
    const auto ticked = [](const TMatrix4& m, double s) {
        // The rightmost factor acts first: z by -s, then y by -s, then x by +s. Rotations don't
        // commute, so the order has to match the order of the turns within a tick. `s` is in
        // degrees, 1 for the left camera and about 0.314 for the right.
        const TMatrix4 r = Product(RotationX(s), Product(RotationY(-s), RotationZ(-s)));
        return WithTranslation(Product(r, m), m[12], m[13], m[14]);
    };
    const TMatrix4 leftBefore = M(form->CameraLeft);
    const TMatrix4 rightBefore = M(form->CameraRight);
    // Called directly, which gives exactly one tick without waiting for the timer.
    form->Timer1Timer();
    EXPECT_MATRIX_NEAR(ticked(leftBefore, 1.0), M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(ticked(rightBefore, kRightSpeed), M(form->CameraRight));
}

// The ticks turn with Shift but leave the latches as the user's keys set them.
TEST_F(Input, TicksLeaveTheModifierLatchesAsTheyWere) {
    form->AutoRotateX = form->AutoRotateY = form->AutoRotateZ = true;
    // All four combinations are needed: a tick that left Shift set would pass with `shift` true,
    // and one that cleared it would pass with `shift` false.
    const struct {
        bool shift;
        bool alt;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        for (TCamera* camera : {form->CameraLeft, form->CameraRight}) {
            camera->ShiftLatch = c.shift;
            camera->AltLatch = c.alt;
        }
        form->Timer1Timer();
        for (const TCamera* camera : {form->CameraLeft, form->CameraRight}) {
            EXPECT_EQ(camera->ShiftLatch, c.shift) << c.shift << c.alt;
            EXPECT_EQ(camera->AltLatch, c.alt) << c.shift << c.alt;
        }
    }
}

// After a few ticks of the start-up rotation the drags still do what the help labels say.
TEST_F(Input, AfterTicksALeftDragMovesSidewaysAndARightDragTurns) {
    // Only the turn about y is on here. If a tick left its Shift latched, the right drag below
    // would roll about z instead of turning about y.
    for (int i = 0; i < 3; ++i) {
        form->Timer1Timer();
    }
    const TMatrix4 leftBefore = M(form->CameraLeft);
    const TMatrix4 rightBefore = M(form->CameraRight);
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(left, QPoint(110, 100));
    QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(110, 100));
    EXPECT_MATRIX_NEAR(Product(Translation(-0.5, 0, 0), leftBefore), M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(Product(Translation(-0.5 * kRightSpeed, 0, 0), rightBefore),
                       M(form->CameraRight));

    // Taken after the left drag, so that the turn is measured from the moved position.
    const TMatrix4 turnedFrom = M(form->CameraLeft);
    QTest::mousePress(left, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(left, QPoint(110, 100));
    QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(110, 100));
    EXPECT_MATRIX_NEAR(WithTranslation(Product(RotationY(-0.5), turnedFrom), turnedFrom[12],
                                       turnedFrom[13], turnedFrom[14]),
                       M(form->CameraLeft));
}

// Only the turn about the vertical axis is on at start, and the running timer drives it.
TEST_F(Input, TheRunningTimerTurnsTheSceneAboutTheVerticalAxis) {
    const TMatrix4 before = M(form->CameraLeft);
    form->Timer1->start();
    // qWaitFor runs the event loop, without which the timer could not fire, and returns at the
    // first change of the matrix. The exact comparison is enough, as any difference means that a
    // tick has come through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return M(form->CameraLeft) != before; }));
    form->Timer1->stop();
    const TMatrix4 after = M(form->CameraLeft);
    // Turning about the screen's vertical axis keeps the camera's up direction.
    EXPECT_VECTOR_NEAR(before[1], before[5], before[9], (TVector3{after[1], after[5], after[9]}));
    // Guards against a change that only moved the camera: a turn about the vertical axis must
    // alter the first row.
    EXPECT_NE(after[0], before[0]);
}

// I turns the keys' direction round and keeps the right view's smaller steps.
TEST_F(Input, AfterITheArrowKeysStillMoveTheRightPointInSmallerSteps) {
    SendKey(QEvent::KeyPress, Qt::Key_I);
    SendKey(QEvent::KeyPress, Qt::Key_Up);
    SendKey(QEvent::KeyPress, Qt::Key_PageDown);
    // Up moves the point along y and Page Down along z, by one whole unit for the left camera and
    // by `kRightSpeed` of a unit for the right.
    EXPECT_VECTOR_NEAR(0, -1, -1, form->CameraLeft->PointOfRotation);
    EXPECT_VECTOR_NEAR(0, -kRightSpeed, -kRightSpeed, form->CameraRight->PointOfRotation);
}

TEST_F(Input, ResetRestoresPlacementAndAxesButNothingElse) {
    const TMatrix4 startLeft = M(form->CameraLeft);
    const TMatrix4 startRight = M(form->CameraRight);
    // Each input from here to X changes something that the reset must either restore or leave
    // alone. The axes (U), the point of rotation (Up) and the matrices (drag) have to come back;
    // the key direction (I) and the automatic rotation (X) have to stay changed.
    SendKey(QEvent::KeyPress, Qt::Key_I);
    SendKey(QEvent::KeyPress, Qt::Key_U);
    SendKey(QEvent::KeyPress, Qt::Key_Up);
    QTest::mousePress(left, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(left, QPoint(130, 80));
    QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(130, 80));
    SendKey(QEvent::KeyPress, Qt::Key_X);
    // Without this the comparison after R could pass although nothing had moved.
    ASSERT_NE(M(form->CameraLeft), startLeft);

    SendKey(QEvent::KeyPress, Qt::Key_R);
    EXPECT_MATRIX_NEAR(startLeft, M(form->CameraLeft));
    EXPECT_MATRIX_NEAR(startRight, M(form->CameraRight));
    for (const TCamera* camera : {form->CameraLeft, form->CameraRight}) {
        EXPECT_TRUE(camera->CameraAxes);
        EXPECT_TRUE(camera->Inverted);
        EXPECT_VECTOR_NEAR(0, 0, 0, camera->PointOfRotation);
    }
    EXPECT_EQ(form->CameraRight->SpeedFactor, kRightSpeed);
    EXPECT_TRUE(form->AutoRotateX);
    EXPECT_TRUE(form->AutoRotateY);
    // The timer was stopped in SetUp, and the reset must not start it again.
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Label4->text(), "Bildschirmachse mit Mausrad");
}

TEST_F(Input, USwitchesBothCamerasAndTheHelpTextsAndBackAgain) {
    // `start` is filled in the order of this array, and the loop at the end pairs the two by
    // index. A label added here needs the count of 6 there raised as well.
    const QLabel* labels[] = {form->Label2, form->Label3, form->Label4,
                              form->Label6, form->Label7, form->Label8};
    QStringList start;
    for (const QLabel* label : labels) {
        start << label->text();
    }
    SendKey(QEvent::KeyPress, Qt::Key_U);
    EXPECT_FALSE(form->CameraLeft->CameraAxes);
    EXPECT_FALSE(form->CameraRight->CameraAxes);
    EXPECT_EQ(form->Label2->text(),
              "lila Achse mit Maus rechts/links bei gedrückter linker Maustaste");
    EXPECT_EQ(form->Label3->text(),
              "rote Achse mit Maus hoch/runter bei gedrückter linker Maustaste");
    EXPECT_EQ(form->Label4->text(), "blaue Achse mit Mausrad");
    EXPECT_EQ(form->Label6->text(),
              "lila Achse mit Maus rechts/links bei gedrückter rechter Maustaste");
    EXPECT_EQ(form->Label7->text(),
              "rote Achse mit Maus hoch/runter bei gedrückter rechter Maustaste");
    EXPECT_EQ(form->Label8->text(), "blaue Achse mit Mausrad bei gedrückter rechter Maustaste");
    SendKey(QEvent::KeyPress, Qt::Key_U);
    EXPECT_TRUE(form->CameraLeft->CameraAxes);
    EXPECT_TRUE(form->CameraRight->CameraAxes);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(labels[i]->text(), start[i]);
    }
}

// Whatever key is let go, both cameras drop the modifiers no longer held, so the right one
// keeps moving by its speed factor of the left one's steps.
TEST_F(Input, AKeyReleaseClearsTheLatchesOfBothCameras) {
    // `whileHeld` is the modifier state sent with the release. For Alt it still contains Alt,
    // being the state from before the release, and the latch has to go all the same.
    const struct {
        int key;
        Qt::KeyboardModifiers whileHeld;
    } cases[] = {
        {Qt::Key_D, Qt::NoModifier}, {Qt::Key_R, Qt::NoModifier}, {Qt::Key_Alt, Qt::AltModifier}};
    for (const auto& c : cases) {
        // A key that is no command, with Shift and ALT held, latches both on both cameras.
        SendKey(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier | Qt::AltModifier);
        SendKey(QEvent::KeyPress, c.key);
        SendKey(QEvent::KeyRelease, c.key, c.whileHeld);
        // D has just toggled the stopped timer on; a tick would disturb the matrices compared
        // below.
        form->Timer1->stop();
        EXPECT_FALSE(form->CameraRight->ShiftLatch) << c.key;
        EXPECT_FALSE(form->CameraRight->AltLatch) << c.key;

        TMatrix4 leftBefore = M(form->CameraLeft);
        TMatrix4 rightBefore = M(form->CameraRight);
        QTest::mousePress(left, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(left, QPoint(110, 100));
        QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(110, 100));
        // A sideways step is multiplied on from the left, so it adds straight to element 12,
        // whichever way the camera is turned. The right camera is checked against the step
        // measured on the left one, about -0.157 for -0.5, which shows up a latch left on just one
        // of them.
        const double leftDrag = M(form->CameraLeft)[12] - leftBefore[12];
        EXPECT_NEAR(leftDrag, -0.5, kReadBack) << c.key;
        EXPECT_NEAR(M(form->CameraRight)[12] - rightBefore[12], kRightSpeed * leftDrag, kReadBack)
            << c.key;

        leftBefore = M(form->CameraLeft);
        rightBefore = M(form->CameraRight);
        Wheel(left, 120);
        // The dolly runs along the camera's z axis and so adds to element 14 in the same way.
        const double leftWheel = M(form->CameraLeft)[14] - leftBefore[14];
        EXPECT_NEAR(leftWheel, 1.0 / 3, kReadBack) << c.key;
        EXPECT_NEAR(M(form->CameraRight)[14] - rightBefore[14], kRightSpeed * leftWheel, kReadBack)
            << c.key;
    }
}

// Ctrl gives the sixty-fold steps where the window manager keeps Alt for itself.
TEST_F(Input, CtrlSpeedsTheWheelUpSixtyFoldLikeAlt) {
    // Measures one notch as a difference, since each call leaves the camera further along than the
    // last.
    const auto wheelStep = [&] {
        const double before = M(form->CameraLeft)[14];
        Wheel(left, 120);
        return M(form->CameraLeft)[14] - before;
    };
    const double plain = 1.0 / 3;  // a notch of 120 without a button
    EXPECT_NEAR(wheelStep(), plain, kReadBack);
    for (int key : {Qt::Key_Control, Qt::Key_Alt}) {
        const Qt::KeyboardModifier held =
            key == Qt::Key_Control ? Qt::ControlModifier : Qt::AltModifier;
        SendKey(QEvent::KeyPress, key);
        // The wheel event itself has no modifiers, so the factor must come from the key press
        // before it: 60 times 1/3 makes a step of 20.
        EXPECT_NEAR(wheelStep(), 60 * plain, kReadBack) << key;
        SendKey(QEvent::KeyRelease, key, held);
        // Back to 1/3 after the release; otherwise the Alt round would start with Ctrl still in
        // force.
        EXPECT_NEAR(wheelStep(), plain, kReadBack) << key;
    }
}

// The radio group would take the arrow keys for itself; the window gets them first.
TEST_F(Input, KeysReachTheWindowBeforeAFocusedControl) {
    QRadioButton* nach = form->RGLightBeforeRotation->Item(1);
    form->activateWindow();
    nach->setFocus();
    // The key is sent to the radio button, not to the form. The points of rotation move one step
    // along x only if the window handles it on the way.
    QTest::keyClick(nach, Qt::Key_Left);
    EXPECT_VECTOR_NEAR(-1, 0, 0, form->CameraLeft->PointOfRotation);
    EXPECT_VECTOR_NEAR(-kRightSpeed, 0, 0, form->CameraRight->PointOfRotation);
    EXPECT_EQ(form->RGLightBeforeRotation->ItemIndex(), 0);
}

}  // namespace
