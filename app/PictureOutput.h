#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/CameraPlacement.h"

// What `--output` asks for: one frame of both views side by side, written as a PNG.
struct TPictureRequest {
    QString output;
    QSize size;  // of the whole picture; empty: the views at the window's designed size
    QString model;
    bool keepUnits = false;
    QStringList skyBoxFolders;
    std::optional<TCameraPlacement> placement;
};

// Renders without showing a window (the application must run on Qt's off-screen platform) and
// writes the picture. Every failure is one line on standard error. Returns the exit code.
int WritePicture(const TPictureRequest& request);
