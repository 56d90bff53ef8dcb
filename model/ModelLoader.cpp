#include "model/ModelLoader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <string>

#include "model/ModelImport.h"

// The child's answer, mapped from the file it wrote.
class TMappedAnswer {
  public:
    explicit TMappedAnswer(const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0) {
            void* data =
                ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = static_cast<const std::uint8_t*>(data);
                size_ = std::size_t(status.st_size);
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~TMappedAnswer() {
        if (data_ != nullptr) {
            ::munmap(const_cast<std::uint8_t*>(data_), size_);
        }
    }
    TMappedAnswer(const TMappedAnswer&) = delete;
    TMappedAnswer& operator=(const TMappedAnswer&) = delete;

    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

namespace {

// The import touches a few hundred megabytes once: in huge pages it faults a five-hundredth as
// often (a 1 M-triangle STL reads in 0.25 s instead of 0.6 s). glibc takes the wish from its
// tunables at start, so the child is started with it.
QProcessEnvironment ImportEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tunables = environment.value("GLIBC_TUNABLES");
    const QString hugePages = "glibc.malloc.hugetlb=1";
    environment.insert("GLIBC_TUNABLES",
                       tunables.isEmpty() ? hugePages : tunables + ":" + hugePages);
    return environment;
}

}  // namespace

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
    // The answer goes to a file, not a pipe: the child finishes while the window is still busy
    // building itself, and nothing is copied through a pipe's buffer.
    answer_ = std::make_unique<QTemporaryFile>();
    if (!answer_->open()) {
        const QString reason = answer_->errorString();
        reading_ = true;  // loading, until the failure is said
        QTimer::singleShot(0, this, [this, generation = generation_, reason] {
            if (generation == generation_) {
                Fail(tr("kein Platz für die Antwort des Imports (%1)").arg(reason));
            }
        });
        return;
    }
    process_ = new QProcess(this);
    process_->setStandardOutputFile(answer_->fileName());
    process_->setProcessEnvironment(ImportEnvironment());
    // The answer can be no larger than the importer's memory: a runaway writer ends at that size
    // instead of filling the disk.
    if (const rlim_t bytes = ImportMemoryLimit(); bytes > 0) {
        process_->setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    QStringList arguments = arguments_;
    if (keepUnits_) {
        arguments << KeepUnitsOption();
    }
    // "--" keeps a file named like an option a file.
    arguments << "--" << path;
    connect(process_, &QProcess::finished, this, &TModelLoader::ChildFinished);
    // Said from the event loop, also where starting fails at once: an open started before the
    // window exists is heard by the window.
    const quint64 generation = generation_;
    connect(process_, &QProcess::errorOccurred, this,
            [this, generation](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    QTimer::singleShot(0, this, [this, generation] {
                        if (generation == generation_) {
                            Fail(tr("der Import startet nicht"));
                        }
                    });
                }
            });
    process_->start(program_, arguments, QIODevice::ReadOnly);
    deadline_->start(timeLimitMs_);
}

std::unique_ptr<TModelLoader> TModelLoader::StartOpen(const QString& path, bool keepUnits) {
    if (path.isEmpty()) {
        return nullptr;
    }
    auto loader = std::make_unique<TModelLoader>();
    loader->SetKeepUnits(keepUnits);
    loader->Open(path);
    return loader;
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
    answer_.reset();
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
    auto answer = std::make_shared<const TMappedAnswer>(answer_->fileName());
    answer_.reset();  // the mapping keeps the bytes
    ReadAnswer(std::move(answer));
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

void TModelLoader::ReadAnswer(std::shared_ptr<const TMappedAnswer> answer) {
    reading_ = true;
    const quint64 generation = generation_;
    QPointer<TModelLoader> self(this);
    QThread* worker = QThread::create([self, answer = std::move(answer), generation] {
        std::string error;
        std::optional<TModelView> model = ReadModelInPlace(answer->Bytes(), error);
        std::shared_ptr<const TModelView> shared;
        if (model) {
            model->keepAlive = answer;
            shared = std::make_shared<const TModelView>(std::move(*model));
        }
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
