/*
 * Picks the local file paths out of dragged data and accepts or refuses drag and drop events by
 * them.
 */
#include "platform/Drops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (data != nullptr) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files << url.toLocalFile();
            }
        }
    }
    return files;
}

bool TakeAsCopy(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    // Copy goes before link: an offer of move and link gives link, an offer of move alone gives
    // IgnoreAction and is refused.
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction || DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    // Set explicitly, because the action the source proposes may be a move.
    event->setDropAction(action);
    event->accept();
    return true;
}
