#include "model/ModelLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <span>
#include <string>
#include <utility>

#include "model/ModelImport.h"

// The child's answer, mapped from the file it wrote; takes the file's descriptor.
class TMappedAnswer {
  public:
    explicit TMappedAnswer(int fd) {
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

// A file without a name for the answer: whatever ends the window or the child, nothing of it
// stays. In memory where the system allows: the window maps all of it to draw anyway, and a
// file on disk would have its gigabytes of a large cloud written back for nothing, the writer
// held up meanwhile. -1 when there is no room for one.
int OpenAnswerFile() {
    const int inMemory = ::memfd_create("twincam-answer", MFD_CLOEXEC);
    if (inMemory >= 0) {
        return inMemory;
    }
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
    // File systems without unnamed files: a name for a moment only.
    QByteArray name = folder + "/twincam.XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(name.constData());
    }
    return named;
}

}  // namespace

// The import touches a few hundred megabytes once: in huge pages it faults a five-hundredth as
// often (a 1 M-triangle STL reads in 0.25 s instead of 0.6 s). glibc takes the wish from its
// tunables at start, so the child is started with it.
QProcessEnvironment TModelLoader::ImportEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tunables = environment.value("GLIBC_TUNABLES");
    const QString hugePages = "glibc.malloc.hugetlb=1";
    environment.insert("GLIBC_TUNABLES",
                       tunables.isEmpty() ? hugePages : tunables + ":" + hugePages);
    return environment;
}

TModelLoader::TModelLoader(QObject* parent) : QObject(parent) {
    program_ = QCoreApplication::applicationFilePath();
    arguments_ = {ImportOption()};
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this,
            [this] { Fail(tr("nach %1 s nicht gelesen, abgebrochen").arg(openLimitMs_ / 1000)); });
}

TModelLoader::~TModelLoader() {
    Cancel();
}

void TModelLoader::SetImporter(const QString& program, const QStringList& arguments) {
    program_ = program;
    arguments_ = arguments;
}

int TModelLoader::TimeLimitFor(qint64 fileBytes) {
    // Ten seconds, and one more for each megabyte: a text format reads at several a second.
    constexpr qint64 kFloorMs = 10000;
    constexpr qint64 kMostMs = 120000;
    return int(std::min(kMostMs, kFloorMs + std::max<qint64>(fileBytes, 0) / 1000));
}

void TModelLoader::Open(const QString& path) {
    Cancel();
    path_ = path;
    failureDetail_.clear();
    warnings_.clear();
    // The answer goes to a file, not a pipe: the child finishes while the window is still busy
    // building itself, and nothing is copied through a pipe's buffer.
    answerFd_ = OpenAnswerFile();
    if (answerFd_ < 0) {
        reading_ = true;  // loading, until the failure is said
        QTimer::singleShot(0, this, [this, generation = generation_] {
            if (generation == generation_) {
                Fail(tr("kein Platz für die Antwort des Imports in %1")
                         .arg(QDir::toNativeSeparators(QDir::tempPath())));
            }
        });
        return;
    }
    process_ = new QProcess(this);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProcessEnvironment(ImportEnvironment());
    const int answer = answerFd_;
    const pid_t window = ::getpid();
    // The answer can be no larger than the importer's memory: a runaway writer ends at that size
    // instead of filling the disk.
    const rlim_t bytes = ImportMemoryLimit();
    process_->setChildProcessModifier([answer, window, bytes] {
        // The child ends with the window, however the window ends (a crash, SIGKILL). The
        // signal comes when the thread that started it ends: opens start on the window's thread.
        // A window that ended before this was set sends none.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != window ||
            ::dup2(answer, STDOUT_FILENO) < 0) {
            ::_exit(1);
        }
        if (bytes > 0) {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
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
    openLimitMs_ = timeLimitMs_ > 0 ? timeLimitMs_ : TimeLimitFor(QFileInfo(path).size());
    deadline_->start(openLimitMs_);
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
    if (answerFd_ >= 0) {
        ::close(std::exchange(answerFd_, -1));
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
    const QStringList lines =
        QString::fromUtf8(process->readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    if (process->exitCode() != 0) {
        const QString line = lines.isEmpty() ? QString() : lines.last();
        const QString reason = ReasonText(line);
        const QString code = line.section('\t', 0, 0);
        // The library's own words (on damage, the third field): for standard error only.
        const QString detail = line.section('\t', code == "damaged" ? 2 : 1).left(200);
        if (code == "damaged" || code == "memory" || code == "truncated") {
            failureDetail_ = detail;
        }
        Fail(reason);
        return;
    }
    for (const QString& line : lines) {
        if (line.startsWith("warning\t")) {
            const QString text = WarningText(line.section('\t', 1));
            if (!text.isEmpty() && !warnings_.contains(text) && warnings_.size() < 5) {
                warnings_ << text;
            }
        }
    }
    // The mapping keeps the bytes.
    auto answer = std::make_shared<const TMappedAnswer>(std::exchange(answerFd_, -1));
    ReadAnswer(std::move(answer));
}

QString TModelLoader::ReasonText(const QString& line) {
    struct TReason {
        const char* code;
        const char* text;
    };
    static const TReason kReasons[] = {
        {"missing", QT_TR_NOOP("Datei nicht gefunden")},
        {"folder", QT_TR_NOOP("ein Ordner, keine Modelldatei")},
        {"not-regular", QT_TR_NOOP("keine reguläre Datei")},
        {"permission", QT_TR_NOOP("keine Leseberechtigung")},
        {"too-large", QT_TR_NOOP("größer als die Grenze von %1 GiB")},
        {"empty", QT_TR_NOOP("die Datei ist leer")},
        {"unknown-type", QT_TR_NOOP("unbekannter Dateityp (%1)")},
        {"no-triangles", QT_TR_NOOP("keine Dreiecke darin")},
        {"no-points", QT_TR_NOOP("keine lesbaren Punkte darin")},
        {"compressed-las", QT_TR_NOOP("LAZ, komprimiertes LAS, wird nicht unterstützt")},
        {"truncated", QT_TR_NOOP("unvollständig: die Datei endet vorzeitig")},
        {"memory", QT_TR_NOOP("braucht mehr Speicher, als der Import nutzen darf")},
    };
    const QString code = line.section('\t', 0, 0);
    // Only our own words: what follows a damage's place is the library's, and may come from the
    // file itself.
    const QString detail = line.section('\t', 1, 1).left(40);
    if (code == "damaged") {
        const QString kind = detail.section(':', 0, 0);
        bool number = false;
        const qulonglong at = detail.section(':', 1).toULongLong(&number);
        if (number && kind == "line") {
            return tr("beschädigt in Zeile %1").arg(at);
        }
        if (number && kind == "byte") {
            return tr("beschädigt bei Byte %1").arg(at);
        }
        return tr("beschädigt oder unvollständig");
    }
    for (const TReason& reason : kReasons) {
        if (code == reason.code && !(detail.isEmpty() && QString(reason.text).contains("%1"))) {
            const QString text = tr(reason.text);
            return text.contains("%1") ? text.arg(detail) : text;
        }
    }
    return tr("beschädigt oder unvollständig");
}

QString TModelLoader::PointWarningText(const QString& code, const QString& detail) {
    bool number = false;
    const qlonglong count = detail.toLongLong(&number);
    if (!number || count <= 0) {
        return {};
    }
    if (code == "dropped-points") {
        return count == 1 ? tr("ein Punkt mit unbrauchbaren Koordinaten ausgelassen")
                          : tr("%1 Punkte mit unbrauchbaren Koordinaten ausgelassen").arg(count);
    }
    if (code == "skipped-lines") {
        return count == 1 ? tr("eine unlesbare Zeile übersprungen")
                          : tr("%1 unlesbare Zeilen übersprungen").arg(count);
    }
    if (code == "columns") {
        return tr("Zeilen mit %1 Zahlen: die ersten drei als X, Y, Z gelesen").arg(count);
    }
    return {};
}

QString TModelLoader::WarningText(const QString& line) {
    const QString code = line.section('\t', 0, 0);
    const QString detail = line.section('\t', 1).left(160);
    if (code == "dropped") {
        bool number = false;
        const int count = detail.toInt(&number);
        if (!number || count <= 0) {
            return {};
        }
        return count == 1 ? tr("ein Dreieck mit unbrauchbaren Koordinaten ausgelassen")
                          : tr("%1 Dreiecke mit unbrauchbaren Koordinaten ausgelassen").arg(count);
    }
    if (code == "far") {
        bool number = false;
        const int count = detail.toInt(&number);
        if (!number || count <= 0) {
            return {};
        }
        return count == 1
                   ? tr("ein Dreieck mit einer Ecke weit außerhalb des Modells ausgelassen")
                   : tr("%1 Dreiecke mit Ecken weit außerhalb des Modells ausgelassen").arg(count);
    }
    if (code == "truncated") {
        return tr("die Datei endet vorzeitig: nur ihr Anfang wird gezeigt");
    }
    if (QString text = PointWarningText(code, detail); !text.isEmpty()) {
        return text;
    }
    if (code == "texture-missing") {
        return tr("Textur „%1“ nicht gefunden").arg(detail);
    }
    if (code == "texture-unreadable") {
        return tr("Textur „%1“ nicht lesbar").arg(detail);
    }
    if (code == "not-regular") {
        return tr("„%1“ ist keine reguläre Datei, übergangen").arg(detail);
    }
    return {};
}

// Checking and copying a large model takes a while: not on the thread that draws.
void TModelLoader::ReadAnswer(std::shared_ptr<const TMappedAnswer> answer) {
    reading_ = true;
    const quint64 generation = generation_;
    QPointer<TModelLoader> self(this);
    QThread* worker = QThread::create([self, answer = std::move(answer), generation] {
        std::string error;
        std::optional<TModelView> model = ReadModelInPlace(answer->Bytes(), error);
        std::shared_ptr<const TModelView> shared;
        if (model) {
            // The answer carries the box, and the places where the importer counted them.
            model->knownPlaces = model->PlaceCount();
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
                    const QStringList warnings = std::exchange(self->warnings_, {});
                    const QString path = self->path_;
                    emit self->Loaded(shared, path);
                    for (const QString& warning : warnings) {
                        if (self == nullptr) {
                            return;
                        }
                        emit self->Warned(path, warning);
                    }
                }
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
