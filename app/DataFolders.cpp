/*
 * Works out where the program's data lies and which folders to search for the sky box, comparing
 * folders by canonical path so that links and relative spellings of one folder match.
 */
#include "app/DataFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool SameFolder(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    // A folder that does not exist has an empty canonical path; without this test two missing ones
    // would count as the same.
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString ProgramDataFolder(const QString& applicationDir) {
    if (SameFolder(applicationDir, TWINCAM_BUILD_DIR)) {
        return TWINCAM_SOURCE_ASSETS_DIR;
    }
    // Relative to the program, so that an installation works wherever its prefix is.
    return QDir::cleanPath(applicationDir + "/../share/twincam");
}

QStringList SkyBoxFolders(const QString& chosen, const QString& applicationDir) {
    if (!chosen.isEmpty()) {
        return {chosen};
    }
    const QString data = ProgramDataFolder(applicationDir);
    if (SameFolder(data, QDir::currentPath())) {
        return {QString()};
    }
    return {QString(), data};
}
