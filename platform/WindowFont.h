#pragma once

#include <QFont>

// The font of the main window and the dialogs: "Tahoma", 11 pixels, or the nearest installed
// face.
QFont WindowFont();
