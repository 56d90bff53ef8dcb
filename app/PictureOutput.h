#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/CameraPlacement.h"
#include "app/ViewModes.h"

// What `--output` asks for: one frame of both views side by side, written in the picture type
// its name's suffix names.
struct TPictureRequest {
    QString output;
    QSize size;  // of the whole picture, exactly; empty: the views at the window's designed size
    QString model;
    bool keepUnits = false;
    bool verbose = false;  // as TCommandLine::verbose
    int up = 0;            // as TCommandLine::up
    QStringList skyBoxFolders;
    std::optional<TCameraPlacement> placement;
    // As TCommandLine's: remembered settings are not read, only these.
    bool modelOnly = false;
    std::optional<TBackground> background;
    bool ortho = false;
    std::optional<TViewSide> view;
};

// Renders without showing a window (the application must run on Qt's off-screen platform) and
// writes the picture. Every failure is one line on standard error. Returns the exit code.
int WritePicture(const TPictureRequest& request);

// The image writer's format for a picture named `path` ("png", "jpg" ...); empty when no writer
// takes its suffix.
QByteArray PictureFormatOf(const QString& path);
// The suffixes a picture may have, sorted.
QStringList PictureSuffixes();
