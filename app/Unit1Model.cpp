// The model the user opened: read in a child process, drawn by both views from their own buffers.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

#include <utility>

#include "app/StartupTrace.h"
#include "app/Unit1.h"
#include "model/ModelBuffers.h"
#include "model/ModelImport.h"
#include "model/ModelLoader.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"

namespace {

// Opens that end sooner show no progress bar: it would only flicker.
constexpr int kProgressDelayMs = 500;
constexpr int kProgressHeight = 14;
// Long enough to read a line or two, short enough not to stand in the way.
constexpr int kNoticeMs = 6000;

QString FirstLocalFile(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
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
    setAcceptDrops(true);
    for (TPanel* panel : {Panel1, Panel2}) {
        connect(panel, &TPanel::FilesDropped, this,
                [this](const QStringList& files) { OpenModel(files.first()); });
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

// Across the window just below the views: the views' native windows would hide it.
void TForm1::PlaceLoadProgress() {
    const int top = Panel1->geometry().bottom() + 1;
    loadProgress_->setGeometry(0, top, width(), kProgressHeight);
    loadProgress_->raise();
}

// Below the progress bar while that shows: a notice may come while a model still reads.
void TForm1::PlaceNotice() {
    int top = Panel1->geometry().bottom() + 1;
    if (loadProgress_->isVisible()) {
        top += kProgressHeight;
    }
    notice_->setGeometry(0, top, width(), notice_->sizeHint().height());
    notice_->raise();
}

void TForm1::ShowNotice(const QString& text) {
    SayOnStandardError(text);
    const QString shown = notice_->isVisible() ? notice_->text() + '\n' + text : text;
    notice_->setText(shown);
    notice_->show();
    PlaceNotice();
    noticeEnd_->start(kNoticeMs);
}

void TForm1::OpenModel(const QString& path) {
    modelLoader_->Open(path);
    loadProgress_->hide();
    progressDelay_->start(kProgressDelayMs);
}

bool TForm1::CancelModelOpen() {
    if (!ModelLoading()) {
        return false;
    }
    modelLoader_->Cancel();
    progressDelay_->stop();
    loadProgress_->hide();
    return true;
}

bool TForm1::ModelLoading() const {
    return modelLoader_ != nullptr && modelLoader_->Loading();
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

void TForm1::ShowModel(std::shared_ptr<const TModelView> model, const QString& path) {
    MarkStartup("model-read");
    progressDelay_->stop();
    loadProgress_->hide();
    if (notice_->isVisible()) {
        PlaceNotice();
    }
    auto left = std::make_unique<TModelBuffers>();
    auto right = std::make_unique<TModelBuffers>();
    bool uploaded = true;
    for (const auto& [dc, rc, buffers] :
         {std::tuple{DCLeft, RCLeft, left.get()}, std::tuple{DCRight, RCRight, right.get()}}) {
        if (rc != nullptr && MakeCurrent(dc, rc)) {
            uploaded = buffers->Upload(*model) && uploaded;
        }
    }
    if (!uploaded) {
        // Each view's buffers go in its own context.
        MakeCurrentIfBuilt(DCLeft, RCLeft);
        left.reset();
        MakeCurrentIfBuilt(DCRight, RCRight);
        right.reset();
        ReportModelFailure(path, tr("zu groß für den Grafikspeicher"));
        return;
    }
    MarkStartup("model-uploaded");
    FreeModelBuffers();
    modelLeft_ = std::move(left);
    modelRight_ = std::move(right);
    model_ = std::move(model);
    modelPath_ = path;
    UpdateTitle();
    RequestRender();
    emit ModelOpened(path);
}

void TForm1::ReportModelFailure(const QString& path, const QString& reason) {
    progressDelay_->stop();
    loadProgress_->hide();
    const QString text = QDir::toNativeSeparators(path) + ": " + reason;
    // The import library's own words, where it had some, on standard error only.
    const QString detail = modelLoader_->FailureDetail();
    SayOnStandardError(detail.isEmpty() ? text : text + " [" + detail + "]");
    emit ModelFailed(path, reason);
    ShowMessageBox(tr("Modell öffnen"), text);
}

void TForm1::FreeModelBuffers() {
    MakeCurrentIfBuilt(DCLeft, RCLeft);
    modelLeft_.reset();
    MakeCurrentIfBuilt(DCRight, RCRight);
    modelRight_.reset();
}

void TForm1::DrawModel(TCamera** cameraRef) const {
    const TModelBuffers* buffers =
        cameraRef == CameraRefLeft ? modelLeft_.get() : modelRight_.get();
    if (buffers != nullptr) {
        buffers->Draw();
    }
}

void TForm1::UpdateTitle() {
    const QString name = QFileInfo(modelPath_).fileName();
    setWindowTitle(name.isEmpty() ? "twincam" : name + " - twincam");
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = FirstLocalFile(event->mimeData());
    if (!path.isEmpty()) {
        event->acceptProposedAction();
        OpenModel(path);
    }
}
