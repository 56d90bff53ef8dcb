#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

// One closed outline as a polygon; the closing edge runs from the last point back to the first.
using TContour = std::vector<QPointF>;

// The outline as closed polygons; every curve is split until no point of it lies farther than
// tolerance from its polygon.
std::vector<TContour> FlattenOutline(const QPainterPath& path, double tolerance);

// Sum of the contours' signed areas, positive for counter-clockwise turns with y up.
double SignedArea(const std::vector<TContour>& contours);

// One contour edge of the glyph's body; normal is a unit vector pointing out of the filled area.
struct TWall {
    QPointF from;
    QPointF to;
    QPointF normal;
};

struct TGlyphMesh {
    // The filled face, three points a triangle, each counter-clockwise seen from +z.
    std::vector<QPointF> triangles;
    std::vector<TWall> walls;
};

// Fills the contours by the nonzero winding rule with the GLU tessellator and collects the walls.
TGlyphMesh TessellateOutline(const std::vector<TContour>& contours);

// Issues the body inside glBegin/glEnd pairs: the face at z = 0 facing +z, the back at
// z = -depth facing -z and the walls between, each polygon with its normal. A depth of 0 gives
// the face alone.
void DrawGlyphBody(const TGlyphMesh& mesh, double depth);
