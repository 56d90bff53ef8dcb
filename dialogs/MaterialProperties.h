#pragma once

#include "dialogs/PropertyDialog.h"

class QCheckBox;
class QPushButton;
class TMyEdit;
class TMyMaterial;
class TRadioGroup;
class TUpDown;

// The material a dialog edits: the address of the field that holds it (null until start-up
// made it) and the call that gives it its defaults.
struct TEditedMaterial {
    TMyMaterial* const* material = nullptr;
    std::function<void()> setDefaults;
};

// The modeless dialog that shows and edits the left view's material.
class TFMaterialProperties : public TPropertyDialog {
    Q_OBJECT
  public:
    TFMaterialProperties(TDialogHost host, TEditedMaterial material);

    // Fills the controls from the left view's material, except fields the user has edited and
    // not applied.
    void FormActivate() override;
    // Writes the controls into the material and repaints the main window; stores nothing and
    // raises TFieldError when a field holds no number.
    void btnApplyClick() override;
    // The material's defaults, its on/off state kept.
    void btnResetClick() override;

    TMyEdit* edtAmbientRed = nullptr;
    TMyEdit* edtAmbientGreen = nullptr;
    TMyEdit* edtAmbientBlue = nullptr;
    TMyEdit* edtAmbientAlpha = nullptr;
    TMyEdit* edtDiffuseRed = nullptr;
    TMyEdit* edtDiffuseGreen = nullptr;
    TMyEdit* edtDiffuseBlue = nullptr;
    TMyEdit* edtDiffuseAlpha = nullptr;
    TMyEdit* edtSpecularRed = nullptr;
    TMyEdit* edtSpecularGreen = nullptr;
    TMyEdit* edtSpecularBlue = nullptr;
    TMyEdit* edtSpecularAlpha = nullptr;
    TMyEdit* edtShining = nullptr;

    TUpDown* UpDown1 = nullptr;
    TUpDown* UpDown2 = nullptr;
    TUpDown* UpDown3 = nullptr;
    TUpDown* UpDown4 = nullptr;
    TUpDown* UpDown5 = nullptr;
    TUpDown* UpDown6 = nullptr;
    TUpDown* UpDown7 = nullptr;
    TUpDown* UpDown8 = nullptr;
    TUpDown* UpDown9 = nullptr;
    TUpDown* UpDown10 = nullptr;
    TUpDown* UpDown11 = nullptr;
    TUpDown* UpDown12 = nullptr;
    TUpDown* UpDown13 = nullptr;

    TRadioGroup* rgShining = nullptr;
    TRadioGroup* rgDiffus = nullptr;
    TRadioGroup* rgAmbient = nullptr;
    QCheckBox* cbOnOff = nullptr;
    QPushButton* btnEnde = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnApply = nullptr;

  private:
    void CreateControls();
    void CreateFields();
    TRadioGroup* AddFaceGroup(const char* name, const QString& caption, int left);
    void SetFocusOrder();
    // The left view's material; none when the main window's start-up failed before it.
    TMyMaterial* Material() const;

    TEditedMaterial edited_;
};

// The one material dialog, created hidden by the program entry.
extern TFMaterialProperties* FMaterialProperties;
