/*
 * Drives the material dialog on a main window and compares three places: the dialog's controls,
 * the TMyMaterial in form->MaterialLeft, and the material state of the left view's OpenGL context.
 * Activation carries values from the material to the controls; Apply carries them back and on to
 * the views, so most tests set the material, send an activation, edit and then apply. The dialog
 * shows the stored fractions 0 to 1 as whole percents. In the face groups item 0 stands for
 * faFront, 1 for faBack, 2 for faFrontAndBack, and index -1 for no choice.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>

#include "dialogs/MyEdit.h"
#include "lighting/MyMaterial.h"
#include "platform/RadioGroup.h"
#include "platform/UpDown.h"
#include "tests/DialogTestSupport.h"

namespace {

class MaterialDialog : public DialogOnMainWindow {
  protected:
    // The base class has to run first, because form is used right after it. A failed assertion
    // here makes GoogleTest skip the test body, so no test dereferences a null MaterialLeft.
    void SetUp() override {
        DialogOnMainWindow::SetUp();
        ASSERT_NE(form->MaterialLeft, nullptr);
        dialog = CreateMaterialProperties(*form);
    }
    TMyMaterial& Material() { return *form->MaterialLeft; }
    // A material value as the left view's context holds it.
    std::array<GLfloat, 4> Sent(GLenum face, GLenum parameter) {
        // glGetMaterialfv reads whichever context is current, and each view has its own.
        MakeCurrent(form->DCLeft, form->RCLeft);
        // GL_SHININESS fills just the first element, so callers read [0] for it and the rest stays
        // 0.
        std::array<GLfloat, 4> value{};
        glGetMaterialfv(face, parameter, value.data());
        return value;
    }
    std::unique_ptr<TFMaterialProperties> dialog;
};

TEST_F(MaterialDialog, ControlsStandWhereTheDesignPutsThem) {
    EXPECT_EQ(dialog->windowTitle(), "Materialeigenschaften (linkes Panel)");
    EXPECT_EQ(dialog->size(), QSize(350, 238));
    EXPECT_EQ(dialog->font().pixelSize(), 11);
    EXPECT_EQ(dialog->edtShining->geometry(), QRect(3, 183, 43, 21));
    EXPECT_EQ(dialog->edtShining->text(), "70");
    EXPECT_EQ(dialog->edtShining->MyFieldType(), "I");
    EXPECT_EQ(dialog->UpDown9->Associate(), dialog->edtShining);
    EXPECT_EQ(dialog->UpDown9->Min(), 0);
    EXPECT_EQ(dialog->UpDown9->Max(), 100);
    EXPECT_EQ(dialog->edtSpecularRed->text(), "90");
    EXPECT_EQ(dialog->UpDown10->Associate(), dialog->edtSpecularRed);
    for (const TRadioGroup* group : {dialog->rgShining, dialog->rgDiffus, dialog->rgAmbient}) {
        EXPECT_EQ(group->ItemIndex(), -1) << group->title().toStdString();
        ASSERT_EQ(group->Count(), 3);
        EXPECT_EQ(group->Item(2)->text(), "Front and Back");
        EXPECT_EQ(group->size(), QSize(113, 57));
    }
    EXPECT_EQ(dialog->rgDiffus->title(), "Diffus");
    EXPECT_EQ(dialog->rgDiffus->pos(), QPoint(118, 109));
    EXPECT_EQ(dialog->cbOnOff->geometry(), QRect(118, 184, 54, 17));
    EXPECT_EQ(dialog->btnReset->geometry(), QRect(133, 212, 80, 20));
    EXPECT_TRUE(dialog->btnApply->isDefault());
    // Twelve colour fields (three colours with red, green, blue and alpha) plus Shininess make the
    // 13.
    const auto spins = dialog->findChildren<TUpDown*>();
    EXPECT_EQ(spins.size(), 13);
    for (const TUpDown* spin : spins) {
        const QLineEdit* field = spin->Associate();
        ASSERT_NE(field, nullptr) << spin->objectName().toStdString();
        // Each spin button sits flush against the right edge of its field: edtShining starts at x
        // 3 and is 43 wide, so UpDown9 must start at x 46.
        EXPECT_EQ(spin->x(), field->x() + field->width()) << spin->objectName().toStdString();
        EXPECT_EQ(spin->y(), field->y()) << spin->objectName().toStdString();
    }

    // Focus: colours row by row, the three groups, Shininess, then the buttons and "Ein".
    QStringList order;
    QWidget* widget = dialog->edtAmbientRed;
    // Twelve colour fields, three groups and five last stops make 20 steps, which puts the groups
    // at indexes 12 to 14 and edtShining at 15.
    for (int i = 0; i < 20; ++i) {
        // The radio buttons carry no object name, so their caption stands in; the cast relies on
        // every unnamed stop being a button.
        order << (widget->objectName().isEmpty() ? static_cast<QAbstractButton*>(widget)->text()
                                                 : widget->objectName());
        // The focus chain also holds widgets that Tab passes over. The loop moves on at least
        // once, then skips those without the TabFocus bit.
        do {
            widget = widget->nextInFocusChain();
        } while ((widget->focusPolicy() & Qt::TabFocus) == 0);
    }
    EXPECT_EQ(order.mid(0, 5).join(' '),
              "edtAmbientRed edtAmbientGreen edtAmbientBlue edtAmbientAlpha edtDiffuseRed");
    EXPECT_EQ(order[11], "edtSpecularAlpha");
    // One stop per group: its first item while none is chosen.
    EXPECT_EQ(order.mid(12, 3).join('|'), "Front|Front|Front");
    EXPECT_EQ(order.mid(15).join(' '), "edtShining btnEnde btnApply btnReset cbOnOff");
}

// Tab lands on each group's chosen item; the arrows move the choice within the group.
TEST_F(MaterialDialog, TabLandsOnTheChosenFaceAndArrowsMoveTheChoice) {
    dialog->show();
    dialog->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // key clicks below are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Three different items, so a Tab that simply landed on the first item of a group would fail
    // for rgShining and rgDiffus.
    dialog->rgShining->SetItemIndex(1);
    dialog->rgDiffus->SetItemIndex(2);
    dialog->rgAmbient->SetItemIndex(0);
    dialog->edtSpecularAlpha->setFocus();
    const std::pair<TRadioGroup*, int> stops[] = {
        {dialog->rgShining, 1}, {dialog->rgDiffus, 2}, {dialog->rgAmbient, 0}};
    for (const auto& [group, chosen] : stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), group->Item(chosen)) << group->title().toStdString();
    }
    EXPECT_EQ(dialog->rgAmbient->ItemIndex(), 0);
    QTest::keyClick(dialog->rgAmbient->Item(0), Qt::Key_Down);
    EXPECT_EQ(dialog->rgAmbient->ItemIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), dialog->rgAmbient->Item(1));
    QTest::keyClick(dialog->rgAmbient->Item(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->edtShining);
    // Going backwards must also enter the group at its chosen item 1, not at the item nearest in
    // the chain.
    QTest::keyClick(dialog->edtShining, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->rgAmbient->Item(1));
}

TEST_F(MaterialDialog, ActivationShowsTheLeftMaterial) {
    // Both 0.125 and 0.375 are exact in binary and give a half percent: 12.5 shows as 12 and 37.5
    // as 38, so halves go to the even neighbour.
    Material().SetDiffuseRed(0.125f);
    Material().SetSpecularBlue(0.375f);
    Material().SetAmbientAlpha(0.0f);
    // 0.7f lies slightly below 0.7, so cutting off the fraction instead of rounding could show 69.
    Material().SetmShine(0.7f);
    Material().SetaFace(faBack);
    Material().SetdFace(faFront);
    Material().SetEnabled(false);
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->edtDiffuseRed->text(), "12");
    EXPECT_EQ(dialog->edtSpecularBlue->text(), "38");
    EXPECT_EQ(dialog->edtAmbientAlpha->text(), "0");
    // Ambient red and sFace were not touched above; they show the window's starting material, 100
    // percent on both faces.
    EXPECT_EQ(dialog->edtAmbientRed->text(), "100");
    EXPECT_EQ(dialog->edtShining->text(), "70");
    EXPECT_EQ(dialog->rgAmbient->ItemIndex(), 1);
    EXPECT_EQ(dialog->rgDiffus->ItemIndex(), 0);
    EXPECT_EQ(dialog->rgShining->ItemIndex(), 2);
    EXPECT_FALSE(dialog->cbOnOff->isChecked());
}

TEST_F(MaterialDialog, ApplyLimitsColoursAndShininess) {
    struct Case {
        const char* colour;
        float expectedColor;
        const char* shining;
        float expectedShine;
        const char* shownShining;
    };
    // The text is divided by 100 and then limited to 0 to 1: "250" gives 2.5 and is stored as 1,
    // "-10" gives -0.1 and is stored as 0. Spaces around a number are accepted.
    const Case cases[] = {
        {"90", 0.9f, "70", 0.7f, "70"},
        {"250", 1.0f, "150", 1.0f, "100"},
        {"-10", 0.0f, "0", 0.0f, "0"},
        {" 5 ", 0.05f, "-5", 0.0f, "0"},  // a negative shininess is limited to 0
    };
    for (const Case& c : cases) {
        SendActivation(dialog.get());
        dialog->edtSpecularGreen->setText(c.colour);
        dialog->edtShining->setText(c.shining);
        dialog->btnApplyClick();
        EXPECT_EQ(Material().SpecularGreen(), c.expectedColor) << c.colour;
        EXPECT_EQ(Material().mShine(), c.expectedShine) << c.shining;
        // The second activation reads the stored value back, so the field shows the limited
        // number: "150" was stored as 1.0 and comes back as "100".
        SendActivation(dialog.get());
        EXPECT_EQ(dialog->edtShining->text().toStdString(), c.shownShining) << c.shining;
    }
    // This looks at the last row, where "-5" was stored as 0. Specular green was 0.05 then, yet
    // black with alpha 1 is what the context holds.
    EXPECT_EQ(Sent(GL_FRONT, GL_SPECULAR), (std::array<GLfloat, 4>{0, 0, 0, 1}))
        << "shininess 0 sends no specular colour";
}

TEST_F(MaterialDialog, EachFaceGroupSendsItsOwnParameters) {
    // Painting first sends the starting material to both faces. Without it the front faces would
    // still have OpenGL's initial specular and shininess of 0, and the checks for 1.0 below would
    // fail.
    form->FormPaint();
    SendActivation(dialog.get());
    dialog->edtSpecularRed->setText("50");
    dialog->edtShining->setText("30");
    dialog->rgShining->SetItemIndex(1);
    dialog->rgAmbient->SetItemIndex(1);
    dialog->rgDiffus->SetItemIndex(0);
    MarkViews();
    dialog->btnApply->click();
    EXPECT_TRUE(BothViewsRendered());
    EXPECT_EQ(Material().sFace(), faBack);
    EXPECT_EQ(Material().aFace(), faBack);
    EXPECT_EQ(Material().dFace(), faFront);
    EXPECT_EQ(Sent(GL_BACK, GL_SPECULAR)[0], 0.5f);
    EXPECT_EQ(Sent(GL_FRONT, GL_SPECULAR)[0], 1.0f) << "the front faces kept their specular";
    // Shininess goes to OpenGL as the stored fraction, 0.3 for "30", without scaling to OpenGL's
    // range of 0 to 128.
    EXPECT_FLOAT_EQ(Sent(GL_BACK, GL_SHININESS)[0], 0.3f);
    EXPECT_FLOAT_EQ(Sent(GL_FRONT, GL_SHININESS)[0], 1.0f);

    // Index -1 clears the choice. Apply then leaves sFace at the faBack of the first round, while
    // aFace follows its group to item 2.
    dialog->rgShining->SetItemIndex(-1);
    dialog->rgAmbient->SetItemIndex(2);
    dialog->btnApplyClick();
    EXPECT_EQ(Material().sFace(), faBack) << "a group without a choice keeps its face";
    EXPECT_EQ(Material().aFace(), faFrontAndBack);
}

TEST_F(MaterialDialog, ResetGivesDefaultsButKeepsTheMaterialOff) {
    // The switch is the one setting Reset must leave alone, so it starts at the value that a full
    // return to the defaults would change.
    Material().SetEnabled(false);
    Material().SetAmbientGreen(0.3f);
    Material().SetmShine(0.2f);
    Material().SetsFace(faFront);
    SendActivation(dialog.get());
    MarkViews();
    dialog->btnReset->click();
    EXPECT_TRUE(BothViewsRendered());
    EXPECT_FALSE(Material().Enabled());
    EXPECT_EQ(Material().AmbientGreen(), 1.0f);
    EXPECT_EQ(Material().mShine(), 1.0f);
    EXPECT_EQ(Material().sFace(), faFrontAndBack);
    // The dialog has to follow the material at once, with no further activation: 1.0 shows as
    // "100" in colours, alphas and shininess alike.
    for (const TMyEdit* field : dialog->findChildren<TMyEdit*>()) {
        EXPECT_EQ(field->text(), "100") << field->objectName().toStdString();
    }
    for (const TRadioGroup* group : {dialog->rgShining, dialog->rgDiffus, dialog->rgAmbient}) {
        EXPECT_EQ(group->ItemIndex(), 2) << group->title().toStdString();
    }
    EXPECT_FALSE(dialog->cbOnOff->isChecked());
}

// Nothing is stored while a field holds no number; the message names the field.
TEST_F(MaterialDialog, ApplyStoresNothingWhileAFieldHoldsNoNumber) {
    const struct {
        // A pointer to member lets a row name its field before the dialog exists, since each row
        // gets a dialog of its own.
        TMyEdit* TFMaterialProperties::*field;
        const char* text;
        const char* message;
    } cases[] = {
        {&TFMaterialProperties::edtDiffuseRed, "1,2,3",
         "Diffuse Red: '1,2,3' ist kein gültiger Gleitkommawert"},
        {&TFMaterialProperties::edtShining, "7-",
         "Shininess: '7-' ist kein gültiger Gleitkommawert"},
    };
    for (const auto& c : cases) {
        // Edits that were not applied survive an activation. In a reused dialog the "1,2,3" of the
        // first row would still stand in Diffuse Red during the second and be reported instead of
        // Shininess.
        dialog = CreateMaterialProperties(*form);
        SendActivation(dialog.get());
        // Valid edits in other controls, some ahead of the bad field. If Apply stored values while
        // still reading the fields, ambient alpha would become 0.4 before the error in Diffuse
        // Red.
        TypeInto(dialog->edtAmbientAlpha, "40");
        TypeInto(dialog->edtDiffuseGreen, "20");
        dialog->rgShining->SetItemIndex(0);
        TypeInto(dialog->edtShining, "10");
        dialog->cbOnOff->setChecked(false);
        // unique_ptr has no ->* operator, so the raw pointer is needed.
        TMyEdit* field = dialog.get()->*c.field;
        PasteInto(field, c.text);
        ErrorRecorder errors;
        MarkViews();
        dialog->btnApply->click();
        // Fatal on purpose, because messages[0] on an empty list would be out of range.
        ASSERT_EQ(errors.messages.size(), 1);
        EXPECT_EQ(errors.messages[0], QString::fromUtf8(c.message));
        EXPECT_EQ(Material().AmbientAlpha(), 1.0f) << c.text;
        EXPECT_EQ(Material().DiffuseRed(), 1.0f) << c.text;
        EXPECT_EQ(Material().DiffuseGreen(), 1.0f) << c.text;
        EXPECT_EQ(Material().sFace(), faFrontAndBack) << c.text;
        EXPECT_EQ(Material().mShine(), 1.0f) << c.text;
        EXPECT_TRUE(Material().Enabled()) << c.text;
        EXPECT_TRUE(NeitherViewRendered()) << c.text;
        // The dialog's own focusWidget() works even when its window is not active. With the bad
        // text selected, the next key typed replaces it.
        EXPECT_EQ(dialog->focusWidget(), field) << c.text;
        EXPECT_EQ(field->selectedText(), c.text);
    }
}

// What the user typed or stepped survives another activation until it is applied.
TEST_F(MaterialDialog, ActivationKeepsWhatTheUserEditedAndHasNotApplied) {
    SendActivation(dialog.get());
    TypeInto(dialog->edtShining, "33");
    QTest::keyClick(dialog->edtSpecularAlpha, Qt::Key_Down);
    // Read back rather than written out, so the test does not depend on the size of a step.
    const QString stepped = dialog->edtSpecularAlpha->text();
    // Changed behind the dialog's back: the untouched field must pick up 25 while the two edited
    // ones keep their text.
    Material().SetAmbientRed(0.25f);
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->edtShining->text(), "33");
    EXPECT_EQ(dialog->edtSpecularAlpha->text(), stepped);
    EXPECT_EQ(dialog->edtAmbientRed->text(), "25");
    dialog->btnApplyClick();
    EXPECT_EQ(Material().mShine(), 0.33f);
    // Apply ends the protection of the edited text, so this new value replaces the "33" at the
    // next activation.
    Material().SetmShine(0.5f);
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->edtShining->text(), "50");
}

}  // namespace
