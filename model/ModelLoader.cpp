#include "model/ModelLoader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <span>
#include <string>

TModelLoader::TModelLoader(QObject* parent) : QObject(parent) {
    program_ = QCoreApplication::applicationFilePath();
    arguments_ = {ImportOption()};
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this,
            [this] { Fail(tr("nach %1 s nicht gelesen, abgebrochen").arg(timeLimitMs_ / 1000)); });
}

TModelLoader::~TModelLoader() {
    Cancel();
}

void TModelLoader::SetImporter(const QString& program, const QStringList& arguments) {
    program_ = program;
    arguments_ = arguments;
}

void TModelLoader::Open(const QString& path) {
    Cancel();
    path_ = path;
    process_ = new QProcess(this);
    QStringList arguments = arguments_;
    if (keepUnits_) {
        arguments << KeepUnitsOption();
    }
    // "--" keeps a file named like an option a file.
    arguments << "--" << path;
    connect(process_, &QProcess::finished, this, &TModelLoader::ChildFinished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Fail(tr("der Import startet nicht"));
        }
    });
    process_->start(program_, arguments, QIODevice::ReadOnly);
    deadline_->start(timeLimitMs_);
}

void TModelLoader::Cancel() {
    ++generation_;
    reading_ = false;
    deadline_->stop();
    if (process_ != nullptr) {
        QProcess* process = std::exchange(process_, nullptr);
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
        process->deleteLater();
    }
}

void TModelLoader::Fail(const QString& reason) {
    const QString path = path_;
    Cancel();
    emit Failed(path, reason);
}

void TModelLoader::ChildFinished() {
    deadline_->stop();
    QProcess* process = std::exchange(process_, nullptr);
    process->disconnect(this);
    process->deleteLater();
    if (process->exitStatus() != QProcess::NormalExit) {
        Fail(tr("der Import ist abgestürzt"));
        return;
    }
    if (process->exitCode() != 0) {
        const QString line = QString::fromUtf8(process->readAllStandardError()).trimmed();
        Fail(ReasonText(line.section('\n', -1)));
        return;
    }
    ReadAnswer(process->readAllStandardOutput());
}

// Checking and copying a large model takes a while: not on the thread that draws.
QString TModelLoader::ReasonText(const QString& line) {
    struct TReason {
        const char* code;
        const char* text;
    };
    static const TReason kReasons[] = {
        {"missing", QT_TR_NOOP("Datei nicht gefunden")},
        {"folder", QT_TR_NOOP("ein Ordner, keine Modelldatei")},
        {"permission", QT_TR_NOOP("keine Leseberechtigung")},
        {"too-large", QT_TR_NOOP("größer als die Grenze von %1 GiB")},
        {"empty", QT_TR_NOOP("die Datei ist leer")},
        {"unknown-type", QT_TR_NOOP("unbekannter Dateityp (%1)")},
        {"no-triangles", QT_TR_NOOP("keine Dreiecke darin")},
        {"memory", QT_TR_NOOP("braucht mehr Speicher, als der Import nutzen darf")},
        {"damaged", QT_TR_NOOP("beschädigt oder unvollständig (%1)")},
    };
    const QString code = line.section('\t', 0, 0);
    // The library's own words, shortened: they may come from the file itself.
    const QString detail = line.section('\t', 1).left(200);
    for (const TReason& reason : kReasons) {
        if (code == reason.code && !(detail.isEmpty() && QString(reason.text).contains("%1"))) {
            const QString text = tr(reason.text);
            return text.contains("%1") ? text.arg(detail) : text;
        }
    }
    return tr("beschädigt oder unvollständig");
}

void TModelLoader::ReadAnswer(const QByteArray& bytes) {
    reading_ = true;
    const quint64 generation = generation_;
    QPointer<TModelLoader> self(this);
    QThread* worker = QThread::create([self, bytes, generation] {
        std::string error;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        std::optional<TModel> model =
            DeserializeModel(std::span(data, std::size_t(bytes.size())), error);
        auto shared = model ? std::make_shared<const TModel>(std::move(*model)) : nullptr;
        QMetaObject::invokeMethod(
            qApp,
            [self, shared, error, generation] {
                if (self == nullptr || generation != self->generation_ || !self->reading_) {
                    return;
                }
                self->reading_ = false;
                if (shared == nullptr) {
                    self->Fail(tr("die Antwort des Imports ist beschädigt"));
                } else {
                    emit self->Loaded(shared, self->path_);
                }
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
