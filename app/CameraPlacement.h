#pragma once

#include <QString>

#include <optional>

#include "camera/Util.h"

// What places a camera by look-at: its eye, the point it looks at (the point of rotation) and
// the direction that shows upward.
struct TCameraPlacement {
    TVector3 eye;
    TVector3 pointOfRotation;
    TVector3 up;
};

// Where both cameras start: eye (0, 30, -60) looking at the origin, y up.
TCameraPlacement StartPlacement();

// "X,Y,Z" with a decimal point, as on a command line; nothing for anything else, infinities and
// NaN included.
std::optional<TVector3> ParseVector(const QString& text);

// Why look-at cannot place a camera like this: the eye is the point looked at, or the up
// direction is zero or parallel to the direction of view.
enum class TPlacementProblem { None, EyeAtPoint, UpAlongView };
TPlacementProblem CheckPlacement(const TCameraPlacement& placement);
