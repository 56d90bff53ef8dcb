#include <memory>

#include "app/Unit1.h"
#include "dialogs/LightProperties.h"
#include "dialogs/MaterialProperties.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    auto Form1 = std::make_unique<TForm1>();
    // Both dialogs exist from the start, hidden until L or M shows them.
    auto lightProperties = std::make_unique<TFLightProperties>(Form1.get());
    FLightProperties = lightProperties.get();
    auto materialProperties = std::make_unique<TFMaterialProperties>(Form1.get());
    FMaterialProperties = materialProperties.get();
    Form1->show();
    const int result = application.exec();
    FMaterialProperties = nullptr;
    FLightProperties = nullptr;
    materialProperties.reset();
    lightProperties.reset();
    Form1.reset();
    return result;
}
