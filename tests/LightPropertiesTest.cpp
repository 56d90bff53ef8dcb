/*
 * Drives the light dialog on a main window and checks the three places a setting can live: the
 * dialog's fields, the TMyLight object and the left view's OpenGL context. Activation carries
 * values from the light into the fields, apply checks, limits and stores them, and reset puts
 * defaults into both. The tests therefore mostly activate, edit, apply and then look at the light
 * or the context. LightDialog creates the dialog on the form its base fixture provides, and reads
 * of OpenGL state first make the left context current.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QMessageBox>

#include "dialogs/MyEdit.h"
#include "lighting/MyLight.h"
#include "platform/RadioGroup.h"
#include "platform/UpDown.h"
#include "tests/DialogTestSupport.h"

namespace {

class LightDialog : public DialogOnMainWindow {
  protected:
    // The base runs first because it provides the form that the next lines use. A failed assertion
    // here is fatal, so Google Test skips the test body instead of letting Light() dereference a
    // null pointer.
    void SetUp() override {
        DialogOnMainWindow::SetUp();
        ASSERT_NE(form->LightLeft, nullptr);
        dialog = CreateLightProperties(*form);
    }
    TMyLight& Light() { return *form->LightLeft; }
    // The light's values as the left view's context holds them.
    std::array<GLfloat, 4> SentAmbient() {
        // glGetLightfv answers for whichever context is current, so without this call the values
        // could come from another view.
        MakeCurrent(form->DCLeft, form->RCLeft);
        std::array<GLfloat, 4> ambient{};
        // The GL_LIGHTn constants are consecutive, so a Which() of 1 asks for GL_LIGHT1. The
        // result follows the light's present number, not the one it had when the values were sent.
        glGetLightfv(GLenum(GL_LIGHT0 + Light().Which()), GL_AMBIENT, ambient.data());
        return ambient;
    }
    std::unique_ptr<TFLightProperties> dialog;
};

TEST_F(LightDialog, ControlsStandWhereTheDesignPutsThem) {
    EXPECT_EQ(dialog->windowTitle(), "Lichteinstellungen (linkes Panel)");
    EXPECT_EQ(dialog->size(), QSize(319, 270));
    EXPECT_EQ(dialog->font().pixelSize(), 11);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->EdtLightPosY->geometry(), QRect(112, 12, 40, 21));
    // This is the text before any activation. The light's own Y is 100, which is what
    // ActivationShowsTheLeftLight later expects here, so the two values tell a filled field from
    // an untouched one.
    EXPECT_EQ(dialog->EdtLightPosY->text(), "-50");
    EXPECT_EQ(dialog->EdtLightPosY->MyFieldType(), "F");
    EXPECT_EQ(dialog->edtQuelle->MyFieldType(), "I");
    EXPECT_EQ(dialog->UpDown13->Associate(), dialog->edtCutOff);
    // The spin button's range is wider than what apply stores: a negative cutoff can be stepped
    // to, but ends as 0 in the light.
    EXPECT_EQ(dialog->UpDown13->Min(), -180);
    EXPECT_EQ(dialog->UpDown13->Max(), 180);
    EXPECT_EQ(dialog->UpDown19->Min(), 0);
    EXPECT_EQ(dialog->rgSchatten->geometry(), QRect(186, 152, 113, 65));
    EXPECT_EQ(dialog->rgSchatten->ItemIndex(), 1);
    EXPECT_EQ(dialog->rgSchatten->Item(0)->text(), "Flat");
    EXPECT_EQ(dialog->cbOnOff->text(), "Ein");
    EXPECT_EQ(dialog->cbOnOff->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->btnEnde->text(), QString::fromUtf8("&schließen"));
    EXPECT_EQ(dialog->btnApply->geometry(), QRect(229, 244, 80, 20));
    EXPECT_TRUE(dialog->btnApply->isDefault());
    int labels = 0;
    // The label is looked up by text and position among all QLabel children. Counting the matches
    // instead of stopping at the first also catches a duplicate at the same spot.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels += label->text() == "Quelle" && label->pos() == QPoint(3, 180) ? 1 : 0;
    }
    EXPECT_EQ(labels, 1);
    // Every spin button sits right of its field and starts at the field's number.
    const auto spins = dialog->findChildren<TUpDown*>();
    // One per number field: 4 for position, 3 for direction, 4 each for ambient, diffuse and
    // specular, then cutoff and Quelle, which makes 21.
    EXPECT_EQ(spins.size(), 21);
    for (const TUpDown* spin : spins) {
        const QLineEdit* field = spin->Associate();
        ASSERT_NE(field, nullptr) << spin->objectName().toStdString();
        EXPECT_EQ(spin->x(), field->x() + field->width()) << spin->objectName().toStdString();
        EXPECT_EQ(spin->y(), field->y()) << spin->objectName().toStdString();
        // Comparing as text works because the initial field texts are whole numbers in plain form;
        // a text such as "1,0" would fail although its value matches.
        EXPECT_EQ(QString::number(spin->Position()), field->text());
    }
}

TEST_F(LightDialog, FocusVisitsTheControlsInTheDesignedOrder) {
    const char* const expected[] = {"EdtLightPosX",
                                    "EdtLightPosY",
                                    "EdtLightPosZ",
                                    "EdtLightPosW",
                                    "EdtLightDirectionX",
                                    "EdtLightDirectionY",
                                    "EdtLightDirectionZ",
                                    "edtAmbientRed",
                                    "edtAmbientGreen",
                                    "edtAmbientBlue",
                                    "edtAmbientAlpha",
                                    "edtDiffuseRed",
                                    "edtDiffuseGreen",
                                    "edtDiffuseBlue",
                                    "edtDiffuseAlpha",
                                    "edtSpecularRed",
                                    "edtSpecularGreen",
                                    "edtSpecularBlue",
                                    "edtSpecularAlpha",
                                    "edtCutOff",
                                    "edtQuelle",
                                    "cbDirection",
                                    "cbPosition",
                                    "cbSpotlight",
                                    "Smooth",  // the chosen item only
                                    "btnEnde",
                                    "btnApply",
                                    "btnReset",
                                    "cbOnOff"};
    // The walk follows Qt's focus chain directly, so the dialog need not be shown or active.
    QWidget* widget = dialog->EdtLightPosX;
    for (const char* name : expected) {
        // Radio items carry no object name, so their caption identifies them. The cast holds only
        // while every nameless stop in the chain is a button; a nameless widget of another kind
        // would make it invalid.
        const QString shown = widget->objectName().isEmpty()
                                  ? static_cast<QAbstractButton*>(widget)->text()
                                  : widget->objectName();
        EXPECT_EQ(shown.toStdString(), name);
        // The chain also links widgets that Tab passes over, such as the radio item not chosen, so
        // the loop moves on until the policy includes TabFocus. After the last expected name it
        // runs once more; the chain is circular, so it still ends.
        do {
            widget = widget->nextInFocusChain();
        } while ((widget->focusPolicy() & Qt::TabFocus) == 0);
    }
}

// Values are set on the light behind the dialog's back, then one activation has to bring them all
// into the controls. Those left alone, such as ambient blue, must show the light's starting
// values.
TEST_F(LightDialog, ActivationShowsTheLeftLight) {
    Light().SetAmbientRed(0.125f);
    Light().SetAmbientGreen(0.375f);
    Light().SetSpecularAlpha(0.5f);
    Light().SetLightPlaceX(0.3f);
    Light().SetSpotDirectZ(-12.5f);
    Light().SetCutoff(45);
    Light().SetWhich(3);
    Light().SetShade(shFlat);
    Light().SetPosition(false);
    Light().SetEnabled(false);
    SendActivation(dialog.get());
    // Colours are shown as whole hundredths with halves going to the even number: 0.125 is 12.5
    // and becomes 12, while 0.375 is 37.5 and becomes 38. Both inputs are exact in binary, so
    // these are true ties.
    EXPECT_EQ(dialog->edtAmbientRed->text(), "12");
    EXPECT_EQ(dialog->edtAmbientGreen->text(), "38");
    EXPECT_EQ(dialog->edtAmbientBlue->text(), "100");
    EXPECT_EQ(dialog->edtSpecularAlpha->text(), "50");
    // The field shows the stored single to 15 significant digits, not the 0.3 that was set,
    // because 0.3 has no exact binary form. -12.5 has one and therefore stays short.
    EXPECT_EQ(dialog->EdtLightPosX->text(), "0,300000011920929");
    EXPECT_EQ(dialog->EdtLightPosY->text(), "100");
    EXPECT_EQ(dialog->EdtLightDirectionZ->text(), "-12,5");
    EXPECT_EQ(dialog->edtCutOff->text(), "45");
    EXPECT_EQ(dialog->edtQuelle->text(), "3");
    EXPECT_EQ(dialog->rgSchatten->ItemIndex(), 0);
    EXPECT_FALSE(dialog->cbPosition->isChecked());
    EXPECT_TRUE(dialog->cbDirection->isChecked());
    EXPECT_TRUE(dialog->cbSpotlight->isChecked());  // the left light starts as a spot light
    EXPECT_FALSE(dialog->cbOnOff->isChecked());
}

// Colour fields hold percent and are clamped to 0 to 100 before they are stored: 150 gives 1.0,
// -20 gives 0.0 and 37 gives 0.37. An empty field counts as 0 and raises no error.
TEST_F(LightDialog, ApplyLimitsWhatIsOutOfRange) {
    SendActivation(dialog.get());
    dialog->edtAmbientRed->setText("150");
    dialog->edtAmbientGreen->setText("-20");
    dialog->edtDiffuseBlue->setText("37");
    dialog->EdtLightPosX->setText("");
    dialog->EdtLightPosZ->setText("0,3");
    dialog->EdtLightDirectionY->setText("1000");
    dialog->btnApplyClick();
    EXPECT_EQ(Light().AmbientRed(), 1.0f);
    EXPECT_EQ(Light().AmbientGreen(), 0.0f);
    // The comparison is exact, so the conversion from percent must land on the very single that
    // the literal 0.37f denotes.
    EXPECT_EQ(Light().DiffuseBlue(), 0.37f);
    EXPECT_EQ(Light().LightPlaceX(), 0.0f);
    EXPECT_EQ(Light().LightPlaceZ(), 0.3f);
    EXPECT_EQ(Light().SpotDirectY(), 1000.0f);  // position and direction are not limited
    // Activating again replaces the typed "150" and "-20" by what was really stored.
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->edtAmbientRed->text(), "100");
    EXPECT_EQ(dialog->edtAmbientGreen->text(), "0");
    EXPECT_EQ(dialog->EdtLightPosZ->text(), "0,300000011920929");
}

// One row gives both field texts and what apply makes of them. The cutoff also has an expected
// text, because apply rewrites that field itself.
struct CutoffQuelleCase {
    const char* cutoff;
    double expectedCutoff;
    const char* shownCutoff;
    const char* quelle;
    int expectedWhich;
};

// OpenGL takes a spot cutoff from 0 to 90 or exactly 180. Hence 135 falls to 90 and -5 rises to 0.
// The text decides about 180: blanks around it are ignored, but "0180" ends as 90. A Quelle
// outside 0 to 7 becomes 0, so 8 does not turn into 7; fractions round with halves to even, 2,5 to
// 2 and 3,5 to 4.
TEST_F(LightDialog, CutoffAndQuelleKeepToWhatOpenGLAccepts) {
    const CutoffQuelleCase cases[] = {
        {"180", 180, "180", "8", 0}, {"0180", 90, "90", "-3", 0},     {"135", 90, "90", "7", 7},
        {"-5", 0, "0", "2,5", 2},    {" 180 ", 180, "180", "3,5", 4}, {"45,5", 45.5, "45,5", "", 0},
    };
    for (const CutoffQuelleCase& c : cases) {
        dialog->edtCutOff->setText(c.cutoff);
        dialog->edtQuelle->setText(c.quelle);
        dialog->btnApplyClick();
        EXPECT_EQ(Light().Cutoff(), c.expectedCutoff) << c.cutoff;
        // There is no activation in between, so the corrected cutoff must appear through apply
        // alone.
        EXPECT_EQ(dialog->edtCutOff->text().toStdString(), c.shownCutoff) << c.cutoff;
        EXPECT_EQ(Light().Which(), c.expectedWhich) << c.quelle;
    }
    dialog->edtQuelle->setText("8");
    dialog->btnApplyClick();
    // For Quelle the corrected number is checked after an activation, which reads it back from the
    // light.
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->edtQuelle->text(), "0");
}

// Guards against drift when a user applies without editing. Colours pass through whole percent, so
// 0.123 shows as 12 and returns as 0.12. Positions and directions are shown with enough digits to
// read back as the identical single, so 0.1f survives exactly.
TEST_F(LightDialog, ApplyRightAfterActivationOnlyRoundsColoursToHundredths) {
    Light().SetAmbientBlue(0.123f);
    Light().SetLightPlaceY(0.1f);
    Light().SetSpotDirectX(-7.25f);
    Light().SetWhich(5);
    Light().SetShade(shFlat);
    Light().SetSpotLight(false);
    SendActivation(dialog.get());
    dialog->btnApplyClick();
    EXPECT_EQ(Light().AmbientBlue(), 0.12f);
    EXPECT_EQ(Light().LightPlaceY(), 0.1f);
    EXPECT_EQ(Light().SpotDirectX(), -7.25f);
    EXPECT_EQ(Light().LightPlaceZ(), -50.0f);
    EXPECT_EQ(Light().Cutoff(), 90.0);
    EXPECT_EQ(Light().Which(), 5);
    EXPECT_EQ(Light().Shade(), shFlat);
    EXPECT_FALSE(Light().SpotLight());
    EXPECT_TRUE(Light().Enabled());
}

// The reset values differ from the state a light starts in: it starts as a spot light with cutoff
// 90, while reset gives no spot and cutoff 180. Being switched on or off is not part of the
// defaults, so a light that is off stays off.
TEST_F(LightDialog, ResetGivesDefaultsButKeepsTheLightOff) {
    Light().SetEnabled(false);
    Light().SetAmbientRed(0.2f);
    Light().SetLightPlaceX(3);
    Light().SetShade(shFlat);
    Light().SetWhich(6);
    SendActivation(dialog.get());
    dialog->btnResetClick();
    EXPECT_FALSE(Light().Enabled());
    EXPECT_EQ(Light().AmbientRed(), 1.0f);
    EXPECT_EQ(Light().LightPlaceX(), 70.0f);
    EXPECT_EQ(Light().Cutoff(), 180.0);
    EXPECT_FALSE(Light().SpotLight());
    EXPECT_EQ(Light().Which(), 1);
    // The fields are read straight after the reset, without an activation, so reset has to refresh
    // them itself.
    const std::pair<TMyEdit*, const char*> shown[] = {
        {dialog->EdtLightPosX, "70"},         {dialog->EdtLightPosY, "100"},
        {dialog->EdtLightPosZ, "-50"},        {dialog->EdtLightPosW, "1"},
        {dialog->EdtLightDirectionX, "-100"}, {dialog->EdtLightDirectionY, "0"},
        {dialog->EdtLightDirectionZ, "0"},    {dialog->edtAmbientRed, "100"},
        {dialog->edtDiffuseAlpha, "100"},     {dialog->edtSpecularGreen, "100"},
        {dialog->edtCutOff, "180"},           {dialog->edtQuelle, "1"},
    };
    for (const auto& [field, text] : shown) {
        EXPECT_EQ(field->text().toStdString(), text) << field->objectName().toStdString();
    }
    EXPECT_TRUE(dialog->cbDirection->isChecked());
    EXPECT_TRUE(dialog->cbPosition->isChecked());
    EXPECT_FALSE(dialog->cbSpotlight->isChecked());
    EXPECT_EQ(dialog->rgSchatten->ItemIndex(), 1);
    EXPECT_FALSE(dialog->cbOnOff->isChecked());
}

TEST_F(LightDialog, ApplyAndResetRepaintBothViewsAtOnce) {
    SendActivation(dialog.get());
    dialog->edtAmbientRed->setText("25");
    // The views are marked before each action, so that a repaint from the activation or from the
    // previous step cannot satisfy the check that follows.
    MarkViews();
    dialog->btnApply->click();
    EXPECT_TRUE(BothViewsRendered());
    // Index 0 is red. Reading it from the context shows that 25 percent reached OpenGL as 0.25 and
    // did not merely change the light object.
    EXPECT_EQ(SentAmbient()[0], 0.25f);

    MarkViews();
    dialog->btnReset->click();
    EXPECT_TRUE(BothViewsRendered());
    EXPECT_EQ(SentAmbient()[0], 1.0f);
}

TEST_F(LightDialog, EnterInAFieldApplies) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    SendActivation(dialog.get());
    dialog->edtDiffuseGreen->setFocus();
    // Emptied first, so that the key presses below make up the whole text.
    dialog->edtDiffuseGreen->setText("");
    // Neither the letter nor the comma counts in this whole-number field: the keys leave 45, which
    // applies as 0.45. Had the comma been kept, 4,5 percent would give 0.045.
    QTest::keyClicks(dialog->edtDiffuseGreen, "4a,5");
    QTest::keyClick(dialog->edtDiffuseGreen, Qt::Key_Return);
    EXPECT_EQ(Light().DiffuseGreen(), 0.45f);
}

// The German message with the field's label in front.
QString NotANumber(const char* label, const QString& text) {
    // Both parts go into a single arg call, which fills the places in one pass. Chained calls
    // would also replace a "%2" that happened to be inside the first text. The literal holds a
    // non-ASCII letter, hence fromUtf8.
    return QString::fromUtf8("%1: '%2' ist kein gültiger Gleitkommawert").arg(label, text);
}

// X and Y set, "abc" pasted into Z, Cutoff changed, Enter: nothing is stored, and what the user
// typed is still there to be corrected, even after the dialog was left and activated again.
TEST_F(LightDialog, ApplyStoresNothingWhileAFieldHoldsNoNumber) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    SendActivation(dialog.get());
    TypeInto(dialog->EdtLightPosX, "33");
    TypeInto(dialog->EdtLightPosY, "44");
    // Pasting brings in a whole text at once, including letters that key presses would not get
    // into a field.
    PasteInto(dialog->EdtLightPosZ, "abc");
    TypeInto(dialog->edtCutOff, "45");
    dialog->cbSpotlight->setChecked(false);
    // Has to exist before Enter is pressed, to receive the message that the failed apply reports.
    ErrorRecorder errors;
    MarkViews();
    QTest::keyClick(dialog->edtCutOff, Qt::Key_Return);

    // Fatal, because the next line reads element 0.
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(errors.messages[0], NotANumber("Position Z", "abc"));
    // X and Y come before the bad field and cutoff after it. All three keep their old values, so
    // every number must be read before the first one is stored.
    EXPECT_EQ(Light().LightPlaceX(), 70.0f);
    EXPECT_EQ(Light().LightPlaceY(), 100.0f);
    EXPECT_EQ(Light().Cutoff(), 90.0);
    EXPECT_TRUE(Light().SpotLight()) << "the flags are stored only with the numbers";
    EXPECT_TRUE(NeitherViewRendered()) << "repainted after a failed apply";
    // Asks the dialog for its own focus child, which Qt keeps even when the window is not the
    // active one.
    EXPECT_EQ(dialog->focusWidget(), dialog->EdtLightPosZ);
    EXPECT_EQ(dialog->EdtLightPosZ->selectedText(), "abc");
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->EdtLightPosX->text(), "33");
    EXPECT_EQ(dialog->EdtLightPosZ->text(), "abc");
    EXPECT_EQ(dialog->edtCutOff->text(), "45");

    // Activation sets the check boxes anew.
    dialog->cbSpotlight->setChecked(false);
    PasteInto(dialog->EdtLightPosZ, "0.5");
    // One Enter now stores X, Y, Z and cutoff together, though only Z was typed again; the earlier
    // entries were still waiting in their fields.
    QTest::keyClick(dialog->EdtLightPosZ, Qt::Key_Return);
    EXPECT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(Light().LightPlaceX(), 33.0f);
    EXPECT_EQ(Light().LightPlaceY(), 44.0f);
    EXPECT_EQ(Light().LightPlaceZ(), 0.5f);
    EXPECT_EQ(Light().Cutoff(), 45.0);
    EXPECT_FALSE(Light().SpotLight());
    EXPECT_TRUE(BothViewsRendered());
}

// Whichever field holds no number, the light keeps every value, and the message names the
// field by its row and column.
TEST_F(LightDialog, TheErrorNamesTheFieldAndNothingIsStored) {
    using L = TFLightProperties;
    const struct {
        TMyEdit* L::*field;
        const char* text;
        const char* label;
    } cases[] = {
        {&L::EdtLightPosY, " 5- ", "Position Y"},
        {&L::EdtLightPosW, "+-", "Position W"},
        {&L::edtSpecularRed, "1,2,3", "Specular Red"},
        {&L::edtAmbientAlpha, "abc", "Ambient Alpha"},
        {&L::edtCutOff, "9-", "Cutoff"},
        {&L::edtQuelle, "+-", "Quelle"},
        // Numbers no single can hold.
        {&L::EdtLightPosY, "9999999999999999999999999999999999999999", "Position Y"},
        {&L::EdtLightDirectionX, "-340282356779733661637539395458142568448", "Richtung X"},
    };
    for (const auto& c : cases) {
        // Every round starts from the same light and a new dialog, since a failed apply leaves the
        // edited texts standing. Which is set to 2 so that an untouched value differs from both
        // the default 1 and the 4 typed below.
        form->SetLightDefaults(form->LightRefLeft);
        Light().SetWhich(2);
        dialog = CreateLightProperties(*form);
        SendActivation(dialog.get());
        // Each control touched from here on differs from the light's value, so storing any of them
        // early would show up in the checks below.
        dialog->cbSpotlight->setChecked(true);
        TypeInto(dialog->EdtLightPosX, "33");
        TypeInto(dialog->edtAmbientRed, "50");
        TypeInto(dialog->edtSpecularBlue, "10");
        TypeInto(dialog->edtQuelle, "4");
        dialog->cbOnOff->setChecked(false);
        TMyEdit* field = dialog.get()->*c.field;
        PasteInto(field, c.text);
        ErrorRecorder errors;
        MarkViews();
        dialog->btnApply->click();

        ASSERT_EQ(errors.messages.size(), 1) << c.text;
        // The message quotes the text without surrounding blanks, " 5- " as "5-", whereas the
        // selection checked at the end still covers the blanks in the field.
        EXPECT_EQ(errors.messages[0], NotANumber(c.label, QString(c.text).trimmed()));
        EXPECT_FALSE(Light().SpotLight()) << c.text;
        EXPECT_EQ(Light().LightPlaceX(), 70.0f) << c.text;
        EXPECT_EQ(Light().AmbientRed(), 1.0f) << c.text;
        EXPECT_EQ(Light().SpecularBlue(), 1.0f) << c.text;
        EXPECT_EQ(Light().Which(), 2) << c.text;
        EXPECT_TRUE(Light().Enabled()) << c.text;
        EXPECT_TRUE(NeitherViewRendered()) << c.text;
        EXPECT_EQ(dialog->focusWidget(), field) << c.text;
        EXPECT_EQ(field->selectedText(), c.text);
    }
}

// Typed or stepped and not yet applied, a field keeps its text when the dialog becomes active
// again; the others show the light as it is now. Applying or resetting ends the edits.
TEST_F(LightDialog, ActivationKeepsWhatTheUserEditedAndHasNotApplied) {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    TypeInto(dialog->EdtLightPosX, "33");
    // Worked out from what the field shows, so the expectation holds whatever colour the light
    // starts with.
    const QString stepped = QString::number(dialog->edtAmbientGreen->text().toInt() - 1);
    QTest::keyClick(dialog->edtAmbientGreen, Qt::Key_Down);
    // Leaving the field completes the sign to "-0": still the user's text.
    dialog->EdtLightDirectionY->setFocus();
    // The lone sign is completed when the field loses the focus, which happens as the main window
    // is activated below.
    TypeInto(dialog->EdtLightDirectionY, "-");
    // Y and ambient red are not edited in the dialog, so they must follow the light on return
    // while the edited fields stay as they are.
    Light().SetLightPlaceY(5);
    Light().SetAmbientRed(0.5f);
    // Into the main window and back.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(dialog->EdtLightPosX->text(), "33");
    EXPECT_EQ(dialog->edtAmbientGreen->text(), stepped);
    EXPECT_EQ(dialog->EdtLightDirectionY->text(), "-0");
    EXPECT_EQ(dialog->EdtLightPosY->text(), "5");
    EXPECT_EQ(dialog->edtAmbientRed->text(), "50");

    dialog->btnApplyClick();
    // After the apply X no longer counts as edited, so the next activation shows 7 instead of
    // keeping 33. Green still shows the stepped number because that is now the light's own value.
    Light().SetLightPlaceX(7);
    SendActivation(dialog.get());
    EXPECT_EQ(dialog->EdtLightPosX->text(), "7");
    EXPECT_EQ(dialog->edtAmbientGreen->text(), stepped);

    TypeInto(dialog->EdtLightPosX, "9");
    dialog->btnResetClick();
    EXPECT_EQ(dialog->EdtLightPosX->text(), "70");
}

// The dialog shows one light; no other, unseen one may go on lighting the left view.
TEST_F(LightDialog, AnotherQuelleSwitchesTheFormerLightOff) {
    SendActivation(dialog.get());
    dialog->cbOnOff->setChecked(true);
    dialog->btnApplyClick();
    // The left context is selected again after every apply, because applying repaints both views
    // and another context may be current afterwards.
    MakeCurrent(form->DCLeft, form->RCLeft);
    ASSERT_TRUE(glIsEnabled(GL_LIGHT1));
    dialog->edtQuelle->setText("2");
    dialog->btnApplyClick();
    MakeCurrent(form->DCLeft, form->RCLeft);
    // An enabled light number stays enabled in its context until it is disabled. Moving from 1 to
    // 2 therefore takes an explicit switch-off of 1, or both would shine.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
}

// Under any locale a fraction can be typed with the full stop or the comma; numbers are shown
// with the locale's separator.
TEST_F(LightDialog, NumbersFollowTheUsersLocale) {
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* typedX;
        float x;
        const char* shownZ;
    } cases[] = {
        {QLocale::German, QLocale::Germany, "0.5", 0.5f, "0,300000011920929"},
        {QLocale::English, QLocale::UnitedStates, "0.5", 0.5f, "0.300000011920929"},
        {QLocale::C, QLocale::AnyTerritory, "0.5", 0.5f, "0.300000011920929"},
    };
    for (const auto& c : cases) {
        // Set before the activation, so that the fields are filled with this locale's separator.
        // It lives for one round of the loop.
        LocaleScope locale(c.language, c.territory);
        const std::string name = QLocale().name().toStdString();
        SendActivation(dialog.get());
        for (TMyEdit* field : {dialog->EdtLightPosX, dialog->EdtLightPosY}) {
            field->setText("");
        }
        QTest::keyClicks(dialog->EdtLightPosX, c.typedX);
        // The comma must work as decimal separator even under English and C, where the locale
        // itself would read it as a group separator.
        QTest::keyClicks(dialog->EdtLightPosY, "-0,25");
        dialog->btnApplyClick();
        EXPECT_EQ(Light().LightPlaceX(), c.x) << name;
        EXPECT_EQ(Light().LightPlaceY(), -0.25f) << name;

        Light().SetLightPlaceZ(0.3f);
        SendActivation(dialog.get());
        EXPECT_EQ(dialog->EdtLightPosZ->text().toStdString(), c.shownZ) << name;
        // What is shown applies unchanged.
        dialog->btnApplyClick();
        // Writing and reading must agree on the separator; otherwise applying an unedited field
        // would change the light or be refused.
        EXPECT_EQ(Light().LightPlaceZ(), 0.3f) << name;
    }
}

// A spin button steps from the number the field shows, not from where it last stood.
TEST_F(LightDialog, SpinButtonsStepFromTheFieldsNumber) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    SendActivation(dialog.get());
    // The text is rounded to a whole number first, halves to even, then limited to the spin
    // button's range, then stepped. "99,5" becomes 100 and a step up stays at 100; "-3,5" becomes
    // -4 and then -5; "250" is limited to 100 and then gives 99. An empty field counts as 0.
    const struct {
        TMyEdit* field;
        TUpDown* spin;
        const char* text;
        int delta;
        const char* after;
    } cases[] = {
        {dialog->EdtLightPosY, dialog->UpDown18, "99,5", 1, "100"},
        {dialog->EdtLightPosX, dialog->UpDown15, "12,4", 1, "13"},
        {dialog->EdtLightPosZ, dialog->UpDown17, "-3,5", -1, "-5"},  // -4, halves to even
        {dialog->EdtLightDirectionX, dialog->UpDown20, "", 1, "1"},
        {dialog->EdtLightPosW, dialog->UpDown19, "250", -1, "99"},  // limited first
        {dialog->edtCutOff, dialog->UpDown13, "45", 1, "46"},
        {dialog->edtAmbientRed, dialog->UpDown1, "100", 1, "100"},  // no wrap
    };
    for (const auto& c : cases) {
        c.field->setText(c.text);
        QToolButton* arrow = nullptr;
        // A spin button holds its arrows as child tool buttons, so the right one is found by its
        // arrow direction.
        for (QToolButton* button : c.spin->findChildren<QToolButton*>()) {
            if (button->arrowType() == (c.delta > 0 ? Qt::UpArrow : Qt::DownArrow)) {
                arrow = button;
            }
        }
        ASSERT_NE(arrow, nullptr);
        QTest::mouseClick(arrow, Qt::LeftButton);
        EXPECT_EQ(c.field->text().toStdString(), c.after) << "'" << c.text << "'";
    }
    // A text that is no number leaves the spin button's own position to step from.
    dialog->edtQuelle->setText("5-");
    // "5-" cannot be read as a number, so the step starts from the position 1 that belongs to the
    // light's Quelle, and gives 2.
    dialog->UpDown14->Step(1);
    EXPECT_EQ(dialog->edtQuelle->text(), "2");
}

// Tab lands on the chosen item, where Space cannot change the choice; the arrows move it.
TEST_F(LightDialog, TabLandsOnTheChosenShadeAndArrowsMoveTheChoice) {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_EQ(dialog->rgSchatten->ItemIndex(), 1);
    QRadioButton* flat = dialog->rgSchatten->Item(0);
    QRadioButton* smooth = dialog->rgSchatten->Item(1);
    // The spot light box is the stop just before the radio group in the focus order, so one Tab
    // enters the group.
    dialog->cbSpotlight->setFocus();
    QTest::keyClick(dialog->cbSpotlight, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), smooth);
    QTest::keyClick(smooth, Qt::Key_Space);
    EXPECT_EQ(dialog->rgSchatten->ItemIndex(), 1);

    QTest::keyClick(smooth, Qt::Key_Up);
    EXPECT_EQ(dialog->rgSchatten->ItemIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), flat);
    // The group is a single Tab stop: Tab leaves it for the next control instead of visiting the
    // other item, and going back lands on Flat because that is now the chosen one.
    QTest::keyClick(flat, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->btnEnde);
    QTest::keyClick(dialog->btnEnde, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), flat);
    QTest::keyClick(flat, Qt::Key_Down);
    EXPECT_EQ(dialog->rgSchatten->ItemIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), smooth);
}

// The bad-number box opens over the dialog whose field is wrong; after OK the focus is in that
// field with its text selected, whether Enter in a field or a click on the button applied.
TEST_F(LightDialog, AfterTheErrorBoxTheBadFieldHasTheFocusAndItsTextSelected) {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // With an empty sink the real message box opens. The checks from here to the end use EXPECT,
    // because a fatal failure would return before the previous sink is put back.
    const TErrorSink previous = SetErrorSink({});
    const struct {
        TMyEdit* field;
        const char* typed;
        bool byButton;
        const char* message;
    } cases[] = {
        {dialog->EdtLightPosX, "1,2,3", false,
         "Position X: '1,2,3' ist kein gültiger Gleitkommawert"},
        {dialog->edtAmbientRed, "5-", true, "Ambient Red: '5-' ist kein gültiger Gleitkommawert"},
    };
    for (const auto& c : cases) {
        // Clears the bad number of the previous round, which a failed apply leaves in its field
        // and which would otherwise be reported again.
        dialog->btnResetClick();
        QWidget* boxParent = nullptr;
        QString boxText;
        QTimer closer;
        // The box is modal and holds up the key press or click below until it closes. The timer
        // fires inside the box's own event loop, notes parent and text, and accepts it; until a
        // box is open it finds none and tries again 10 ms later.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                closer.stop();
                boxParent = box->parentWidget();
                boxText = box->text();
                box->accept();
            }
        });
        closer.start(10);
        c.field->setFocus();
        TypeInto(c.field, c.typed);
        if (c.byButton) {
            QTest::mouseClick(dialog->btnApply, Qt::LeftButton);
        } else {
            QTest::keyClick(c.field, Qt::Key_Return);
        }
        EXPECT_EQ(boxText, QString::fromUtf8(c.message));
        EXPECT_EQ(boxParent, dialog.get());
        // A window manager gives the dialog back the activation when the box goes; a bare
        // X server may leave no window active.
        if (!QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 500)) {
            dialog->activateWindow();
        }
        // Focus and selection may settle only after further events, so the condition is polled
        // instead of checked once.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return QApplication::focusWidget() == c.field && c.field->selectedText() == c.typed;
        })) << c.typed;
    }
    SetErrorSink(previous);
}

TEST_F(LightDialog, TheLightCanBeSwitchedOffAndOn) {
    SendActivation(dialog.get());
    dialog->cbOnOff->setChecked(false);
    dialog->btnApplyClick();
    MakeCurrent(form->DCLeft, form->RCLeft);
    // Switching off disables lighting for the whole left view, not just one light number.
    // Switching on has to enable both GL_LIGHTING and the light's own number, here 1.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    dialog->cbOnOff->setChecked(true);
    dialog->btnApplyClick();
    MakeCurrent(form->DCLeft, form->RCLeft);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
}

}  // namespace
