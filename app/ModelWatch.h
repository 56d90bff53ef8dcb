#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QFileSystemWatcher;
class QTimer;

// Tells when the file of the model shown changed on disk and the writing has settled: written
// anew in place, replaced, or renamed over (an editor's safe save), which leaves the watcher
// with nothing to watch until the path is added again.
class TModelWatch : public QObject {
    Q_OBJECT
  public:
    explicit TModelWatch(QObject* parent = nullptr);

    // Watches this file from now on, as it is now; an empty path watches nothing.
    void Watch(const QString& path);
    QString Path() const { return path_; }
    // How long the file must stay as it is before it counts as written.
    void SetSettleTime(int milliseconds);

  signals:
    void Changed(const QString& path);

  private:
    struct TStamp {
        bool exists = false;
        std::int64_t size = 0;
        std::int64_t changed = 0;  // nanoseconds: a write, a rename or a change of its rights
        std::uint64_t inode = 0;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& path);
    void Touched();
    void Settle();
    void Rewatch();

    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
    QString path_;
    TStamp shown_;  // the file as the model shown was read from it
    TStamp seen_;   // as the last look found it
};
