#include "app/CameraPlacement.h"

#include <QStringList>

#include <cmath>

TCameraPlacement StartPlacement() {
    return {MakeVector(0, 30, -60), MakeVector(0, 0, 0), MakeVector(0, 1, 0)};
}

std::optional<TVector3> ParseVector(const QString& text, double limit) {
    const QStringList parts = text.split(',');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    double values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(values[i]) || std::abs(values[i]) > limit) {
            return std::nullopt;
        }
    }
    return MakeVector(values[0], values[1], values[2]);
}

TPlacementProblem CheckPlacement(const TCameraPlacement& placement) {
    const TVector3 view = SubtractVectors(placement.pointOfRotation, placement.eye);
    if (view.x == 0 && view.y == 0 && view.z == 0) {
        return TPlacementProblem::EyeAtPoint;
    }
    const TVector3& up = placement.up;
    const TVector3 cross{view.y * up.z - view.z * up.y, view.z * up.x - view.x * up.z,
                         view.x * up.y - view.y * up.x};
    // Relative to the lengths, so that the scale of the numbers does not matter; what is left
    // below this is rounding, and look-at would make a singular matrix of it.
    constexpr double kParallel = 1e-12;
    if (VectorLength(cross) <= kParallel * VectorLength(view) * VectorLength(up)) {
        return TPlacementProblem::UpAlongView;
    }
    return TPlacementProblem::None;
}
