#pragma once

#include <QStringList>

class QDropEvent;
class QMimeData;

// The local files a drag carries, in its order.
QStringList DroppedFiles(const QMimeData* data);

// Takes a drag (entering, moving) or drop of local files as a copy, or as a link where the source
// offers no copy; never as a move, after which the source would delete its file. False, and the
// event ignored, when it carries no local file or offers neither.
bool TakeAsCopy(QDropEvent* event);
