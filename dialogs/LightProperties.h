#pragma once

#include "dialogs/PropertyDialog.h"

class QCheckBox;
class QPushButton;
class TMyEdit;
class TMyLight;
class TRadioGroup;
class TUpDown;

// The light a dialog edits: the address of the field that holds it (null until start-up made
// it) and the call that gives it its defaults.
struct TEditedLight {
    TMyLight* const* light = nullptr;
    std::function<void()> setDefaults;
};

// The modeless dialog that shows and edits the left view's light.
class TFLightProperties : public TPropertyDialog {
    Q_OBJECT
  public:
    TFLightProperties(TDialogHost host, TEditedLight light);

    // Fills the controls from the left view's light, except fields the user has edited and
    // not applied.
    void FormActivate() override;
    // Writes the controls into the light and repaints the main window; stores nothing and
    // raises TFieldError when a field holds no number.
    void btnApplyClick() override;
    // The light's defaults, its on/off state kept.
    void btnResetClick() override;

    TMyEdit* EdtLightPosX = nullptr;
    TMyEdit* EdtLightPosY = nullptr;
    TMyEdit* EdtLightPosZ = nullptr;
    TMyEdit* EdtLightPosW = nullptr;
    TMyEdit* EdtLightDirectionX = nullptr;
    TMyEdit* EdtLightDirectionY = nullptr;
    TMyEdit* EdtLightDirectionZ = nullptr;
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
    TMyEdit* edtCutOff = nullptr;
    TMyEdit* edtQuelle = nullptr;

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
    TUpDown* UpDown14 = nullptr;
    TUpDown* UpDown15 = nullptr;
    TUpDown* UpDown17 = nullptr;
    TUpDown* UpDown18 = nullptr;
    TUpDown* UpDown19 = nullptr;
    TUpDown* UpDown20 = nullptr;
    TUpDown* UpDown21 = nullptr;
    TUpDown* UpDown22 = nullptr;

    QCheckBox* cbDirection = nullptr;
    QCheckBox* cbPosition = nullptr;
    QCheckBox* cbSpotlight = nullptr;
    TRadioGroup* rgSchatten = nullptr;
    QCheckBox* cbOnOff = nullptr;
    QPushButton* btnEnde = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnApply = nullptr;

  private:
    void CreateControls();
    void CreateFields();
    void SetFocusOrder();
    // The left view's light; none when the main window's start-up failed before it.
    TMyLight* Light() const;

    TEditedLight edited_;
};

// The one light dialog, created hidden by the program entry.
extern TFLightProperties* FLightProperties;
