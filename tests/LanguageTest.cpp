/*
 * Builds the main window and its dialogs once per language and compares what they show with
 * complete tables of expected texts, then measures whether the help labels fit the window. The
 * Language fixture chooses the language before it creates the form, and puts German back after
 * destroying it, because the choice is made by a free function and outlasts the form. The layout
 * tests work on text widths from the font metrics, so their outcome depends on the font in use.
 * Helpers return lists of texts or faults, so that one comparison shows every difference at once.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "app/Language.h"
#include "app/PropertyDialogs.h"
#include "app/Unit1.h"
#include "dialogs/MyEdit.h"
#include "dialogs/PropertyDialog.h"
#include "platform/Errors.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/TestSupport.h"

namespace {

// Every text of the main window, keyed by the control that shows it.
struct TWindowTexts {
    // Looked up by name only; the map sorts its keys as text, so "Label10" comes before "Label2"
    // and the order means nothing.
    std::map<QString, QString> labels;  // "Label1" ... "Label29"
    QString panel, group, before, after;
    // By position: entry i belongs to entry i of axisLabels in the main window test, so both lists
    // must change together.
    std::vector<QString> sceneAxes;  // Label2, 3, 4, 6, 7, 8 after U
};

// The labels are the wording of a newly built form, whose help texts name the directions on the
// screen; sceneAxes is the wording after CameraAxes is switched off and UpdateHelpLabels has run.
const TWindowTexts kGerman{
    {{"Label1", "Bewegen (beschleunigen mit ALT/Strg):"},
     {"Label2", "horizontal mit Maus rechts/links bei gedrückter linker Maustaste"},
     {"Label3", "vertikal mit Maus hoch/runter bei gedrückter linker Maustaste"},
     {"Label4", "Bildschirmachse mit Mausrad"},
     {"Label5", "Drehen (beschleunigen mit ALT/Strg):"},
     {"Label6", "horizontal mit Maus rechts/links bei gedrückter rechter Maustaste"},
     {"Label7", "vertikal mit Maus hoch/runter bei gedrückter rechter Maustaste"},
     {"Label8", "Bildschirmachse mit Mausrad bei gedrückter rechter Maustaste"},
     {"Label9", "Tasten:"},
     {"Label10", "A/a: Szene ausrichten"},
     {"Label11", "Pfeiltasten/PgUp/PgDn: Drehpunkt verschieben"},
     {"Label12", "0: Drehpunkt initialisieren"},
     {"Label13", "R/r: Reset"},
     {"Label14", "I/i: Richtung umschalten"},
     {"Label15", "U/u: Achsen umschalten"},
     {"Label16", "D/d: Drehung ein/aus"},
     {"Label17", "X/Y/Z: Achsendrehung ein/aus"},
     {"Label18", "L/M: Licht/Material"},
     {"Label19", "Shift: Drehen mit Taste"},
     {"Label20", "Doppelklick: Drehpunkt auf das Gezeigte setzen"},
     {"Label21", "F/f: einpassen"},
     {"Label22", "S/s: Bild speichern"},
     {"Label23", "K/k: Kamera"},
     {"Label24", "O: Modell öffnen"},
     {"Label25", "Esc: Laden abbrechen"},
     {"Label26", "F5: neu laden"},
     {"Label27", "W: Darstellung"},
     {"Label28", "V: Oben-Achse"},
     {"Label29", "F1/?: Hilfe"}},
    "bewegen Sie die Maus auf das Panel...",
    "Licht vor/nach Drehung",
    "vor",
    "nach",
    {"lila Achse mit Maus rechts/links bei gedrückter linker Maustaste",
     "rote Achse mit Maus hoch/runter bei gedrückter linker Maustaste", "blaue Achse mit Mausrad",
     "lila Achse mit Maus rechts/links bei gedrückter rechter Maustaste",
     "rote Achse mit Maus hoch/runter bei gedrückter rechter Maustaste",
     "blaue Achse mit Mausrad bei gedrückter rechter Maustaste"},
};

// Needs the same keys as the German table: a label left out here would not be compared in English,
// and no test would notice.
const TWindowTexts kEnglish{
    {{"Label1", "Move (faster with Alt/Ctrl):"},
     {"Label2", "horizontally: mouse right/left with the left button held"},
     {"Label3", "vertically: mouse up/down with the left button held"},
     {"Label4", "along the screen axis: mouse wheel"},
     {"Label5", "Turn (faster with Alt/Ctrl):"},
     {"Label6", "horizontally: mouse right/left with the right button held"},
     {"Label7", "vertically: mouse up/down with the right button held"},
     {"Label8", "about the screen axis: wheel with the right button held"},
     {"Label9", "Keys:"},
     {"Label10", "A/a: align the scene"},
     {"Label11", "Arrows/PgUp/PgDn: move the pivot"},
     {"Label12", "0: pivot to the origin"},
     {"Label13", "R/r: reset"},
     {"Label14", "I/i: invert direction"},
     {"Label15", "U/u: switch axes"},
     {"Label16", "D/d: rotation on/off"},
     {"Label17", "X/Y/Z: axis rotation on/off"},
     {"Label18", "L/M: light/material"},
     {"Label19", "Shift: turn with keys"},
     {"Label20", "double click: pivot onto what is shown there"},
     {"Label21", "F/f: frame"},
     {"Label22", "S/s: save picture"},
     {"Label23", "K/k: camera"},
     {"Label24", "O: open a model"},
     {"Label25", "Esc: stop loading"},
     {"Label26", "F5: reload"},
     {"Label27", "W: shading"},
     {"Label28", "V: up axis"},
     {"Label29", "F1/?: help"}},
    "move the mouse onto the panel...",
    "Light before/after rotation",
    "before",
    "after",
    {"purple axis: mouse right/left with the left button held",
     "red axis: mouse up/down with the left button held", "blue axis: mouse wheel",
     "purple axis: mouse right/left with the right button held",
     "red axis: mouse up/down with the right button held",
     "blue axis: wheel with the right button held"},
};

// The dialogs' texts: caption, then every label, check box, button, group and item, in the
// order they are created.
struct TDialogTexts {
    // Compared as whole lists with what TextsOf collects, so a control that is added, removed or
    // created in another order shifts the entries and fails the test.
    QStringList light, material;
    QString notANumber;
    QString notANumberInDirectionX;  // the same, raised by an apply
};

// The ampersands belong to the expected texts: a button's text() returns its shortcut mark along
// with the words.
const TDialogTexts kGermanDialogs{
    {"Lichteinstellungen (linkes Panel)",
     "Position",
     "Richtung",
     "X:",
     "Y:",
     "Z:",
     "W:",
     "Ambient",
     "Diffuse",
     "Specular",
     "Red:",
     "Green:",
     "Blue:",
     "Alpha",
     "Cutoff",
     "Quelle",
     "Direction",
     "Position",
     "Spotlight",
     "Schatten",
     "Flat",
     "Smooth",
     "Ein",
     "&schließen",
     "&reset",
     "&anwenden"},
    {"Materialeigenschaften (linkes Panel)",
     "Ambient",
     "Diffuse",
     "Specular",
     "Red:",
     "Green:",
     "Blue:",
     "Alpha",
     "Oberflächen",
     "Shininess",
     "Shining",
     "Front",
     "Back",
     "Front and Back",
     "Diffus",
     "Front",
     "Back",
     "Front and Back",
     "Ambient",
     "Front",
     "Back",
     "Front and Back",
     "Ein",
     "&schließen",
     "&reset",
     "&anwenden"},
    "'1,2,3' ist kein gültiger Gleitkommawert",
    "Richtung X: '1,2,3' ist kein gültiger Gleitkommawert",
};

const TDialogTexts kEnglishDialogs{
    {"Light settings (left panel)",
     "Position",
     "Direction",
     "X:",
     "Y:",
     "Z:",
     "W:",
     "Ambient",
     "Diffuse",
     "Specular",
     "Red:",
     "Green:",
     "Blue:",
     "Alpha",
     "Cutoff",
     "Light",
     "Direction",
     "Position",
     "Spotlight",
     "Shading",
     "Flat",
     "Smooth",
     "On",
     "&Close",
     "&Reset",
     "&Apply"},
    {"Material properties (left panel)",
     "Ambient",
     "Diffuse",
     "Specular",
     "Red:",
     "Green:",
     "Blue:",
     "Alpha",
     "Faces",
     "Shininess",
     "Shining",
     "Front",
     "Back",
     "Front and Back",
     "Diffuse",
     "Front",
     "Back",
     "Front and Back",
     "Ambient",
     "Front",
     "Back",
     "Front and Back",
     "On",
     "&Close",
     "&Reset",
     "&Apply"},
    "'1,2,3' is not a valid floating-point value",
    "Direction X: '1,2,3' is not a valid floating-point value",
};

// Reads the direct children only, in the order of Qt's child list, which is the order of creation
// as long as no widget is raised or lowered. Children of other kinds, such as edit fields, add
// nothing.
QStringList TextsOf(const QWidget& dialog) {
    QStringList texts{dialog.windowTitle()};
    for (const QObject* child : dialog.children()) {
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            texts << label->text();
        } else if (const auto* group = qobject_cast<const TRadioGroup*>(child)) {
            // The group's title comes first, then its items. The items are asked of the group
            // itself, since the outer loop does not descend into a child's own children.
            texts << group->title();
            for (int i = 0; i < group->Count(); ++i) {
                texts << group->Item(i)->text();
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            texts << button->text();
        }
    }
    return texts;
}

// The parameter is the language code handed to UseLanguage. Each test gets a form of its own, so
// changes to CameraAxes, sizes or fields do not reach the next test.
class Language : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // Must come before the form is made, so that the form is built with the language already
        // chosen. If the code is refused, the fatal failure ends SetUp and the test body is not
        // run.
        ASSERT_TRUE(UseLanguage(GetParam()));
        form = std::make_unique<TForm1>();
        // Several tests let events run while they wait for the window; a stopped timer cannot fire
        // in between and change what is being measured.
        form->Timer1->stop();
    }
    void TearDown() override {
        // The form goes while its own language is still set; only then is German restored for
        // whatever test runs next in this process. After a failed SetUp the pointer is null and
        // reset() does nothing.
        form.reset();
        UseLanguage("de");
    }
    // GetParam() is a char pointer, so it is wrapped in a QString to compare the letters and not
    // two addresses.
    bool English() const { return QString(GetParam()) == "en"; }
    const TWindowTexts& Expected() const { return English() ? kEnglish : kGerman; }

    // The map is built anew on each call, since a test may replace the form and old label pointers
    // would then dangle. An unknown name makes at() throw, which fails the test.
    QLabel* LabelNamed(const QString& name) const {
        const std::map<QString, QLabel*> labels{
            {"Label1", form->Label1},   {"Label2", form->Label2},   {"Label3", form->Label3},
            {"Label4", form->Label4},   {"Label5", form->Label5},   {"Label6", form->Label6},
            {"Label7", form->Label7},   {"Label8", form->Label8},   {"Label9", form->Label9},
            {"Label10", form->Label10}, {"Label11", form->Label11}, {"Label12", form->Label12},
            {"Label13", form->Label13}, {"Label14", form->Label14}, {"Label15", form->Label15},
            {"Label16", form->Label16}, {"Label17", form->Label17}, {"Label18", form->Label18},
            {"Label19", form->Label19}, {"Label20", form->Label20}, {"Label21", form->Label21},
            {"Label22", form->Label22}, {"Label23", form->Label23}, {"Label24", form->Label24},
            {"Label25", form->Label25}, {"Label26", form->Label26}, {"Label27", form->Label27},
            {"Label28", form->Label28}, {"Label29", form->Label29}};
        return labels.at(name);
    }

    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_P(Language, EveryTextOfTheMainWindowIsInTheLanguage) {
    // Runs before CameraAxes is touched: the table holds the wording of the fresh form, and six of
    // these labels change further down.
    for (const auto& [name, text] : Expected().labels) {
        EXPECT_EQ(LabelNamed(name)->text(), text) << name.toStdString();
    }
    // The program's name is the same in both languages, so it is in neither table.
    EXPECT_EQ(form->windowTitle(), "twincam");
    EXPECT_EQ(form->Panel1->Caption(), Expected().panel);
    EXPECT_EQ(form->Panel2->Caption(), Expected().panel);
    EXPECT_EQ(form->RGLightBeforeRotation->title(), Expected().group);
    EXPECT_EQ(form->RGLightBeforeRotation->Item(0)->text(), Expected().before);
    EXPECT_EQ(form->RGLightBeforeRotation->Item(1)->text(), Expected().after);
    // The scene's axes: the help labels are written anew.
    form->CameraLeft->CameraAxes = false;
    // Setting the flag alone is not relied on to change any text; this call rewrites the labels
    // from it.
    form->UpdateHelpLabels();
    // Label5 is left out because it is a heading and names no axis; the order is that of
    // sceneAxes.
    const QLabel* axisLabels[] = {form->Label2, form->Label3, form->Label4,
                                  form->Label6, form->Label7, form->Label8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(axisLabels[i]->text(), Expected().sceneAxes[std::size_t(i)]) << i;
    }
}

// The German texts are as given and, with the substitute font, the widest two of them touch
// the right column: only the English ones are ours to fit.
class EnglishLayout : public Language {};

// At the designed size no label reaches into its right neighbour or out of the window.
TEST_P(EnglishLayout, TheHelpLabelsFitTheLayout) {
    // Both wordings are measured, because the texts differ in length and either could be the one
    // that does not fit.
    for (const bool cameraAxes : {true, false}) {
        form->CameraLeft->CameraAxes = cameraAxes;
        form->UpdateHelpLabels();
        std::vector<QLabel*> labels;
        for (const auto& entry : Expected().labels) {
            labels.push_back(LabelNamed(entry.first));
        }
        for (const QLabel* label : labels) {
            const std::string name = label->text().toStdString();
            // Two ways to be cut: a label narrower than its text, or one that reaches over the
            // window's edge. QRect::right() is the last pixel inside, so a label at x = 10 that is
            // 100 wide ends at 109, hence the comparison with width() - 1.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << name;
            EXPECT_LE(label->geometry().right(), form->width() - 1) << name;
            for (const QLabel* other : labels) {
                // Only labels at exactly the same y count as neighbours. The end of the text is
                // measured and not that of the label, which may be wider than its words without
                // covering anything visible.
                if (other != label && other->y() == label->y() && other->x() > label->x()) {
                    EXPECT_LT(label->x() + label->fontMetrics().horizontalAdvance(label->text()),
                              other->x())
                        << name << " runs into " << other->text().toStdString();
                }
            }
        }
    }
}

// The two speed-up heads share a line; at the designed size the left one ends before the right
// one begins, and the right one inside the window.
TEST_P(Language, TheSpeedUpHeadsStayApart) {
    // Shown, the window lays its controls out for its size.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The fixed positions below mean something only at this size, so another one, for instance
    // forced by a window manager, ends the test here.
    ASSERT_EQ(form->size(), QSize(662, 636));
    const QLabel* move = form->Label1;
    const QLabel* turn = form->Label5;
    // Without a common line the horizontal comparison would pass or fail for no reason.
    ASSERT_EQ(move->y(), turn->y());
    const int moveEnd = move->x() + move->fontMetrics().horizontalAdvance(move->text());
    const int turnEnd = turn->x() + turn->fontMetrics().horizontalAdvance(turn->text());
    EXPECT_LT(moveEnd, turn->x()) << move->text().toStdString();
    EXPECT_LE(turnEnd, form->width()) << turn->text().toStdString();
}

// The labels of the double click and of F, S and K sit beside the radio group: clear of it, of
// each other and of the rows of keys below, in both languages at the designed size.
TEST_P(Language, TheLabelsBesideTheRadioGroupFit) {
    ASSERT_TRUE(ShowWithBothViews(*form));
    // Checked after showing, since the layout is done for the size the window really has.
    ASSERT_EQ(form->size(), QSize(TForm1::kClientWidth, TForm1::kClientHeight));
    const QLabel* labels[] = {form->Label20, form->Label21, form->Label22, form->Label23};
    for (const QLabel* label : labels) {
        const std::string name = label->text().toStdString();
        // The rectangle of the visible text: as wide as the words, as high as the label. Empty
        // room at the right of a label thus does not count as an overlap with the radio group or a
        // neighbour.
        const QRect text(label->pos(), QSize(label->fontMetrics().horizontalAdvance(label->text()),
                                             label->height()));
        EXPECT_LE(text.right(), form->width() - 1) << name;
        EXPECT_FALSE(text.intersects(form->RGLightBeforeRotation->geometry())) << name;
        // The free band runs from the first pixel row below the right panel to the last one above
        // Label9, the heading of the keys; the bounds are inclusive, hence the + 1 here and the -
        // 1 there.
        EXPECT_GE(text.top(), form->Panel2->geometry().bottom() + 1) << name;
        EXPECT_LE(text.bottom(), form->Label9->y() - 1) << name;
        for (const QLabel* other : labels) {
            if (other != label && other->y() == label->y() && other->x() > label->x()) {
                EXPECT_LT(text.right(), other->x())
                    << name << " runs into " << other->text().toStdString();
            }
        }
    }
}

TEST_P(Language, EveryTextOfTheDialogsIsInTheLanguage) {
    const TDialogTexts& expected = English() ? kEnglishDialogs : kGermanDialogs;
    // The dialogs are given the form and, as locals, are destroyed before TearDown destroys it.
    const auto light = CreateLightProperties(*form);
    const auto material = CreateMaterialProperties(*form);
    EXPECT_EQ(TextsOf(*light), expected.light);
    EXPECT_EQ(TextsOf(*material), expected.material);
    try {
        // With two commas the text is no number even where a comma is the decimal sign. The call
        // has to throw; if it returns, ADD_FAILURE on the next line reports it.
        GetFieldValue("1,2,3", 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const TRaisedError& error) {
        EXPECT_EQ(error.Message(), expected.notANumber);
    }
    ASSERT_NE(form->LightLeft, nullptr);
    // The same bad text, now put into a real field: the error raised by the apply has to name the
    // field in front of the message, so that the user can find it.
    light->EdtLightDirectionX->setText("1,2,3");
    try {
        light->btnApplyClick();
        ADD_FAILURE() << "no error";
    } catch (const TFieldError& error) {
        EXPECT_EQ(error.Message(), expected.notANumberInDirectionX);
    }
}

TEST_P(Language, TheSceneLabelsAreInTheLanguage) {
    // The flag picks the name in brackets: false for the axes of rotation, true for those of the
    // object. No form is needed for the call.
    const std::array<QByteArray, 3> pivot = TForm1::AxisLabels(false);
    const std::array<QByteArray, 3> object = TForm1::AxisLabels(true);
    const char* const pivotName = English() ? "Axis of rotation" : "Rotationsachse";
    const char* const objectName = English() ? "Object" : "Objekt";
    const char* const axes[] = {"X", "Y", "Z"};
    for (std::size_t i = 0; i < 3; ++i) {
        // For i = 0 in German this is "X (Rotationsachse)". All the names are plain ASCII, so
        // comparing bytes raises no question of encoding.
        EXPECT_EQ(pivot[i], QByteArray(axes[i]) + " (" + pivotName + ")");
        EXPECT_EQ(object[i], QByteArray(axes[i]) + " (" + objectName + ")");
    }
}

// Qt's own texts: the buttons of the message boxes, the edit fields' context menu.
TEST_P(Language, QtsOwnTextsAreInTheLanguage) {
    // The box is never shown; its buttons have their texts once it is constructed. Cancel is the
    // one compared, as OK reads the same in both languages.
    QMessageBox box(QMessageBox::NoIcon, "twincam", "", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), English() ? "Cancel" : "Abbrechen");
    QLineEdit edit;
    // Qt leaves the standard context menu to the caller to delete, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    const QString undo = menu->actions().first()->text();
    // Only the beginning is compared, because Qt may append the keyboard shortcut to the action's
    // text.
    EXPECT_TRUE(undo.startsWith(English() ? "&Undo" : "&Rückgängig")) << undo.toStdString();
}

TEST_P(Language, TheSkyBoxReportIsInTheLanguage) {
    // Destroyed first on purpose: assigning the new form directly would construct it while the old
    // one still exists.
    form.reset();
    const QString gone = QDir::tempPath() + "/twincam-no-such-folder";
    form = std::make_unique<TForm1>(QStringList{gone});
    // The new form comes with a timer of its own; SetUp stopped only that of the form it replaces.
    form->Timer1->stop();
    EXPECT_EQ(form->SkyBoxReport,
              English() ? QString("no usable sky box in %1 (folder missing)").arg(gone)
                        : QString("keine brauchbare Sky Box in %1 (Ordner fehlt)").arg(gone));
}

// What stands between the window and a help label that neither runs into its neighbour nor is
// cut, whichever axes the labels name; empty when nothing does.
QStringList LayoutFaults(TForm1& form) {
    QStringList faults;
    // Each pass sets the flag and rewrites the labels itself, so the result does not depend on the
    // state the caller left. Afterwards the form stays with CameraAxes false.
    for (const bool cameraAxes : {true, false}) {
        form.CameraLeft->CameraAxes = cameraAxes;
        form.UpdateHelpLabels();
        const std::vector<QLabel*> labels = form.HelpLabels();
        for (const QLabel* label : labels) {
            const QString name = label->text();
            // A text at x covers the pixels x to x + advance - 1. In a window 662 wide, x +
            // advance may be at most 661, which leaves one free pixel at the edge.
            const int advance = label->fontMetrics().horizontalAdvance(name);
            // The label's text, and the pixel the labels are sized with beyond it.
            if (label->width() < advance || label->x() < 0 || label->y() < 0 ||
                label->x() + advance > form.width() - 1 ||
                label->geometry().bottom() > form.height() - 1) {
                faults << name + " is cut";
            }
            for (const QLabel* other : labels) {
                // Texts that merely touch count as well: with x = 10 and advance = 90, a neighbour
                // at 100 is a fault and one at 101 is not. Equal x is included, so two labels on
                // the same spot each report the other.
                if (other != label && other->y() == label->y() && other->x() >= label->x() &&
                    label->x() + advance >= other->x()) {
                    faults << name + " runs into " + other->text();
                }
            }
        }
    }
    // Guards against a layout that makes room for the labels by squeezing the panels away
    // altogether.
    if (form.Panel1->height() < 1 || form.Panel2->height() < 1) {
        faults << "the views have no height";
    }
    return faults;
}

// At the least size the window takes, every help label is whole; a pixel less would not do.
TEST_P(Language, AtTheMinimumSizeTheHelpLabelsNeitherOverlapNorAreCut) {
    // Kept now, because the limit itself is lifted further down.
    const QSize least = form->minimumSize();
    std::cout << "[          ] " << GetParam() << ": least client size " << least.width() << " x "
              << least.height() << "\n";
    // Qt holds a resize within the minimum size, so asking for one pixel lands exactly on the
    // least size.
    form->resize(1, 1);
    EXPECT_EQ(form->size(), least);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(LayoutFaults(*form), QStringList());
    // Without this the smaller sizes would be raised to the minimum again and the loop would never
    // see them.
    form->setMinimumSize(0, 0);
    // Width and height are reduced one at a time, so that each is shown to be needed: for a
    // minimum of w x h the sizes are w - 1 x h and w x h - 1.
    for (const QSize smaller : {least - QSize(1, 0), least - QSize(0, 1)}) {
        form->resize(smaller);
        // The window system may answer a resize later, so events are processed until the form has
        // the size; measuring earlier could judge the old layout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == smaller; }));
        EXPECT_NE(LayoutFaults(*form), QStringList()) << smaller.width() << "x" << smaller.height();
    }
}

// Runs every test of the fixture twice, once per code. A new language would also need its own
// tables, since Expected() gives German for anything but "en".
INSTANTIATE_TEST_SUITE_P(GermanAndEnglish, Language, ::testing::Values("de", "en"));
// A suite of its own: deriving from Language brings the fixture but none of its tests, and only
// the layout test above runs here.
INSTANTIATE_TEST_SUITE_P(English, EnglishLayout, ::testing::Values("en"));

// Needs no form. The accepted "de" comes last, so German is in force when the test ends.
TEST(LanguageChoice, OnlyGermanAndEnglishAreKnown) {
    EXPECT_FALSE(UseLanguage("fr"));
    EXPECT_TRUE(UseLanguage("de"));
}
