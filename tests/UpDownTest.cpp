/*
 * Checks how a TUpDown and the line edit bound to it keep one number between them. The first test
 * calls Step directly for typed texts, limits and unreadable input; the second clicks the real
 * arrow buttons and presses keys in the field. Both compare the field's text with Position().
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "platform/UpDown.h"

namespace {

// position and text differ on purpose: a whole number in the field wins over the position, and
// otherwise the step starts from the position, as "abc" with 7 and +1 gives 8.
struct StepCase {
    int min;
    int max;
    int position;  // the last position the spin button wrote
    const char* text;
    int delta;
    const char* after;
};

TEST(UpDownTest, StepsTheFieldsNumberWithinItsRange) {
    const StepCase cases[] = {
        {-100, 100, 0, "5", 1, "6"},        {-100, 100, 0, "-5", -1, "-6"},
        {-100, 100, 0, "100", 1, "100"},     // no wrap at the top
        {-100, 100, 0, "-100", -1, "-100"},  // nor at the bottom
        {0, 100, 0, "150", -1, "99"},        // a typed number beyond the range is limited first
        {-100, 100, 7, "abc", 1, "8"},       // no whole number: the last position counts
        {-100, 100, 7, "2,5", -1, "6"},     {-100, 100, 7, "", 1, "8"},
        {-180, 180, 0, " 42 ", 1, "43"},
    };
    for (const StepCase& c : cases) {
        QLineEdit edit;
        TUpDown spin;
        spin.SetRange(c.min, c.max);
        spin.SetPosition(c.position);
        spin.SetAssociate(&edit);
        // Set after SetAssociate, because binding writes the position into the field and would
        // replace the typed text.
        edit.setText(c.text);
        spin.Step(c.delta);
        EXPECT_EQ(edit.text().toStdString(), c.after) << "'" << c.text << "' " << c.delta;
        EXPECT_EQ(QString::number(spin.Position()).toStdString(), c.after);
    }
}

TEST(UpDownTest, ArrowButtonsAndArrowKeysStep) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* spin = new TUpDown(&window);
    spin->setGeometry(40, 0, 16, 21);
    spin->SetRange(0, 100);
    spin->SetPosition(90);
    spin->SetAssociate(edit);
    EXPECT_EQ(edit->text(), "90") << "binding writes the position";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    // The buttons are told apart by their arrow; one that does not point up is taken as down, and
    // the asserts below catch a missing one.
    for (QToolButton* button : spin->findChildren<QToolButton*>()) {
        (button->arrowType() == Qt::UpArrow ? up : down) = button;
    }
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_LT(up->geometry().top(), down->geometry().top());
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "91");
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "89");
    // The key goes to the field, not to the spin button, so this also checks that the binding
    // makes the field's arrow keys step.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "90");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "89");
    EXPECT_EQ(spin->Position(), 89);
}

}  // namespace
