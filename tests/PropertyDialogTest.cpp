/*
 * Checks where a property dialog ends up, first as arithmetic and then on real windows. The
 * SnapToEdges tests pass plain rectangles and need no window: a position goes in by reference and
 * comes back moved or unchanged. The DialogPlacementTest cases move a TForm1, show a TPlainDialog
 * built beside it and compare frame positions measured from the screen's work area. Because the
 * window system answers late, those tests let events run or wait for a position before they
 * compare.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/Unit1.h"
#include "dialogs/PropertyDialog.h"
#include "tests/TestSupport.h"

namespace {

// Work area 1280 x 1024 from the origin; main window at (200, 200), outer 670 x 638.
const TEdges kWorkArea{0, 0, 1280, 1024};
// Right and bottom are one past the last pixel: 200 + 670 = 870 and 200 + 638 = 838.
const TEdges kMain{200, 200, 870, 838};
// The dialog's outer size. Snapping to a far edge subtracts it: 1280 - 327 = 953 and 1024 - 304 =
// 720.
constexpr int kWidth = 327;
constexpr int kHeight = 304;

// Main windows whose edges lie away from the work area's, so that each test of the main
// window can apply on its own.
const TEdges kMainRightOfCentre{600, 200, 1270, 838};
const TEdges kMainLow{200, 500, 870, 900};
// A dialog docked below starts at 401 and ends at 401 + 304 = 705, far from the work area's bottom
// at 1024.
const TEdges kMainHigh{200, 100, 870, 400};

// One call of SnapToEdges. The number in `what` names the rule expected to act: 1 to 4 are the
// work area's edges, 5 to 8 the main window's sides. A row that sets workArea must also spell out
// main, which comes before it.
struct SnapCase {
    const char* what;
    QPoint proposed;
    QPoint expected;
    TEdges main = kMain;
    TEdges workArea = kWorkArea;
};

TEST(SnapToEdgesTest, SnapsToWorkAreaElseMainWindow) {
    // Work-area edges catch a distance of exactly 50: 903 + 327 = 1230 is 50 short of 1280 and
    // snaps, and 51 from the left stays. At the main window, rules 5, 7 and 8 stop at 49: 821
    // snaps to 871, but 820, 50 short of 870, stays. Rule 6 still acts 50 short (223 + 327 = 550
    // against 600), though not 50 past it. In the "skips stage 2" rows the other axis is within
    // reach of the main window, yet keeps its value.
    const SnapCase cases[] = {
        {"untouched", {400, 400}, {400, 400}},
        {"1: left edge", {50, 400}, {0, 400}},
        {"1: just outside", {51, 400}, {51, 400}},
        {"2: right edge", {903, 400}, {953, 400}},
        {"3: top edge", {400, 50}, {400, 0}},
        {"3: just outside", {400, 51}, {400, 51}},
        {"4: bottom edge", {400, 670}, {400, 720}},
        {"4: just outside", {400, 669}, {400, 669}},
        {"1 and 3: corner", {-10, 20}, {0, 0}},
        {"5: right of main", {821, 400}, {871, 400}},
        {"5: at main's right edge", {870, 400}, {871, 400}},
        {"5: just outside", {820, 400}, {820, 400}},
        {"2 wins over 5", {910, 400}, {953, 400}},
        {"6: left of main", {223, 400}, {600 - kWidth, 400}, kMainRightOfCentre},
        {"6: just outside", {323, 400}, {323, 400}, kMainRightOfCentre},
        {"7: above main", {400, 147}, {400, 500 - kHeight}, kMainLow},
        {"7: just outside", {400, 146}, {400, 146}, kMainLow},
        {"8: below main", {400, 351}, {400, 401}, kMainHigh},
        {"8: just outside", {400, 450}, {400, 450}, kMainHigh},
        {"5 and 8: main's corner", {821, 360}, {871, 401}, kMainHigh},
        {"1 skips stage 2", {40, 360}, {0, 360}, kMainHigh},
        {"3 skips stage 2", {860, 30}, {860, 0}},
        // Stage 3 keeps a dialog larger than the work area at its right and bottom edges.
        {"too small a work area",
         {100, 100},
         {300 - kWidth, 250 - kHeight},
         kMain,
         {0, 0, 300, 250}},
        {"offset work area", {130, 140}, {100, 100}, kMain, {100, 100, 1380, 1124}},
    };
    for (const SnapCase& c : cases) {
        // SnapToEdges writes its result into x and y, so each case works on copies.
        int x = c.proposed.x();
        int y = c.proposed.y();
        SnapToEdges(x, y, kWidth, kHeight, c.workArea, c.main);
        EXPECT_EQ(QPoint(x, y), c.expected) << c.what;
    }
}

// The three placements of showing the dialog, as the user sees them with a main window at
// (200, 200) and at (0, 0).
TEST(SnapToEdgesTest, ShowingPlacesBesideTheMainWindow) {
    const TEdges atOrigin{0, 0, 670, 638};
    int x = 870;
    int y = 0;
    SnapToEdges(x, y, kWidth, kHeight, kWorkArea, kMain);
    // Lying exactly on the top edge counts as a snap although y does not change, so x stays at 870
    // instead of moving to 871.
    EXPECT_EQ(QPoint(x, y), QPoint(870, 0)) << "top edge applies, stage 2 skipped";
    y = 200;
    // x is still 870 from the first call; with y at 200 no work-area edge is near and rule 5 can
    // act.
    SnapToEdges(x, y, kWidth, kHeight, kWorkArea, kMain);
    EXPECT_EQ(QPoint(x, y), QPoint(871, 200)) << "docked one pixel clear";

    x = 670;
    y = 0;
    // Here the main window's top is itself 0, so the top edge applies in both calls and x never
    // gets the extra pixel.
    SnapToEdges(x, y, kWidth, kHeight, kWorkArea, atOrigin);
    SnapToEdges(x, y, kWidth, kHeight, kWorkArea, atOrigin);
    EXPECT_EQ(QPoint(x, y), QPoint(670, 0)) << "flush at both steps";
}

// A dialog that places nothing of its own, to watch the placement on real windows.
class TPlainDialog : public TPropertyDialog {
  public:
    explicit TPlainDialog(const QWidget* beside)
        : TPropertyDialog(TDialogHost{beside, {}}, "test", QSize(319, 270)) {}
    // Counts calls, so that a test can tell a new activation from an earlier one.
    void FormActivate() override { ++activations; }
    int activations = 0;
    void btnApplyClick() override {}
    void btnResetClick() override {}
};

class DialogPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        workArea_ = QGuiApplication::primaryScreen()->availableGeometry();
        // Skipping in SetUp keeps the test body from running, so a small screen is reported as
        // skipped and not as a failed placement.
        if (workArea_.width() < 1200 || workArea_.height() < 900) {
            GTEST_SKIP() << "needs a screen of at least 1200 x 900";
        }
    }
    // Shows the dialog beside a main window whose frame starts at this point.
    QPoint ShownBeside(QPoint mainAt) {
        form_.move(mainAt);
        dialog_.show();
        // An EXPECT and not an ASSERT, since the fatal macros need a function returning void. The
        // events run afterwards let the window system's answer to the placement reach pos().
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
        ProcessEventsFor(50);
        return dialog_.pos();
    }
    // Whether the dialog arrives at this position (the window system confirms moves later).
    bool ComesTo(QPoint position) {
        return QTest::qWaitFor([this, position] { return dialog_.pos() == position; }, 2000);
    }
    QRect workArea_;
    TForm1 form_;
    // Declared after form_, whose address it takes: members are destroyed in reverse order, so the
    // form outlives the dialog.
    TPlainDialog dialog_{&form_};
};

TEST_F(DialogPlacementTest, ShowDocksBesideTheMainWindow) {
    const QPoint origin = workArea_.topLeft();
    const QPoint pos = ShownBeside(origin + QPoint(200, 200));
    const QRect main = form_.frameGeometry();
    // x + width is already the first column past the frame; the further 1 leaves that column
    // clear.
    EXPECT_EQ(pos, QPoint(main.x() + main.width() + 1, main.y()));
}

TEST_F(DialogPlacementTest, ShowBesideMainWindowAtOriginIsFlush) {
    const QPoint pos = ShownBeside(workArea_.topLeft());
    const QRect main = form_.frameGeometry();
    // No extra pixel here: at the top of the work area the top edge applies, and the main window's
    // side is not tried.
    EXPECT_EQ(pos, QPoint(main.x() + main.width(), main.y()));
}

TEST_F(DialogPlacementTest, ShowNearTheRightEdgeStaysOnTheWorkArea) {
    const int mainWidth = form_.frameGeometry().width();
    const int dialogWidth = dialog_.frameGeometry().width();
    // Leaves 40 pixels between the dialog and the right edge, within the snapping distance. With
    // sizes of 670 and 327 on a width of 1280, left is 243, the main window ends at 913 and the
    // dialog at 1240, so it is pulled to 1280.
    const int left = workArea_.x() + workArea_.width() - mainWidth - dialogWidth - 40;
    const QPoint pos = ShownBeside(QPoint(left, workArea_.y() + 200));
    EXPECT_EQ(pos.x() + dialog_.frameGeometry().width(), workArea_.x() + workArea_.width());
    EXPECT_EQ(pos.y(), workArea_.y() + 200);
}

TEST_F(DialogPlacementTest, MovesSnapAndHiddenDialogShowsAgainBeside) {
    ShownBeside(workArea_.topLeft() + QPoint(200, 200));
    dialog_.move(workArea_.topLeft() + QPoint(500, 40));
    EXPECT_TRUE(ComesTo(workArea_.topLeft() + QPoint(500, 0))) << "drag near the top edge";
    dialog_.move(workArea_.topLeft() + QPoint(500, 400));
    EXPECT_TRUE(ComesTo(workArea_.topLeft() + QPoint(500, 400))) << "free move";

    dialog_.btnEndeClick();
    EXPECT_FALSE(dialog_.isVisible());
    // The main window goes to a new place first, so a position left over from the earlier showing
    // cannot pass.
    const QPoint pos = ShownBeside(workArea_.topLeft() + QPoint(100, 150));
    const QRect main = form_.frameGeometry();
    EXPECT_EQ(pos, QPoint(main.x() + main.width() + 1, main.y()));
}

// Two dialogs dock at the same spot: the second opens below the first, not over it. Where the
// first was moved away, the second takes the spot.
TEST_F(DialogPlacementTest, ASecondDialogOpensBelowTheFirstInsteadOfOverIt) {
    const QPoint docked = ShownBeside(workArea_.topLeft() + QPoint(200, 200));
    TPlainDialog second(&form_);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    ProcessEventsFor(50);
    // QRect::bottom() is the last row inside the frame, so adding 1 gives the first row below it.
    EXPECT_EQ(second.pos(), QPoint(docked.x(), dialog_.frameGeometry().bottom() + 1));
    EXPECT_FALSE(second.frameGeometry().intersects(dialog_.frameGeometry()));

    // The second dialog is hidden while the first moves away, so that showing it places it afresh.
    second.hide();
    dialog_.move(workArea_.topLeft() + QPoint(500, 600));
    ASSERT_TRUE(ComesTo(workArea_.topLeft() + QPoint(500, 600)));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    ProcessEventsFor(50);
    EXPECT_EQ(second.pos(), docked);
}

TEST_F(DialogPlacementTest, ShowingActivatesAndBringsAVisibleDialogBack) {
    form_.move(workArea_.topLeft() + QPoint(100, 100));
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    ShowPropertyDialog(&dialog_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    EXPECT_GE(dialog_.activations, 1);
    dialog_.move(workArea_.topLeft() + QPoint(500, 400));
    EXPECT_TRUE(ComesTo(workArea_.topLeft() + QPoint(500, 400)));

    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    // Read once the main window is active, so that the next showing must account for exactly one
    // more activation.
    const int before = dialog_.activations;
    ShowPropertyDialog(&dialog_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    EXPECT_EQ(dialog_.activations, before + 1);
    EXPECT_EQ(dialog_.pos(), workArea_.topLeft() + QPoint(500, 400)) << "placed again";
    // Null must be accepted; returning normally is the whole check.
    ShowPropertyDialog(nullptr);
}

}  // namespace
