#pragma once

#include <GL/gl.h>

#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "platform/MessageBox.h"

// One polygon that reached the rasteriser: object coordinates and colour of its corners.
struct TCapturedPolygon {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 4>> colors;
};

// Everything draw sends down the pipeline, taken in feedback mode with a projection that gives
// back object coordinates (within +-64 on every axis) when the modelview matrix is the identity.
std::vector<TCapturedPolygon> CapturePolygons(const std::function<void()>& draw);

// Sum of the areas of the polygons whose corners all lie in the plane z (within 1e-4),
// projected onto that plane.
double AreaInPlane(const std::vector<TCapturedPolygon>& polygons, double z);

struct TBox {
    std::array<double, 3> min{1e30, 1e30, 1e30};
    std::array<double, 3> max{-1e30, -1e30, -1e30};
    bool Empty() const { return min[0] > max[0]; }
};
TBox BoundingBox(const std::vector<TCapturedPolygon>& polygons);

// Collects the message boxes shown while it lives instead of showing them.
class MessageBoxRecorder {
  public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    QStringList captions;
    QStringList texts;

  private:
    TMessageBoxSink previous_;
};
