/*
 * Turns bursts of file system notices about one path into a single Changed signal. Touched
 * restarts a one-shot timer on every notice; when it runs out, Settle stamps the file and looks
 * again until two stamps in a row agree. A settled stamp is announced only if the file exists and
 * differs from the one last announced.
 */
#include "app/ModelWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

namespace {

constexpr int kSettleMs = 300;

}  // namespace

TModelWatch::TModelWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    // Starting a running single-shot timer begins its wait anew, so a steady stream of notices
    // puts off the look.
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &TModelWatch::Touched);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TModelWatch::Touched);
    connect(settle_, &QTimer::timeout, this, &TModelWatch::Settle);
}

void TModelWatch::SetSettleTime(int milliseconds) {
    settle_->setInterval(milliseconds);
}

void TModelWatch::Watch(const QString& path) {
    settle_->stop();
    // Qt warns when it is asked to remove an empty list of paths.
    if (!watcher_->files().isEmpty()) {
        watcher_->removePaths(watcher_->files());
    }
    if (!watcher_->directories().isEmpty()) {
        watcher_->removePaths(watcher_->directories());
    }
    path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // Both stamps start equal, so a notice that changed nothing in the file emits nothing.
    shown_ = seen_ = path_.isEmpty() ? TStamp{} : StampOf(path_);
    if (path_.isEmpty()) {
        return;
    }
    // The folder tells of a file renamed over this one, or made again after a removal.
    watcher_->addPath(QFileInfo(path_).absolutePath());
    Rewatch();
}

TModelWatch::TStamp TModelWatch::StampOf(const QString& path) {
    struct stat status {};
    // A missing file and a folder both give the default stamp, with `exists` false.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    return {true, std::int64_t(status.st_size),
            std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec,
            std::uint64_t(status.st_ino)};
}

void TModelWatch::Rewatch() {
    if (!path_.isEmpty() && !watcher_->files().contains(path_) && QFileInfo::exists(path_)) {
        watcher_->addPath(path_);
    }
}

void TModelWatch::Touched() {
    if (!path_.isEmpty()) {
        settle_->start();
    }
}

// Reads the file again only once it looked the same twice in a row: a writer still at work
// changes it between the looks.
void TModelWatch::Settle() {
    // Watched again before the stamp is taken, so that a write after this look still brings a
    // notice.
    Rewatch();
    const TStamp now = StampOf(path_);
    if (!(now == seen_)) {
        seen_ = now;
        settle_->start();
        return;
    }
    // A removal leaves `shown_` alone: the file is compared with it once it is back.
    if (now == shown_ || !now.exists) {
        return;
    }
    shown_ = now;
    emit Changed(path_);
}
