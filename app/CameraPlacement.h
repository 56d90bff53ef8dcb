#pragma once

#include <QString>

#include <limits>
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

// The views compute in single precision (OpenGL's floats): a coordinate beyond this is none.
inline constexpr double kMaxVectorPart = std::numeric_limits<float>::max();

// "X,Y,Z" with a decimal point, as on a command line; nothing for anything else, infinities, NaN
// and numbers beyond `limit` in size included.
std::optional<TVector3> ParseVector(const QString& text, double limit = kMaxVectorPart);

// Why look-at cannot place a camera like this: the eye is the point looked at, or the up
// direction is zero or parallel to the direction of view.
enum class TPlacementProblem { None, EyeAtPoint, UpAlongView };
TPlacementProblem CheckPlacement(const TCameraPlacement& placement);
