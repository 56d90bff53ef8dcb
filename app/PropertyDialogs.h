#pragma once

#include <memory>

#include "dialogs/CameraProperties.h"
#include "dialogs/LightProperties.h"
#include "dialogs/MaterialProperties.h"

class TForm1;

// The light and material dialogs of the form's left view: placed beside the form, repainting
// both views after apply and reset. The form must outlive them.
std::unique_ptr<TFLightProperties> CreateLightProperties(TForm1& form);
std::unique_ptr<TFMaterialProperties> CreateMaterialProperties(TForm1& form);
// The camera dialog: shows both cameras, places both.
std::unique_ptr<TFCameraProperties> CreateCameraProperties(TForm1& form);
