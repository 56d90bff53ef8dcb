// The window's commands for point clouds: colouring, eye-dome lighting, point size.

#include <algorithm>
#include <memory>
#include <utility>

#include <QMetaObject>

#include "app/Unit1.h"
#include "model/EyeDome.h"
#include "model/ModelBuffers.h"
#include "model/ModelRenderer.h"

namespace {

// Keys change how the shown cloud is coloured, lit and sized. Colours are made in the background:
// UpdatePointColours starts a maker, whose callback queues PointColoursMade, and that puts the
// result into modelOptions_ for drawing. colourMaker_ holds one job at a time, so starting another
// drops the one before. A newly opened cloud brings a maker started during its upload, and
// ChoosePointColouring takes those colours if they still fit.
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
    // A mesh still uses up the key: the notice answers it, and true tells the caller it was
    // handled.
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
    // The last colouring wraps to the first, and so does one this cloud does not offer.
    pointColouring_ =
        at == colourings.end() || at + 1 == colourings.end() ? colourings.front() : at[1];
    UpdatePointColours();
    static constexpr const char* kNames[] = {
        QT_TR_NOOP("Farben der Datei"), QT_TR_NOOP("Farben nach Intensität"),
        QT_TR_NOOP("Farben nach Höhe"), QT_TR_NOOP("Farben nach Klasse")};
    // The enumerator's value is the index, so kNames must keep the order of TPointColouring.
    ShowModeNotice(tr(kNames[int(pointColouring_)]));
}

void TForm1::SetEyeDomeLighting(bool on) {
    eyeDomeOn_ = on;
    RequestRender();
}

void TForm1::ChangePointSize(int step) {
    // At 16 a further step up stays at 16, and at 1 a step down stays at 1.
    modelOptions_.pointSize =
        std::clamp(modelOptions_.pointSize + float(step), kLeastPointSize, kMostPointSize);
    RequestRender();
}

const TModelArrays* TForm1::ShownArrays() const {
    return model_ != nullptr && ViewLeft.model != nullptr ? ViewLeft.model->FullArrays() : nullptr;
}

// A large cloud's colours take a while: the views keep the colours they show until the new ones
// are made, and a newer colouring asked for meanwhile stops the older one.
void TForm1::UpdatePointColours() {
    // The maker gets a share of the arrays, not the bare pointer, so they outlive a change of
    // model while it works.
    const std::shared_ptr<const TModelArrays> arrays =
        ShownArrays() != nullptr ? ViewLeft.model->SharedFullArrays() : nullptr;
    colourMaker_.reset();
    if (arrays == nullptr || arrays->points == 0) {
        modelOptions_.pointColours = nullptr;
        RequestRender();
        return;
    }
    colourMaker_ = StartPointColours(arrays, pointColouring_, modelOptions_.up);
}

std::unique_ptr<TPointColourMaker> TForm1::StartPointColours(
    std::shared_ptr<const TModelArrays> arrays, TPointColouring colouring, TUpAxis up) {
    return std::make_unique<TPointColourMaker>(std::move(arrays), colouring, up, [this] {
        // Queued, so the window's own thread runs it after the callback has returned;
        // PointColoursMade can then destroy the maker without doing so from inside its callback.
        QMetaObject::invokeMethod(
            this, [this] { PointColoursMade(); }, Qt::QueuedConnection);
    });
}

// Made colours count only while they are the latest asked for, of the model shown.
void TForm1::PointColoursMade() {
    // A call queued by a maker since replaced may still arrive: it finds none, or one still at
    // work, and leaves it alone.
    if (colourMaker_ == nullptr || !colourMaker_->Finished()) {
        return;
    }
    if (colourMaker_->Arrays() == ShownArrays()) {
        modelOptions_.pointColours = colourMaker_->Colours();
        RequestRender();
    }
    colourMaker_.reset();
}

TPointColouring TForm1::ColouringOnShow(const TModelArrays& arrays, bool reloaded) const {
    const std::vector<TPointColouring> colourings = PointColourings(arrays);
    if (reloaded &&
        std::find(colourings.begin(), colourings.end(), pointColouring_) != colourings.end()) {
        return pointColouring_;
    }
    return FirstPointColouring(arrays);
}

TUpAxis TForm1::UpOnShow(const TModelView& model, bool reloaded) const {
    if (reloaded) {
        return modelOptions_.up;
    }
    // Zero means no choice: the user's axis goes first, then the file's, then 2, which
    // CycleModelUp names +Y. With upChoice_ 0 and fileUp 3 the result is 3.
    return upChoice_ != 0 ? upChoice_ : model.fileUp != 0 ? model.fileUp : 2;
}

void TForm1::ChoosePointColouring(bool reloaded, std::unique_ptr<TPointColourMaker> made) {
    colourMaker_.reset();
    const TModelArrays* arrays = ShownArrays();
    modelOptions_.pointColours = nullptr;
    // Points without normals have no light to show their shape: they take eye-dome lighting.
    unlitPoints_ =
        arrays != nullptr &&
        std::any_of(arrays->meshes.begin(), arrays->meshes.end(), [](const TModelMeshView& mesh) {
            return mesh.IsPoints() && mesh.normals.empty();
        });
    if (arrays == nullptr) {
        return;
    }
    pointColouring_ = ColouringOnShow(*arrays, reloaded);
    // The colouring or the up axis may have changed while the model was uploading, so colours made
    // for the earlier setting are not used.
    if (made != nullptr && made->Finished() && made->Arrays() == arrays &&
        made->Colouring() == pointColouring_ && made->Up() == modelOptions_.up) {
        modelOptions_.pointColours = made->Colours();
        return;
    }
    UpdatePointColours();
}

TSceneView& TForm1::ViewOfCamera(TCamera** cameraRef) {
    return cameraRef == CameraRefLeft ? ViewLeft : ViewRight;
}
