#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

#include "model/Model.h"

class QProcess;
class QTimer;
class TMappedAnswer;

// Opens model files in a child process, one at a time: the import library runs there, so a file
// that crashes, hangs or exhausts it fails only that import. The child writes the model's bytes;
// they are checked and read here on a worker thread.
class TModelLoader : public QObject {
    Q_OBJECT
  public:
    explicit TModelLoader(QObject* parent = nullptr);
    ~TModelLoader() override;

    // The command that imports: `program arguments... <path>`. By default this executable with
    // its internal import option.
    void SetImporter(const QString& program, const QStringList& arguments);
    // The import's time limit; by default it follows the file's size (TimeLimitFor).
    void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    // Seconds for a small file, more for a large one: a hang of the library ends soon.
    static int TimeLimitFor(qint64 fileBytes);
    // The import library's own words on the last failure, for standard error only; empty when
    // it had none.
    QString FailureDetail() const { return failureDetail_; }
    void SetKeepUnits(bool keep) { keepUnits_ = keep; }

    // Starts opening `path`; an import still running is cancelled first.
    void Open(const QString& path);
    // Ends a running import without a word (Esc, another open, exit).
    void Cancel();
    bool Loading() const { return process_ != nullptr || reading_; }
    QString Path() const { return path_; }

    // The internal option the program answers by importing (see RunModelImport).
    static QString ImportOption() { return "--import-model"; }
    static QString KeepUnitsOption() { return "--import-keep-units"; }
    // The importing child's environment: this one's, with glibc asked for huge pages.
    static QProcessEnvironment ImportEnvironment();

    // An open of `path` started at once, so the file reads while the window builds itself;
    // none for an empty path.
    static std::unique_ptr<TModelLoader> StartOpen(const QString& path, bool keepUnits);

  signals:
    // The model points into the importer's answer, mapped; it keeps the mapping.
    void Loaded(std::shared_ptr<const TModelView> model, const QString& path);
    // `reason` says what is wrong with the file, in the window's language.
    void Failed(const QString& path, const QString& reason);
    // Something of the file was left out, though the model shows; after Loaded, once each.
    void Warned(const QString& path, const QString& text);

  private:
    void ChildFinished();
    void Fail(const QString& reason);
    void ReadAnswer(std::shared_ptr<const TMappedAnswer> answer);
    static QString ReasonText(const QString& line);
    static QString WarningText(const QString& line);
    // The warnings of point clouds: points dropped, text lines skipped, unknown columns.
    static QString PointWarningText(const QString& code, const QString& detail);

    QString program_;
    QStringList arguments_;
    int timeLimitMs_ = 0;  // 0: by the file's size
    int openLimitMs_ = 0;
    bool keepUnits_ = false;
    QProcess* process_ = nullptr;
    int answerFd_ = -1;  // the file the child answers in; it has no name
    QTimer* deadline_ = nullptr;
    QString path_;
    QString failureDetail_;
    QStringList warnings_;
    bool reading_ = false;
    // Counts the opens: what a worker read for a cancelled one is dropped.
    quint64 generation_ = 0;
};
