/*
 * Builds the material dialog from a table of fields and moves values between its controls and a
 * TMyMaterial. The constructor creates the controls, names them for messages and accessibility,
 * and then sets the tab order. FormActivate copies the material into the controls. Apply reads and
 * checks the fields, stores them, clears the edit marks and repaints. Reset lets a callback
 * restore the defaults and then refills the controls. Colours go through the base class, which
 * finds their fields by object name, while shininess, face groups and the on/off box are handled
 * here.
 */
#include "dialogs/MaterialProperties.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <utility>

#include "dialogs/MyEdit.h"
#include "lighting/MyMaterial.h"
#include "platform/RadioGroup.h"
#include "platform/UpDown.h"

TFMaterialProperties* FMaterialProperties = nullptr;

namespace {

using M = TFMaterialProperties;

// A numeric field of kind "I" and its spin button; the spin button's start is the field's
// first text.
struct TFieldRow {
    // Pointers to members, so that one loop in CreateFields can create every row and store the
    // widgets in the dialog's own members.
    TMyEdit* M::*field;
    // Becomes the object name. For the colour rows it must equal the name in kColorFields, because
    // ColorField looks the widget up by it.
    const char* name;
    QRect at;
    TUpDown* M::*spin;
    const char* spinName;
    QRect spinAt;
    int min;
    int max;
    int start;
};

// clang-format off
const TFieldRow kFieldRows[] = {
    {&M::edtAmbientRed, "edtAmbientRed", {50, 16, 40, 21}, &M::UpDown1, "UpDown1", {90, 16, 16, 21}, -100, 100, 90},
    {&M::edtAmbientGreen, "edtAmbientGreen", {111, 16, 40, 21}, &M::UpDown3, "UpDown3", {151, 16, 16, 21}, -100, 100, 90},
    {&M::edtAmbientBlue, "edtAmbientBlue", {175, 16, 40, 21}, &M::UpDown2, "UpDown2", {215, 16, 16, 21}, -100, 100, 90},
    {&M::edtAmbientAlpha, "edtAmbientAlpha", {245, 16, 43, 21}, &M::UpDown4, "UpDown4", {288, 16, 16, 21}, 0, 100, 0},
    {&M::edtDiffuseRed, "edtDiffuseRed", {50, 40, 40, 21}, &M::UpDown5, "UpDown5", {90, 40, 16, 21}, -100, 100, 90},
    {&M::edtDiffuseGreen, "edtDiffuseGreen", {111, 40, 40, 21}, &M::UpDown7, "UpDown7", {151, 40, 16, 21}, -100, 100, 90},
    {&M::edtDiffuseBlue, "edtDiffuseBlue", {175, 40, 40, 21}, &M::UpDown6, "UpDown6", {215, 40, 16, 21}, -100, 100, 90},
    {&M::edtDiffuseAlpha, "edtDiffuseAlpha", {245, 40, 43, 21}, &M::UpDown8, "UpDown8", {288, 40, 16, 21}, 0, 100, 0},
    {&M::edtSpecularRed, "edtSpecularRed", {50, 64, 40, 21}, &M::UpDown10, "UpDown10", {90, 64, 16, 21}, -100, 100, 90},
    {&M::edtSpecularGreen, "edtSpecularGreen", {111, 64, 40, 21}, &M::UpDown12, "UpDown12", {151, 64, 16, 21}, -100, 100, 90},
    {&M::edtSpecularBlue, "edtSpecularBlue", {175, 64, 40, 21}, &M::UpDown11, "UpDown11", {215, 64, 16, 21}, -100, 100, 90},
    {&M::edtSpecularAlpha, "edtSpecularAlpha", {245, 64, 43, 21}, &M::UpDown13, "UpDown13", {288, 64, 16, 21}, 0, 100, 0},
    {&M::edtShining, "edtShining", {3, 183, 43, 21}, &M::UpDown9, "UpDown9", {46, 183, 16, 21}, 0, 100, 70},
};
// clang-format on

// The field shows the shininess times 100. Its lower limit is ours to choose: 0, so the
// dialog never writes a shininess that OpenGL rejects.
constexpr double kMinShining = 0.0;
// The field holds hundredths, so 100 is stored as 1.0 and 70 as 0.7.
constexpr double kMaxShining = 100.0;

// Item index of a face group: the TFace ordinal; -1 leaves the face as it is.
void ApplyFace(const TRadioGroup* group, TMyMaterial* material, void (TMyMaterial::*set)(TFace)) {
    const int index = group->ItemIndex();
    // The cast below is made only for an index inside the enumeration, so a group with nothing
    // selected leaves the stored face alone.
    if (index >= faFront && index <= faFrontAndBack) {
        (material->*set)(TFace(index));
    }
}

}  // namespace

TFMaterialProperties::TFMaterialProperties(TDialogHost host, TEditedMaterial material)
    : TPropertyDialog(std::move(host), tr("Materialeigenschaften (linkes Panel)"), QSize(350, 238)),
      edited_(std::move(material)) {
    // Must run before SetFocusOrder, which reads the control pointers set here.
    CreateControls();
    SetFocusOrder();
}

void TFMaterialProperties::CreateControls() {
    // The order of both label arrays matters: NameColorFields picks the row and column label by
    // position, matching the order of kColorFields.
    const std::array<const QLabel*, 3> colorRows{AddLabel(tr("Ambient"), 3, 12),
                                                 AddLabel(tr("Diffuse"), 3, 36),
                                                 AddLabel(tr("Specular"), 3, 60)};
    const std::array<const QLabel*, 4> colorColumns{
        AddLabel(tr("Red:"), 53, 4), AddLabel(tr("Green:"), 109, 4), AddLabel(tr("Blue:"), 181, 4),
        AddLabel(tr("Alpha"), 245, 4)};
    AddLabel(tr("Oberflächen"), 3, 89);
    const QLabel* shininess = AddLabel(tr("Shininess"), 3, 169);
    CreateFields();
    // Needs the fields to exist already, since it finds them by object name.
    NameColorFields(colorRows, colorColumns);
    NameField(edtShining, shininess);

    rgShining = AddFaceGroup("rgShining", tr("Shining"), 3);
    rgDiffus = AddFaceGroup("rgDiffus", tr("Diffus"), 118);
    rgAmbient = AddFaceGroup("rgAmbient", tr("Ambient"), 233);
    cbOnOff = AddOnOffBox({118, 184, 54, 17});
    btnEnde = AddButton("btnEnde", tr("&schließen"), {3, 212, 80, 20});
    btnReset = AddButton("btnReset", tr("&reset"), {133, 212, 80, 20});
    btnApply = AddButton("btnApply", tr("&anwenden"), {264, 212, 80, 20});
    ConnectButtons(btnEnde, btnReset, btnApply);
}

// Each field is created before its spin button, because AddSpin ties the button to it. The
// one-letter code "I" leaves the sign rule unset, so plus and minus can be typed anywhere; a text
// such as "5-3" is turned down only when Apply parses it.
void TFMaterialProperties::CreateFields() {
    for (const TFieldRow& row : kFieldRows) {
        TMyEdit* field = AddField(row.name, row.at, "I", QString::number(row.start));
        this->*row.field = field;
        this->*row.spin = AddSpin(row.spinName, field, row.spinAt, row.min, row.max, row.start);
    }
}

// The captions must stay in the order of the TFace ordinals: ApplyFace casts the item index to
// TFace, and FormActivate uses the stored face as an index.
TRadioGroup* TFMaterialProperties::AddFaceGroup(const char* name, const QString& caption,
                                                int left) {
    auto* group =
        new TRadioGroup(caption, {tr("Front"), tr("Back"), tr("Front and Back")}, 1, this);
    group->setObjectName(name);
    group->setGeometry(left, 109, 113, 57);
    return group;
}

void TFMaterialProperties::SetFocusOrder() {
    QList<QWidget*> order;
    for (const TFieldRow& row : kFieldRows) {
        // The shininess row is the last in the table, but its place in the tab order is after the
        // radio buttons, so it is left out here and added below.
        if (row.field != &M::edtShining) {
            order << this->*row.field;
        }
    }
    for (const TRadioGroup* group : {rgShining, rgDiffus, rgAmbient}) {
        for (int i = 0; i < group->Count(); ++i) {
            order << group->Item(i);
        }
    }
    order << edtShining << btnEnde << btnApply << btnReset << cbOnOff;
    SetFocusChain(order);
}

// Reads the owner's field afresh on each call, so a material created or replaced after the dialog
// was built is found. Callers must handle null.
TMyMaterial* TFMaterialProperties::Material() const {
    return edited_.material != nullptr ? *edited_.material : nullptr;
}

// Runs on each activation of the window. Only text fields carry an edit mark that protects them;
// the face groups and the on/off box take the material's state every time.
void TFMaterialProperties::FormActivate() {
    const TMyMaterial* material = Material();
    if (material == nullptr) {
        return;
    }
    ShowColors(*material);
    rgAmbient->SetItemIndex(material->aFace());
    rgDiffus->SetItemIndex(material->dFace());
    rgShining->SetItemIndex(material->sFace());
    Fill(edtShining, PercentText(material->mShine()));
    cbOnOff->setChecked(material->Enabled());
}

void TFMaterialProperties::btnApplyClick() {
    TMyMaterial* material = Material();
    if (material == nullptr) {
        return;
    }
    // Every field is read before anything is stored: a text that is no number stores nothing.
    const TColorValues colors = ColorValues();
    // A text of 70 gives 0.7, and -5 is limited to 0. Like ColorValues, this throws TFieldError on
    // a text that is no number, so it has to stay above the first store.
    const auto shine = float(FieldValue(edtShining, kMinShining, kMaxShining) / 100.0);

    StoreColors(*material, colors);
    ApplyFace(rgAmbient, material, &TMyMaterial::SetaFace);
    ApplyFace(rgDiffus, material, &TMyMaterial::SetdFace);
    ApplyFace(rgShining, material, &TMyMaterial::SetsFace);
    material->SetmShine(shine);
    material->SetEnabled(cbOnOff->isChecked());
    // The edits are now in the material, so the next activation may overwrite the texts. A typed
    // shininess of 150 is stored as 1.0 and then shows as 100.
    ForgetEdits();
    RepaintViews();
}

void TFMaterialProperties::btnResetClick() {
    if (Material() == nullptr) {
        return;
    }
    // Read before the defaults are set, so that the switch survives whatever the callback does to
    // it.
    const bool enabled = Material()->Enabled();
    edited_.setDefaults();
    // Asks Material() again instead of keeping a pointer across the callback, so it also works if
    // the callback puts another object in the field.
    Material()->SetEnabled(enabled);
    // The defaults replace what was typed, too.
    ForgetEdits();
    // Has to follow ForgetEdits, because Fill skips fields still marked as edited.
    FormActivate();
    RepaintViews();
}
