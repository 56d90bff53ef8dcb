#include "app/PictureOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTimer>

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/StartupTrace.h"
#include "app/Unit1.h"
#include "model/ModelLoader.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"

namespace {

// Runs the event loop until `done` or the time is up. The loop sleeps until an event comes (the
// timer's, at the latest): with a time limit of its own, processEvents does not wait, and the
// loop would take a core from the importing child.
template <typename Predicate>
bool WaitFor(Predicate done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The window's size at which the views, side by side, make a picture of `size`: the right view
// starts one pixel right of the left one and ends at the window's edge.
QSize WindowSizeFor(const TForm1& form, const QSize& size) {
    const int belowViews = form.height() - form.Panel1->height();
    return {size.width() + 1, size.height() + belowViews};
}

// zlib's level 1 instead of its default: a fifth of the time for a fifth more bytes (18 against
// 79 ms for the designed size), which suits thumbnails made by scripts.
constexpr int kPngQuality = 80;

// Why `path` could not be written, in the words of the line that says so: the system's own text
// comes in the user's language.
QString WhyNotWritten(const QString& path, int error) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir()) {
        return "it is a folder";
    }
    if (!folder.isDir()) {
        return "no folder " + QDir::toNativeSeparators(folder.filePath());
    }
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK) != 0) {
        return errno == EROFS
                   ? "the file system is read-only"
                   : "no permission to write in " + QDir::toNativeSeparators(folder.filePath());
    }
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "no space left";
        case EFBIG:
            return "larger than a file may be";
        case 0:
            return "the picture writer failed";
        default: {
            locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            if (english == locale_t(nullptr)) {
                return "system error " + QString::number(error);
            }
            QString text = QString::fromLocal8Bit(strerror_l(error, english));
            freelocale(english);
            return text;
        }
    }
}

bool Save(const QImage& picture, const QString& path) {
    const QByteArray format = PictureFormatOf(path);
    // zlib's fast level suits PNG; other writers take their default quality.
    const int quality = format == "png" ? kPngQuality : -1;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, format.constData(), quality) ||
        !file.commit()) {
        const int error = errno;
        SayOnStandardError(QString("cannot write %1: %2")
                               .arg(QDir::toNativeSeparators(path), WhyNotWritten(path, error)));
        return false;
    }
    return true;
}

}  // namespace

int WritePicture(const TPictureRequest& request) {
    if (!UseOffscreenContexts()) {
        SayOnStandardError("cannot render off screen: EGL offers no OpenGL context");
        return 1;
    }
    bool failed = false;
    QString modelFailure;
    // Nobody would see a box: what it says is said on standard error instead (once).
    const TMessageBoxSink previousBox =
        SetMessageBoxSink([&](const QString& caption, const QString& text) {
            failed = true;
            if (text != modelFailure) {
                SayOnStandardError(caption + ": " + text);
            }
        });
    const TErrorSink previousError = SetErrorSink([&](const QString& message) {
        failed = true;
        SayOnStandardError(message);
    });
    int result = 1;
    {
        std::unique_ptr<TModelLoader> modelOpen =
            TModelLoader::StartOpen(request.model, request.keepUnits);
        auto form = std::make_unique<TForm1>(request.skyBoxFolders);
        form->Timer1->stop();
        // One picture, always of the full model: levels would only cost time.
        form->UseModelLevels(false);
        if (!form->SkyBoxReport.isEmpty()) {
            SayOnStandardError(form->SkyBoxReport);
        }
        if (request.placement) {
            form->UseStartPlacement(*request.placement);
        } else {
            form->SetStartView(request.view);
        }
        form->SetModelOnly(request.modelOnly);
        if (request.background) {
            form->SetBackground(*request.background);
        }
        form->SetOrthographic(request.ortho);
        if (!request.size.isEmpty()) {
            form->setMinimumSize(1, 1);
            form->resize(WindowSizeFor(*form, request.size));
        }
        QObject::connect(form.get(), &TForm1::ModelFailed,
                         [&](const QString& path, const QString& reason) {
                             modelFailure = QDir::toNativeSeparators(path) + ": " + reason;
                             failed = true;
                         });
        form->KeepModelUnits(request.keepUnits);
        form->SayImportDetails(request.verbose);
        form->SetModelUp(request.up);
        if (modelOpen != nullptr) {
            form->TakeModelOpen(std::move(modelOpen));
        }
        form->show();  // on the off-screen platform: shows nowhere, but lays the views out
        if (!WaitFor([&] { return IsExposed(form->DCLeft) && IsExposed(form->DCRight); }, 10000)) {
            SayOnStandardError("cannot render the views off screen");
            failed = true;
        }
        if (!failed) {
            WaitFor([&] { return !form->ModelLoading(); }, 24 * 3600 * 1000);
        }
        if (!failed && request.model.isEmpty() && request.view && !request.placement) {
            form->ShowSide(*request.view);
        }
        if (!failed) {
            MarkStartup("picture-render");
            QImage picture = form->CaptureViews();
            // An odd width: each view is half of one pixel more, and the right one is cut at the
            // picture's edge, as the window cuts its right view at its own.
            if (!request.size.isEmpty() && !picture.isNull() && picture.size() != request.size) {
                picture = picture.copy(QRect(QPoint(0, 0), request.size));
            }
            MarkStartup("picture-rendered");
            if (picture.isNull()) {
                SayOnStandardError("cannot render the views off screen");
            } else if (Save(picture, request.output)) {
                result = 0;
                MarkStartup("picture-saved");
            }
        }
    }
    SetErrorSink(previousError);
    SetMessageBoxSink(previousBox);
    return failed ? 1 : result;
}

QByteArray PictureFormatOf(const QString& path) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
    return !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix)
               ? suffix
               : QByteArray();
}

QStringList PictureSuffixes() {
    QStringList suffixes;
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        suffixes << QString::fromUtf8(format);
    }
    suffixes.sort();
    return suffixes;
}
