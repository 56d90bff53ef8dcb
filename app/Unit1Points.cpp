// The window's commands for point clouds: colouring, eye-dome lighting, point size.

#include <algorithm>

#include "app/Unit1.h"
#include "model/EyeDome.h"
#include "model/ModelBuffers.h"
#include "model/ModelRenderer.h"

namespace {

constexpr float kLeastPointSize = 1.0f;
constexpr float kMostPointSize = 16.0f;

}  // namespace

bool TForm1::RunPointCommand(int key) {
    if (key != KeyC && key != KeyE && key != KeyPlus && key != KeyMinus) {
        return false;
    }
    const TModelArrays* arrays = ShownArrays();
    if (arrays == nullptr) {
        return false;
    }
    if (arrays->points == 0) {
        ShowModeNotice(tr("Nur für Punktwolken"));
        return true;
    }
    switch (key) {
        case KeyC:
            CyclePointColouring();
            break;
        case KeyE:
            SetEyeDomeLighting(!eyeDomeOn_);
            ShowModeNotice(eyeDomeOn_ ? tr("Eye-Dome-Beleuchtung an")
                                      : tr("Eye-Dome-Beleuchtung aus"));
            break;
        default:
            ChangePointSize(key == KeyPlus ? 1 : -1);
            ShowModeNotice(tr("Punktgröße %1 px").arg(int(modelOptions_.pointSize)));
            break;
    }
    return true;
}

void TForm1::CyclePointColouring() {
    const TModelArrays* arrays = ShownArrays();
    if (arrays == nullptr) {
        return;
    }
    const std::vector<TPointColouring> colourings = PointColourings(*arrays);
    if (colourings.empty()) {
        return;
    }
    const auto at = std::find(colourings.begin(), colourings.end(), pointColouring_);
    pointColouring_ =
        at == colourings.end() || at + 1 == colourings.end() ? colourings.front() : at[1];
    UpdatePointColours();
    static constexpr const char* kNames[] = {
        QT_TR_NOOP("Farben der Datei"), QT_TR_NOOP("Farben nach Intensität"),
        QT_TR_NOOP("Farben nach Höhe"), QT_TR_NOOP("Farben nach Klasse")};
    ShowModeNotice(tr(kNames[int(pointColouring_)]));
}

void TForm1::SetEyeDomeLighting(bool on) {
    eyeDomeOn_ = on;
    RequestRender();
}

void TForm1::ChangePointSize(int step) {
    modelOptions_.pointSize =
        std::clamp(modelOptions_.pointSize + float(step), kLeastPointSize, kMostPointSize);
    RequestRender();
}

const TModelArrays* TForm1::ShownArrays() const {
    return model_ != nullptr && ViewLeft.model != nullptr ? ViewLeft.model->FullArrays() : nullptr;
}

void TForm1::UpdatePointColours() {
    const TModelArrays* arrays = ShownArrays();
    modelOptions_.pointColours = arrays != nullptr && arrays->points != 0
                                     ? MakePointColours(*arrays, pointColouring_, modelOptions_.up)
                                     : nullptr;
    RequestRender();
}

void TForm1::ChoosePointColouring(bool reloaded) {
    const TModelArrays* arrays = ShownArrays();
    if (arrays == nullptr) {
        modelOptions_.pointColours = nullptr;
        return;
    }
    const std::vector<TPointColouring> colourings = PointColourings(*arrays);
    if (!reloaded ||
        std::find(colourings.begin(), colourings.end(), pointColouring_) == colourings.end()) {
        pointColouring_ = FirstPointColouring(*arrays);
    }
    UpdatePointColours();
}

// Points without normals have no light to show their shape: they take eye-dome lighting.
bool TForm1::ShowsUnlitPoints() const {
    const TModelArrays* arrays = ShownArrays();
    return eyeDomeOn_ && arrays != nullptr &&
           std::any_of(
               arrays->meshes.begin(), arrays->meshes.end(),
               [](const TModelMeshView& mesh) { return mesh.IsPoints() && mesh.normals.empty(); });
}

TSceneView& TForm1::ViewOfCamera(TCamera** cameraRef) {
    return cameraRef == CameraRefLeft ? ViewLeft : ViewRight;
}
