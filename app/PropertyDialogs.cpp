#include "app/PropertyDialogs.h"

#include "app/Unit1.h"

namespace {

TDialogHost HostOf(TForm1& form) {
    return {&form, [&form] { form.FormPaint(); }};
}

}  // namespace

std::unique_ptr<TFLightProperties> CreateLightProperties(TForm1& form) {
    return std::make_unique<TFLightProperties>(
        HostOf(form),
        TEditedLight{&form.LightLeft, [&form] { form.SetLightDefaults(form.LightRefLeft); }});
}

std::unique_ptr<TFMaterialProperties> CreateMaterialProperties(TForm1& form) {
    return std::make_unique<TFMaterialProperties>(
        HostOf(form), TEditedMaterial{&form.MaterialLeft,
                                      [&form] { form.SetMaterialDefaults(form.MaterialRefLeft); }});
}
