#pragma once

#include <QString>
#include <QStringList>

// The program's own data folder: the source tree's assets/ for a program started from its build
// tree, else share/twincam beside the bin/ folder the program lies in.
QString ProgramDataFolder(const QString& applicationDir);

// Where the sky box is looked for, in this order: a folder chosen on the command line alone;
// otherwise the working directory (an empty string), then the program's data folder.
QStringList SkyBoxFolders(const QString& chosen, const QString& applicationDir);
