/*
 * Edits one light through a dialog of number fields, check boxes and a radio group. Tables of
 * member pointers tie the fields to their controls and to the light's getters and setters, so
 * creating, filling and storing are loops over those tables. FormActivate copies the light into
 * the controls, and btnApplyClick reads the number fields in full before it writes to the light.
 * btnResetClick restores the defaults and then refills the controls through FormActivate. Each of
 * these three first asks Light() and does nothing when there is no light.
 */
#include "dialogs/LightProperties.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <utility>
#include <vector>

#include "dialogs/MyEdit.h"
#include "lighting/MyLight.h"
#include "platform/RadioGroup.h"
#include "platform/UpDown.h"

TFLightProperties* FLightProperties = nullptr;

namespace {

using L = TFLightProperties;

// A numeric field and its spin button; the spin button's start is the field's first text.
struct TFieldRow {
    // A pointer to the dialog's member, so that CreateFields can store the new control there and
    // SetFocusOrder can find it again.
    TMyEdit* L::*field;
    const char* name;
    QRect at;
    const char* kind;
    TUpDown* L::*spin;
    const char* spinName;
    QRect spinAt;
    // These limits go to the spin button alone. Applying uses its own: edtQuelle's button runs
    // from -100 to 100, but the value is read with the range 0 to 8.
    int min;
    int max;
    int start;
};

// clang-format off
const TFieldRow kFieldRows[] = {
    {&L::EdtLightPosX, "EdtLightPosX", {51, 12, 40, 21}, "F", &L::UpDown15, "UpDown15", {91, 12, 16, 21}, -100, 100, 0},
    {&L::EdtLightPosY, "EdtLightPosY", {112, 12, 40, 21}, "F", &L::UpDown18, "UpDown18", {152, 12, 16, 21}, -100, 100, -50},
    {&L::EdtLightPosZ, "EdtLightPosZ", {176, 12, 40, 21}, "F", &L::UpDown17, "UpDown17", {216, 12, 16, 21}, -100, 100, 0},
    {&L::EdtLightPosW, "EdtLightPosW", {246, 12, 43, 21}, "I", &L::UpDown19, "UpDown19", {289, 12, 16, 21}, 0, 100, 0},
    {&L::EdtLightDirectionX, "EdtLightDirectionX", {50, 35, 40, 21}, "F", &L::UpDown20, "UpDown20", {90, 35, 16, 21}, -100, 100, 0},
    {&L::EdtLightDirectionY, "EdtLightDirectionY", {112, 35, 40, 21}, "F", &L::UpDown22, "UpDown22", {152, 35, 16, 21}, -100, 100, 0},
    {&L::EdtLightDirectionZ, "EdtLightDirectionZ", {176, 34, 40, 21}, "F", &L::UpDown21, "UpDown21", {216, 34, 16, 21}, -100, 100, 0},
    {&L::edtAmbientRed, "edtAmbientRed", {50, 72, 40, 21}, "I", &L::UpDown1, "UpDown1", {90, 72, 17, 21}, -100, 100, 90},
    {&L::edtAmbientGreen, "edtAmbientGreen", {111, 72, 40, 21}, "I", &L::UpDown3, "UpDown3", {151, 72, 17, 21}, -100, 100, 90},
    {&L::edtAmbientBlue, "edtAmbientBlue", {175, 72, 40, 21}, "I", &L::UpDown2, "UpDown2", {215, 72, 17, 21}, -100, 100, 90},
    {&L::edtAmbientAlpha, "edtAmbientAlpha", {245, 72, 43, 21}, "I", &L::UpDown4, "UpDown4", {288, 72, 17, 21}, 0, 100, 0},
    {&L::edtDiffuseRed, "edtDiffuseRed", {50, 96, 40, 21}, "I", &L::UpDown5, "UpDown5", {90, 96, 17, 21}, -100, 100, 90},
    {&L::edtDiffuseGreen, "edtDiffuseGreen", {111, 96, 40, 21}, "I", &L::UpDown7, "UpDown7", {151, 96, 17, 21}, -100, 100, 90},
    {&L::edtDiffuseBlue, "edtDiffuseBlue", {175, 96, 40, 21}, "I", &L::UpDown6, "UpDown6", {215, 96, 17, 21}, -100, 100, 90},
    {&L::edtDiffuseAlpha, "edtDiffuseAlpha", {245, 96, 43, 21}, "I", &L::UpDown8, "UpDown8", {288, 96, 17, 21}, 0, 100, 0},
    {&L::edtSpecularRed, "edtSpecularRed", {50, 120, 40, 21}, "I", &L::UpDown9, "UpDown9", {90, 120, 17, 21}, -100, 100, 100},
    {&L::edtSpecularGreen, "edtSpecularGreen", {111, 120, 40, 21}, "I", &L::UpDown11, "UpDown11", {151, 120, 17, 21}, -100, 100, 100},
    {&L::edtSpecularBlue, "edtSpecularBlue", {175, 120, 40, 21}, "I", &L::UpDown10, "UpDown10", {215, 120, 17, 21}, -100, 100, 100},
    {&L::edtSpecularAlpha, "edtSpecularAlpha", {245, 120, 43, 21}, "I", &L::UpDown12, "UpDown12", {288, 120, 17, 21}, 0, 100, 0},
    {&L::edtCutOff, "edtCutOff", {50, 152, 40, 21}, "I", &L::UpDown13, "UpDown13", {90, 152, 17, 21}, -180, 180, 90},
    {&L::edtQuelle, "edtQuelle", {50, 184, 40, 21}, "I", &L::UpDown14, "UpDown14", {90, 184, 16, 21}, -100, 100, 1},
};
// clang-format on

// A field that shows one single-precision property of the light.
struct TLightValue {
    TMyEdit* L::*field;
    // Getter and setter of a row must belong to the same property, because FormActivate fills the
    // field with one and btnApplyClick stores it with the other.
    float (TMyLight::*get)() const;
    void (TMyLight::*set)(float);
};

// Colours are not in these tables; ShowColors, ColorValues and StoreColors handle them.
const TLightValue kPlaces[] = {
    {&L::EdtLightPosX, &TMyLight::LightPlaceX, &TMyLight::SetLightPlaceX},
    {&L::EdtLightPosY, &TMyLight::LightPlaceY, &TMyLight::SetLightPlaceY},
    {&L::EdtLightPosZ, &TMyLight::LightPlaceZ, &TMyLight::SetLightPlaceZ},
    {&L::EdtLightPosW, &TMyLight::LightPlaceW, &TMyLight::SetLightPlaceW},
};

const TLightValue kDirections[] = {
    {&L::EdtLightDirectionX, &TMyLight::SpotDirectX, &TMyLight::SetSpotDirectX},
    {&L::EdtLightDirectionY, &TMyLight::SpotDirectY, &TMyLight::SetSpotDirectY},
    {&L::EdtLightDirectionZ, &TMyLight::SpotDirectZ, &TMyLight::SetSpotDirectZ},
};

// Only this exact text keeps the cut-off that means "no spot"; every other is limited to 90.
const char* const kNoSpotCutoffText = "180";
// OpenGL accepts a spot cut-off from 0 to 90 or exactly 180, hence one special value beside an
// ordinary limit.
constexpr double kNoSpotCutoff = 180.0;
constexpr double kMaxSpotCutoff = 90.0;
// Quelle 8 is one more than the highest light; the light maps it to GL_LIGHT0.
constexpr double kMaxQuelle = 8.0;

}  // namespace

TFLightProperties::TFLightProperties(TDialogHost host, TEditedLight light)
    : TPropertyDialog(std::move(host), tr("Lichteinstellungen (linkes Panel)"), QSize(319, 270)),
      edited_(std::move(light)) {
    // The controls must come first: the focus order is built from the pointers that CreateControls
    // sets.
    CreateControls();
    SetFocusOrder();
}

// The labels are created before the fields and kept in locals, because NameField ties each field
// to its row label and, in the grids, to its column label as well.
void TFLightProperties::CreateControls() {
    const QLabel* position = AddLabel(tr("Position"), 4, 8);
    const QLabel* direction = AddLabel(tr("Richtung"), 4, 31);
    const QLabel* x = AddLabel(tr("X:"), 54, 0);
    const QLabel* y = AddLabel(tr("Y:"), 119, 0);
    const QLabel* z = AddLabel(tr("Z:"), 180, 0);
    const QLabel* w = AddLabel(tr("W:"), 252, 0);
    const std::array<const QLabel*, 3> colorRows{AddLabel(tr("Ambient"), 3, 68),
                                                 AddLabel(tr("Diffuse"), 3, 92),
                                                 AddLabel(tr("Specular"), 3, 116)};
    const std::array<const QLabel*, 4> colorColumns{
        AddLabel(tr("Red:"), 53, 60), AddLabel(tr("Green:"), 109, 60),
        AddLabel(tr("Blue:"), 181, 60), AddLabel(tr("Alpha"), 245, 60)};
    const QLabel* cutoff = AddLabel(tr("Cutoff"), 3, 148);
    const QLabel* quelle = AddLabel(tr("Quelle"), 3, 180);
    // Has to run before the NameField calls, which use the field pointers it sets.
    CreateFields();
    NameField(EdtLightPosX, position, x);
    NameField(EdtLightPosY, position, y);
    NameField(EdtLightPosZ, position, z);
    NameField(EdtLightPosW, position, w);
    NameField(EdtLightDirectionX, direction, x);
    NameField(EdtLightDirectionY, direction, y);
    NameField(EdtLightDirectionZ, direction, z);
    NameColorFields(colorRows, colorColumns);
    NameField(edtCutOff, cutoff);
    NameField(edtQuelle, quelle);

    cbDirection = AddCheckBox("cbDirection", tr("Direction"), {112, 152, 65, 17});
    cbPosition = AddCheckBox("cbPosition", tr("Position"), {112, 176, 65, 17});
    cbSpotlight = AddCheckBox("cbSpotlight", tr("Spotlight"), {112, 200, 65, 17});
    rgSchatten = new TRadioGroup(tr("Schatten"), {tr("Flat"), tr("Smooth")}, 1, this);
    rgSchatten->setObjectName("rgSchatten");
    rgSchatten->setGeometry(186, 152, 113, 65);
    // Index 1 is Smooth, following the order of the captions above. FormActivate and btnApplyClick
    // rely on the same order, so swapping the captions would swap the shading modes.
    rgSchatten->SetItemIndex(1);
    cbOnOff = AddOnOffBox({3, 216, 102, 17});
    btnEnde = AddButton("btnEnde", tr("&schließen"), {11, 244, 80, 20});
    btnReset = AddButton("btnReset", tr("&reset"), {120, 244, 80, 20});
    btnApply = AddButton("btnApply", tr("&anwenden"), {229, 244, 80, 20});
    ConnectButtons(btnEnde, btnReset, btnApply);
}

void TFLightProperties::CreateFields() {
    for (const TFieldRow& row : kFieldRows) {
        TMyEdit* field = AddField(row.name, row.at, row.kind, QString::number(row.start));
        // Assigns to the member the row names; for the first row this sets EdtLightPosX. The spin
        // button is made afterwards because it needs the field it belongs to.
        this->*row.field = field;
        this->*row.spin = AddSpin(row.spinName, field, row.spinAt, row.min, row.max, row.start);
    }
}

void TFLightProperties::SetFocusOrder() {
    QList<QWidget*> order;
    // The order of kFieldRows is therefore also the focus order, so moving a row changes how the
    // keyboard walks through the dialog.
    for (const TFieldRow& row : kFieldRows) {
        order << this->*row.field;
    }
    // The on/off box comes last in the chain, although it sits above the buttons.
    order << cbDirection << cbPosition << cbSpotlight << rgSchatten->Item(0) << rgSchatten->Item(1)
          << btnEnde << btnApply << btnReset << cbOnOff;
    SetFocusChain(order);
}

TMyLight* TFLightProperties::Light() const {
    // The dialog holds the address of a pointer and reads it anew at each call, so it follows a
    // light that is created or exchanged later. A null at either level gives null.
    return edited_.light != nullptr ? *edited_.light : nullptr;
}

void TFLightProperties::FormActivate() {
    const TMyLight* light = Light();
    if (light == nullptr) {
        return;
    }
    for (const TLightValue& value : kPlaces) {
        Fill(this->*value.field, NumberToText((light->*value.get)()));
    }
    for (const TLightValue& value : kDirections) {
        Fill(this->*value.field, NumberToText((light->*value.get)()));
    }
    ShowColors(*light);
    cbDirection->setChecked(light->Direction());
    cbPosition->setChecked(light->Position());
    cbSpotlight->setChecked(light->SpotLight());
    Fill(edtCutOff, NumberToText(light->Cutoff()));
    Fill(edtQuelle, QString::number(light->Which()));
    // A shade other than shFlat shows as Smooth.
    rgSchatten->SetItemIndex(light->Shade() == shFlat ? 0 : 1);
    cbOnOff->setChecked(light->Enabled());
}

// Works in two phases, first reading the number fields into locals, then storing. New number
// fields belong in the first phase, or an error in them would leave the light half changed.
void TFLightProperties::btnApplyClick() {
    TMyLight* light = Light();
    if (light == nullptr) {
        return;
    }
    // Every field is read before anything is stored: a text that is no number stores nothing.
    const auto unlimited = [this](const auto& values) {
        // The numbers are collected in table order, which store depends on. The lambda is generic
        // because the two tables differ in length, four rows and three.
        std::vector<float> read;
        for (const TLightValue& value : values) {
            read.push_back(float(FieldValue(this->*value.field, 0, 0)));
        }
        return read;
    };
    const std::vector<float> places = unlimited(kPlaces);
    const std::vector<float> directions = unlimited(kDirections);
    const TColorValues colors = ColorValues();
    // The comparison is on text, not on the number: "180" gives 180, while "180.0" is read with
    // the limit of 90 like other entries.
    const double cutoff = TrimControlCodes(edtCutOff->text()) == kNoSpotCutoffText
                              ? kNoSpotCutoff
                              : FieldValue(edtCutOff, 0, kMaxSpotCutoff);
    // The range of 0 to 8 keeps the number within eight bits before the cast. Fractions round to
    // the nearest whole number and halves to the even one, so 2.5 gives 2 and 3.5 gives 4.
    const auto which = std::uint8_t(RoundHalfEven(FieldValue(edtQuelle, 0, kMaxQuelle)));

    light->SetDirection(cbDirection->isChecked());
    light->SetPosition(cbPosition->isChecked());
    light->SetSpotLight(cbSpotlight->isChecked());
    // Walks the table, not an index: GCC's bounds sanitizer misreads a call through a member
    // pointer taken from an indexed array.
    const auto store = [light](const auto& values, const std::vector<float>& read) {
        // Table and numbers advance together, so each table must be passed with the vector read
        // from it. The longer table with the shorter vector would run past the end.
        auto number = read.begin();
        for (const TLightValue& value : values) {
            (light->*value.set)(*number++);
        }
    };
    store(kPlaces, places);
    store(kDirections, directions);
    StoreColors(*light, colors);
    light->SetCutoff(cutoff);
    // Shows what the light now holds, which can differ from the typed text once the limit has been
    // applied.
    edtCutOff->setText(NumberToText(light->Cutoff()));
    light->SetWhich(which);
    // With neither button chosen the light keeps its shade.
    if (rgSchatten->ItemIndex() == 0) {
        light->SetShade(shFlat);
    } else if (rgSchatten->ItemIndex() == 1) {
        light->SetShade(shSmooth);
    }
    light->SetEnabled(cbOnOff->isChecked());
    // Reached only after everything is stored, so an error above keeps the user's edits.
    ForgetEdits();
    RepaintViews();
}

void TFLightProperties::btnResetClick() {
    if (Light() == nullptr) {
        return;
    }
    // Remembered across the reset, so that restoring the defaults does not switch the light on or
    // off.
    const bool enabled = Light()->Enabled();
    edited_.setDefaults();
    // Light() is asked again rather than kept in a local, so the state goes to whichever light is
    // current after setDefaults.
    Light()->SetEnabled(enabled);
    // The defaults replace what was typed, too.
    ForgetEdits();
    // Runs after SetEnabled, so that the on/off box shows the state that was kept.
    FormActivate();
    RepaintViews();
}
