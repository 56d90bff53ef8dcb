#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "model/Model.h"

class QProcess;
class QTemporaryFile;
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
    void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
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

    // An open of `path` started at once, so the file reads while the window builds itself;
    // none for an empty path.
    static std::unique_ptr<TModelLoader> StartOpen(const QString& path, bool keepUnits);

  signals:
    // The model points into the importer's answer, mapped; it keeps the mapping.
    void Loaded(std::shared_ptr<const TModelView> model, const QString& path);
    // `reason` says what is wrong with the file, in the window's language.
    void Failed(const QString& path, const QString& reason);

  private:
    void ChildFinished();
    void Fail(const QString& reason);
    void ReadAnswer(std::shared_ptr<const TMappedAnswer> answer);
    static QString ReasonText(const QString& line);

    QString program_;
    QStringList arguments_;
    int timeLimitMs_ = 120000;
    bool keepUnits_ = false;
    QProcess* process_ = nullptr;
    std::unique_ptr<QTemporaryFile> answer_;
    QTimer* deadline_ = nullptr;
    QString path_;
    bool reading_ = false;
    // Counts the opens: what a worker read for a cancelled one is dropped.
    quint64 generation_ = 0;
};
