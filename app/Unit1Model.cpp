// The model the user opened: read in a child process, drawn by both views from their own buffers.
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "app/ModelWatch.h"
#include "app/StartupTrace.h"
#include "app/Unit1.h"
#include "model/EyeDome.h"
#include "model/Model.h"
#include "model/ModelImport.h"
#include "model/ModelLevels.h"
#include "model/ModelLoader.h"
#include "model/ModelRenderer.h"
#include "model/PointCloud.h"
#include "platform/Application.h"
#include "platform/Drops.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"

namespace {

// Opens that end sooner show no progress bar: it would only flicker.
constexpr int kProgressDelayMs = 500;
constexpr int kProgressHeight = 14;
// Long enough to read a line or two, short enough not to stand in the way.
constexpr int kNoticeMs = 6000;
// Long enough to read a word or two, short enough not to stand in the way.
constexpr int kModeNoticeMs = 2000;
// Once the camera has not moved for this long, the full model replaces the level.
constexpr int kRestMs = 150;
// How often a view looks for a level made, while it has nothing else to upload.
constexpr int kLevelWaitMs = 10;
// Above this, a model shown is freed before the next one goes into the views.
constexpr std::size_t kMostTrianglesOfTwoModels = 2000000;

QString CentreText(const TModelBounds& bounds) {
    QStringList centre;
    for (const double value : bounds.Centre()) {
        centre << QString::number(value, 'g', 10);
    }
    return centre.join(" ");
}

// A cloud's points counted in groups of three digits ("12.345.678"), and the centre the import
// subtracted from its coordinates.
QString PointCloudInfoText(const QString& file, const TModelView& model, const QString& size) {
    QString count = QString::number(model.PointCount());
    for (qsizetype at = count.size() - 3; at > 0; at -= 3) {
        count.insert(at, QCoreApplication::translate("TForm1", ".", "thousands separator"));
    }
    return QCoreApplication::translate("TForm1",
                                       "%1: %2 Punkte, Größe %3 (Einheiten der Datei), Mitte %4")
        .arg(file, count, size, CentreText(model.sourceBounds));
}

}  // namespace

void TForm1::CreateModelLoader() {
    modelLoader_ = new TModelLoader(this);
    ConnectModelLoader();
    loadProgress_ = new QProgressBar(this);
    loadProgress_->setRange(0, 0);  // busy: the import does not tell how far it is
    loadProgress_->setTextVisible(false);
    loadProgress_->hide();
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    connect(progressDelay_, &QTimer::timeout, this, [this] {
        if (ModelLoading()) {
            PlaceLoadProgress();
            loadProgress_->show();
            if (notice_->isVisible()) {
                PlaceNotice();
            }
        }
    });
    notice_ = new QLabel(this);
    notice_->setAutoFillBackground(true);
    notice_->setMargin(2);
    notice_->hide();
    noticeEnd_ = new QTimer(this);
    noticeEnd_->setSingleShot(true);
    connect(noticeEnd_, &QTimer::timeout, notice_, &QWidget::hide);
    modelWatch_ = new TModelWatch(this);
    connect(modelWatch_, &TModelWatch::Changed, this, [this] {
        // An open the user started meanwhile replaces the model anyway.
        if (!ModelLoading()) {
            RunGuarded([this] { ReloadModel(); });
        }
    });
    modelWork_ = new QTimer(this);
    modelWork_->setInterval(0);
    connect(modelWork_, &QTimer::timeout, this,
            [this] { RunGuarded([this] { HandOverSlice(); }); });
    modelRest_ = new QTimer(this);
    modelRest_->setSingleShot(true);
    modelRest_->setInterval(kRestMs);
    connect(modelRest_, &QTimer::timeout, this, [this] {
        // Input waiting starts a motion of its own.
        if (ModelLevelShown() && !RenderPending()) {
            RunGuarded([this] { StartPartialFrames(); });
        }
    });
    partialWork_ = new QTimer(this);
    partialWork_->setInterval(0);
    connect(partialWork_, &QTimer::timeout, this,
            [this] { RunGuarded([this] { PartialFrameSlice(); }); });
    setAcceptDrops(true);
    for (TPanel* panel : {Panel1, Panel2}) {
        connect(panel, &TPanel::FilesDropped, this, &TForm1::OpenDroppedFiles);
    }
}

void TForm1::ConnectModelLoader() {
    connect(modelLoader_, &TModelLoader::Loaded, this,
            [this](std::shared_ptr<const TModelView> model, const QString& path) {
                RunGuarded([&] { ShowModel(std::move(model), path); });
            });
    connect(modelLoader_, &TModelLoader::Failed, this, &TForm1::ReportModelFailure);
    connect(modelLoader_, &TModelLoader::Warned, this,
            [this](const QString& path, const QString& text) {
                ShowNotice(QDir::toNativeSeparators(path) + ": " + text);
            });
}

void TForm1::TakeModelOpen(std::unique_ptr<TModelLoader> loader) {
    delete std::exchange(modelLoader_, loader.release());
    modelLoader_->setParent(this);
    ConnectModelLoader();
    loadProgress_->hide();
    if (ModelLoading()) {
        progressDelay_->start(kProgressDelayMs);
    }
}

// In the info line's row at the window's foot, where it covers no help text.
void TForm1::PlaceLoadProgress() {
    const QRect row = InfoLine->geometry();
    loadProgress_->setGeometry(row.left(), row.top(), row.width(), kProgressHeight);
    loadProgress_->raise();
}

// At the window's foot over the info line, growing upward; above the progress bar while that
// shows: a notice may come while a model still reads.
void TForm1::PlaceNotice() {
    const int bottom = loadProgress_->isVisible() ? loadProgress_->y() : height();
    const int tall = notice_->sizeHint().height();
    notice_->setGeometry(0, bottom - tall, width(), tall);
    notice_->raise();
}

void TForm1::ShowNotice(const QString& text) {
    SayOnStandardError(text);
    ShowInNoticeLine(text);
}

void TForm1::ShowInNoticeLine(const QString& text) {
    const QString shown = notice_->isVisible() ? notice_->text() + '\n' + text : text;
    notice_->setText(shown);
    notice_->show();
    PlaceNotice();
    noticeEnd_->start(kNoticeMs);
}

// A mode's new state replaces whatever notice shows: only the latest one matters.
void TForm1::ShowModeNotice(const QString& text) {
    notice_->setText(text);
    notice_->show();
    PlaceNotice();
    noticeEnd_->start(kModeNoticeMs);
}

void TForm1::OpenModel(const QString& path) {
    DropHandOver();
    modelLoader_->Open(path);
    WarmUpEyeDome(path);
    loadProgress_->hide();
    progressDelay_->start(kProgressDelayMs);
}

bool TForm1::ReloadModel() {
    if (model_ == nullptr) {
        return false;
    }
    OpenModel(modelPath_);
    return true;
}

bool TForm1::CancelModelOpen() {
    if (!ModelLoading()) {
        return false;
    }
    modelLoader_->Cancel();
    DropHandOver();
    progressDelay_->stop();
    loadProgress_->hide();
    return true;
}

bool TForm1::ModelLoading() const {
    return (modelLoader_ != nullptr && modelLoader_->Loading()) || handOver_ != nullptr;
}

void TForm1::KeepModelUnits(bool keep) {
    modelLoader_->SetKeepUnits(keep);
}

void TForm1::ChooseModel() {
    QStringList patterns;
    for (const std::string& extension : ReadableModelExtensions()) {
        patterns << "*." + QString::fromStdString(extension);
    }
    const QString filter =
        tr("3D-Modelle (%1)").arg(patterns.join(' ')) + ";;" + tr("Alle Dateien (*)");
    const QString folder = modelPath_.isEmpty() ? QString() : QFileInfo(modelPath_).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, tr("Modell öffnen"), folder, filter);
    if (!path.isEmpty()) {
        OpenModel(path);
    }
}

// A cloud's levels are first parts of its points, a quarter of the one before each, down to
// the size of a mesh's coarsest level: nothing to make, nothing to copy.
std::vector<std::shared_ptr<const TModelArrays>> TForm1::CloudLevels(
    const std::shared_ptr<const TModelArrays>& arrays) const {
    std::vector<std::shared_ptr<const TModelArrays>> levels;
    if (!useLevels_ || arrays->triangles != 0) {
        return levels;
    }
    for (const std::size_t count : LevelTriangleCounts(arrays->points)) {
        levels.push_back(CloudPrefix(arrays, double(count) / double(arrays->points)));
    }
    return levels;
}

void TForm1::ShowModel(std::shared_ptr<const TModelView> model, const QString& path) {
    MarkStartup("model-read");
    DropHandOver();
    // Two large models at once would hold the memory of both: the one shown gives way first.
    if (model_ != nullptr &&
        model_->TriangleCount() + model->TriangleCount() > kMostTrianglesOfTwoModels) {
        FreeModelBuffers();
        model_.reset();
        RequestRender();
    }
    handOver_ = std::make_unique<THandOver>();
    handOver_->path = path;
    handOver_->model = model;
    // Both views draw the same arrays.
    const std::shared_ptr<const TModelArrays> arrays = MakeModelArrays(model);
    const std::vector<std::shared_ptr<const TModelArrays>> prefixes = CloudLevels(arrays);
    if (arrays->points != 0) {
        const bool reloaded = !modelPath_.isEmpty() && path == modelPath_;
        handOver_->colours = StartPointColours(arrays, ColouringOnShow(*arrays, reloaded),
                                               UpOnShow(*model, reloaded));
    }
    for (TSceneView* view : Views()) {
        if (view->rc != nullptr && MakeCurrent(view->dc, view->rc)) {
            view->handOver = std::make_unique<TModelRenderer>();
            view->handOver->SetFrameBudget(frameBudgetMs_ / 2);
            view->handOver->BeginUpload(arrays);
            for (const std::shared_ptr<const TModelArrays>& prefix : prefixes) {
                view->handOver->AddLevel(prefix);
            }
        }
    }
    levelMaker_.reset();
    if (useLevels_ && !LevelTriangleCounts(model->TriangleCount()).empty()) {
        levelMaker_ = std::make_unique<TLevelMaker>(std::move(model));
    }
    modelWork_->start(0);
    HandOverSlice();
}

// One slice into each view: first the full mesh of a model handed over, then the levels as they
// are made. Between slices the window answers.
void TForm1::HandOverSlice() {
    const auto rendererOf = [this](TSceneView* view) {
        return handOver_ != nullptr ? view->handOver.get() : view->model.get();
    };
    if (levelMaker_ != nullptr) {
        for (const std::shared_ptr<const TModel>& level : levelMaker_->Take()) {
            const std::shared_ptr<const TModelArrays> arrays = MakeModelArrays(level);
            for (TSceneView* view : Views()) {
                if (TModelRenderer* renderer = rendererOf(view)) {
                    renderer->AddLevel(arrays);
                }
            }
        }
    }
    bool done = true;
    bool failed = false;
    for (TSceneView* view : Views()) {
        TModelRenderer* renderer = rendererOf(view);
        if (renderer != nullptr && MakeCurrent(view->dc, view->rc)) {
            done = renderer->UploadSlice() && done;
            failed = failed || renderer->Failed();
        }
    }
    if (handOver_ != nullptr && failed) {
        const QString path = handOver_->path;
        DropHandOver();
        ReportModelFailure(path, tr("zu groß für den Grafikspeicher"));
    } else if (handOver_ != nullptr && HandOverReady()) {
        FinishHandOver();
        return;
    }
    if (done && handOver_ == nullptr && (levelMaker_ == nullptr || levelMaker_->Finished())) {
        modelWork_->stop();
        if (levelMaker_ != nullptr) {
            levelMaker_.reset();
            TApplication::ReturnFreeMemory();
        }
        return;
    }
    // Nothing to copy until the next level is made: look again a moment later, not at once.
    modelWork_->setInterval(done ? kLevelWaitMs : 0);
}

// The full mesh in both views, and the first level too where one is made: a large model's
// first frame shows that level.
bool TForm1::HandOverReady() const {
    if (handOver_ != nullptr && handOver_->colours != nullptr && !handOver_->colours->Finished()) {
        return false;
    }
    for (const TSceneView* view : Views()) {
        const TModelRenderer* renderer = view->handOver.get();
        if (renderer == nullptr) {
            continue;
        }
        if (!renderer->FullUploaded() || renderer->LevelsWaiting() ||
            (levelMaker_ != nullptr && !levelMaker_->Finished() &&
             renderer->LevelTriangles().empty())) {
            return false;
        }
    }
    return true;
}

void TForm1::FinishHandOver() {
    MarkStartup("model-uploaded");
    std::unique_ptr<THandOver> handOver = std::move(handOver_);
    const bool reloaded = !modelPath_.isEmpty() && handOver->path == modelPath_;
    FreeModelBuffers();
    for (TSceneView* view : Views()) {
        view->model = std::move(view->handOver);
    }
    model_ = std::move(handOver->model);
    modelPath_ = handOver->path;
    // A file read again keeps the axis the user turned it to.
    modelOptions_.up = UpOnShow(*model_, reloaded);
    if (!reloaded) {
        if (startView_) {
            ShowSide(*startView_);
        }
        measure_.Clear();
    }
    ChoosePointColouring(reloaded, std::move(handOver->colours));
    progressDelay_->stop();
    loadProgress_->hide();
    if (notice_->isVisible()) {
        PlaceNotice();
    }
    modelWatch_->Watch(modelPath_);
    UpdateTitle();
    UpdateInfoLine();
    RequestRender();
    emit ModelOpened(modelPath_);
}

// Each view's textures go in its own context.
void TForm1::DropHandOver() {
    if (handOver_ == nullptr) {
        return;
    }
    for (TSceneView* view : Views()) {
        MakeCurrentIfBuilt(view->dc, view->rc);
        view->handOver.reset();
    }
    handOver_.reset();
    levelMaker_.reset();
}

void TForm1::ReportModelFailure(const QString& path, const QString& reason) {
    progressDelay_->stop();
    loadProgress_->hide();
    const QString text = QDir::toNativeSeparators(path) + ": " + reason;
    // The import library's own words, where it had some, on standard error and when asked for:
    // English, and perhaps the file's own bytes.
    const QString detail = sayImportDetails_ ? modelLoader_->FailureDetail() : QString();
    SayOnStandardError(detail.isEmpty() ? text : text + " [" + detail + "]");
    emit ModelFailed(path, reason);
    // The shown model's file read again (F5, or a save seen): the model stays, and a box for each
    // failed save would pile up.
    if (model_ != nullptr && path == modelPath_) {
        ShowInNoticeLine(text);
    } else {
        ShowMessageBox(tr("Modell öffnen"), text);
    }
}

// Where the window had no idle moment for it since it started, each view makes its eye-dome
// shader's code while a file that may be a cloud is read: made at the cloud's first frame, it
// would hold up the window for a moment.
void TForm1::WarmUpEyeDome(const QString& path) {
    const std::string extension = "." + QFileInfo(path).suffix().toLower().toStdString();
    if ((IsPointCloudExtension(extension) || extension == ".ply") && WarmUpNextEyeDome()) {
        QTimer::singleShot(0, this, [this] { WarmUpNextEyeDome(); });
    }
}

// One view's: a view's shader code takes the driver half the time the window may keep an
// input waiting.
bool TForm1::WarmUpNextEyeDome() {
    for (TSceneView* view : Views()) {
        if (view->eyeDome != nullptr || view->partialFrame || view->rc == nullptr ||
            !MakeCurrent(view->dc, view->rc)) {
            continue;
        }
        view->eyeDome = std::make_unique<TEyeDome>();
        view->eyeDome->WarmUp();
        return true;
    }
    return false;
}

void TForm1::FreeModelBuffers() {
    colourMaker_.reset();
    modelOptions_.pointColours = nullptr;
    for (TSceneView* view : Views()) {
        AbandonPartialFrame(*view);
        if (view->model != nullptr) {
            MakeCurrentIfBuilt(view->dc, view->rc);
            view->model.reset();
        }
    }
}

TModelRenderer* TForm1::RendererOf(TCamera** cameraRef) const {
    return cameraRef == CameraRefLeft ? ViewLeft.model.get() : ViewRight.model.get();
}

bool TForm1::ModelLevelShown() const {
    const auto views = Views();
    return std::any_of(views.begin(), views.end(), [](const TSceneView* view) {
        return view->model != nullptr && view->model->DrewLevel();
    });
}

const TModelRenderer* TForm1::ModelRenderer(int view) const {
    return view == 0 ? ViewLeft.model.get() : ViewRight.model.get();
}

void TForm1::DrawModel(TCamera** cameraRef) {
    if (TModelRenderer* renderer = RendererOf(cameraRef)) {
        const TSectionCut cut(SectionPlane(), *cameraRef);
        renderer->Draw(modelOptions_, modelMoving_);
    }
}

void TForm1::SetModelRestDelay(int milliseconds) {
    modelRest_->setInterval(milliseconds);
}

void TForm1::SetModelFrameBudget(double milliseconds) {
    frameBudgetMs_ = milliseconds;
    for (TSceneView* view : Views()) {
        if (view->model != nullptr) {
            view->model->SetFrameBudget(milliseconds / 2);
        }
    }
}

void TForm1::CycleModelDisplay() {
    switch (modelOptions_.display) {
        case TModelDisplay::Shaded:
            modelOptions_.display = TModelDisplay::ShadedWithEdges;
            break;
        case TModelDisplay::ShadedWithEdges:
            modelOptions_.display = TModelDisplay::Wireframe;
            break;
        case TModelDisplay::Wireframe:
            modelOptions_.display = TModelDisplay::Shaded;
            break;
    }
    RequestRender();
    static const char* const kNames[] = {QT_TRANSLATE_NOOP("TForm1", "Schattiert"),
                                         QT_TRANSLATE_NOOP("TForm1", "Schattiert mit Kanten"),
                                         QT_TRANSLATE_NOOP("TForm1", "Drahtgitter")};
    ShowModeNotice(tr(kNames[int(modelOptions_.display)]));
}

void TForm1::SetModelUp(TUpAxis up) {
    upChoice_ = up;
    if (model_ != nullptr && up != 0) {
        modelOptions_.up = up;
        if (pointColouring_ == TPointColouring::Height) {
            UpdatePointColours();
        }
        RequestRender();
    }
}

bool TForm1::CycleModelUp() {
    if (model_ == nullptr) {
        return false;
    }
    static constexpr TUpAxis kOrder[] = {2, 3, -2, -3, 1, -1};
    const auto* at = std::find(std::begin(kOrder), std::end(kOrder), modelOptions_.up);
    modelOptions_.up = at == std::end(kOrder) || at + 1 == std::end(kOrder) ? kOrder[0] : at[1];
    if (pointColouring_ == TPointColouring::Height) {
        UpdatePointColours();
    }
    RequestRender();
    const TUpAxis up = modelOptions_.up;
    const QString axis = QString(up > 0 ? "+" : "-") + QChar(char('X' + std::abs(up) - 1));
    ShowModeNotice(tr("oben: %1").arg(axis));
    return true;
}

void TForm1::UpdateTitle() {
    const QString name = QFileInfo(modelPath_).fileName();
    setWindowTitle(name.isEmpty() ? "twincam" : name + " - twincam");
}

QString TForm1::InfoText() const {
    if (model_ == nullptr) {
        return {};
    }
    // As the file gives it, whether the model is fitted to the cube or not.
    const TModelBounds& bounds = model_->sourceBounds;
    QString size = "-";
    if (!bounds.empty) {
        QStringList sides;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            sides << QString::number(bounds.max[axis] - bounds.min[axis], 'g', 4);
        }
        size = sides.join(" x ");
    }
    if (model_->PointCount() > 0) {
        return PointCloudInfoText(QFileInfo(modelPath_).fileName(), *model_, size);
    }
    // A count with the word that fits it: "1 Netz", "2 Netze".
    const auto counted = [](std::size_t count, const QString& one, const QString& many) {
        return count == 1 ? one : many.arg(count);
    };
    const QString text =
        tr("%1: %2, %3, %4, %5, Größe %6 (Einheiten der Datei)")
            .arg(QFileInfo(modelPath_).fileName(),
                 counted(model_->TriangleCount(), tr("1 Dreieck"), tr("%1 Dreiecke")),
                 counted(model_->PlaceCount(), tr("1 Ecke"), tr("%1 Ecken")),
                 counted(model_->meshes.size(), tr("1 Netz"), tr("%1 Netze")),
                 counted(model_->textures.size(), tr("1 Textur"), tr("%1 Texturen")), size);
    // Far off, the views show it about its centre, whatever the units.
    return FarFromOrigin(bounds) ? text + tr(", Mitte %1").arg(CentreText(bounds)) : text;
}

void TForm1::UpdateInfoLine() {
    // The measure first: the line cuts off what does not fit.
    const QString measure = MeasureText(measure_);
    InfoLine->setText(measure.isEmpty() ? InfoText() : measure + "  ·  " + InfoText());
    InfoLine->setVisible(model_ != nullptr);
}

void TForm1::OpenDroppedFiles(const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    OpenModel(paths.first());
    const qsizetype others = paths.size() - 1;
    if (others == 0) {
        return;
    }
    const QString name = QFileInfo(paths.first()).fileName();
    ShowNotice(others == 1
                   ? tr("nur %1 wird geöffnet, ein Modell auf einmal; die andere abgelegte Datei "
                        "nicht")
                         .arg(name)
                   : tr("nur %1 wird geöffnet, ein Modell auf einmal; die %2 anderen abgelegten "
                        "Dateien nicht")
                         .arg(name)
                         .arg(others));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    TakeAsCopy(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    TakeAsCopy(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    if (TakeAsCopy(event)) {
        OpenDroppedFiles(DroppedFiles(event->mimeData()));
    }
}
