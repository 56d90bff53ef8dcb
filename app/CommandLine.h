#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/CameraPlacement.h"
#include "app/ViewModes.h"

// What the command line asks for. With `exit` set the program writes `output` to standard output
// and `error` to standard error and ends with `exitCode`, opening nothing.
struct TCommandLine {
    bool exit = false;
    int exitCode = 0;
    QString output;
    QString error;
    QString skyBox;           // the folder given with --skybox; empty: the usual places
    QString language = "de";  // "de" or "en"
    // Where both cameras start, when any of --camera-position, --camera-focal-point and
    // --camera-view-up was given (the others keep their start values).
    std::optional<TCameraPlacement> placement;
    QString model;           // the model file to open, or empty
    bool keepUnits = false;  // the model keeps its file's coordinates
    // --up: the model's axis shown up (1 = +X, 2 = +Y, 3 = +Z, negative the other way); 0: the
    // file's own.
    int up = 0;
    QString picture;    // --output: the PNG to write instead of showing the window
    QSize pictureSize;  // --size: the picture's size; empty: the designed size
    // --verbose: a failed open's line on standard error ends with the import library's words.
    bool verbose = false;
    // --model-only: the scene's own objects hidden while a model shows.
    bool modelOnly = false;
    // --background, --mouse: given, they replace what was remembered.
    std::optional<TBackground> background;
    std::optional<TMouseMapping> mouse;
    bool ortho = false;  // --ortho: an orthographic projection
    // --view: the side both cameras look at once the model is in (not with a placement given).
    std::optional<TViewSide> view;
};

// Reads the arguments (the program's name first) without needing an application object.
// "--list-formats" answers with the readable model file types, one per line.
TCommandLine ParseCommandLine(const QStringList& arguments);
