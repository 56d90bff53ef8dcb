/*
 * Turns a painter path into a solid glyph body and draws it with immediate-mode OpenGL.
 * FlattenOutline makes polygons of the path, TessellateOutline fills them through GLU callbacks
 * and derives walls from their edges, and DrawGlyphBody issues the result. Depth enters only at
 * drawing, so one mesh serves for different depths. Triangles are turned counter-clockwise one by
 * one, while the sign of the contours' total area decides which side of an edge is outside.
 */
#include "scene/GlyphMesh.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace {

// A curve is never split into more pieces than this, whatever its size.
constexpr int kMaxCurvePieces = 1024;

double Length(QPointF p) {
    return std::hypot(p.x(), p.y());
}

// Positive when b lies counter-clockwise from a with y up; its size is twice the area of the
// triangle they span.
double Cross(QPointF a, QPointF b) {
    return a.x() * b.y() - a.y() * b.x();
}

QPointF CubicPoint(const std::array<QPointF, 4>& c, double t) {
    const double u = 1.0 - t;
    return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

// Pieces needed so that the polygon stays within tolerance of the cubic (Wang's bound).
int CubicPieces(const std::array<QPointF, 4>& c, double tolerance) {
    const double bend = std::max(Length(c[0] - 2 * c[1] + c[2]), Length(c[1] - 2 * c[2] + c[3]));
    // The factor is d(d - 1)/8 for degree d = 3. A bend of 12 at tolerance 0.25 gives sqrt(36) = 6
    // pieces.
    const double pieces = std::ceil(std::sqrt(0.75 * bend / tolerance));
    // Written as a negation so that NaN ends here too, along with the 0 of a cubic without bend.
    if (!(pieces >= 1)) {
        return 1;
    }
    // Limited before the cast, since a tolerance of 0 can make pieces infinite.
    return int(std::min(pieces, double(kMaxCurvePieces)));
}

void AddPoint(TContour& contour, QPointF p) {
    // QPointF compares approximately, so nearly equal neighbours merge as well.
    if (contour.empty() || contour.back() != p) {
        contour.push_back(p);
    }
}

// The closing edge is implied, so end points repeating the start are removed. Fewer than three
// points enclose no area and are dropped. The contour comes back empty, ready for the next
// outline.
void CloseContour(std::vector<TContour>& contours, TContour& contour) {
    while (contour.size() > 1 && contour.back() == contour.front()) {
        contour.pop_back();
    }
    if (contour.size() >= 3) {
        contours.push_back(std::move(contour));
    }
    contour.clear();
}

// What the tessellator's callbacks fill in.
struct TTessOutput {
    std::deque<std::array<GLdouble, 3>> points;  // stable addresses for the tessellator
    std::vector<QPointF> triangles;
};

void GLAPIENTRY OnVertex(void* vertex, void* output) {
    const auto* v = static_cast<const GLdouble*>(vertex);
    static_cast<TTessOutput*>(output)->triangles.emplace_back(v[0], v[1]);
}

// GLU calls this where edges cross or points coincide. The new vertex must outlive the call, so it
// goes into the deque, and its address later reaches OnVertex.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** result, void* output) {
    auto& points = static_cast<TTessOutput*>(output)->points;
    points.push_back({coords[0], coords[1], coords[2]});
    *result = points.back().data();
}

// Having an edge-flag callback makes the tessellator hand out separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

// A tessellation error leaves the triangles made so far; the glyph is drawn with what there is.
void GLAPIENTRY OnError(GLenum, void*) {}

template <typename F>
_GLUfuncptr Callback(F* function) {
    // GLU takes callbacks under one generic type and calls them by the signature of their GLU_TESS
    // name, so name and function must match.
    return reinterpret_cast<_GLUfuncptr>(function);
}

std::vector<QPointF> FillContours(const std::vector<TContour>& contours) {
    TTessOutput output;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
        return {};
    }
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(OnCombine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(OnError));
    // Overlapping contours that turn the same way merge under this rule; a hole has to turn
    // against its outer contour.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &output);
    for (const TContour& contour : contours) {
        gluTessBeginContour(tess);
        for (QPointF p : contour) {
            output.points.push_back({p.x(), p.y(), 0.0});
            // The same pointer gives the position and the data for OnVertex. It must stay valid
            // until gluTessEndPolygon.
            gluTessVertex(tess, output.points.back().data(), output.points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // Cuts an incomplete last triangle that an error may leave: 8 points become 6.
    output.triangles.resize(output.triangles.size() / 3 * 3);
    return std::move(output.triangles);
}

void MakeCounterClockwise(std::vector<QPointF>& triangles) {
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        // A negative cross product means clockwise; exchanging two corners reverses the turn.
        if (Cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i]) < 0) {
            std::swap(triangles[i + 1], triangles[i + 2]);
        }
    }
}

// Filled area lies left of every edge when the outer contours turn counter-clockwise, right
// of it when they turn clockwise; holes turn the other way and keep that rule.
std::vector<TWall> CollectWalls(const std::vector<TContour>& contours) {
    const double side = SignedArea(contours) < 0 ? -1.0 : 1.0;
    std::vector<TWall> walls;
    for (const TContour& contour : contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const QPointF from = contour[i];
            const QPointF to = contour[(i + 1) % contour.size()];
            const QPointF edge = to - from;
            const double length = Length(edge);
            if (length > 0) {
                // With side = 1, an edge along +x has the filled area above it and gets the normal
                // (0, -1).
                walls.push_back({from, to, side * QPointF(edge.y(), -edge.x()) / length});
            }
        }
    }
    return walls;
}

void Vertex(QPointF p, double z) {
    glVertex3d(p.x(), p.y(), z);
}

void DrawWall(const TWall& wall, double depth) {
    glNormal3d(wall.normal.x(), wall.normal.y(), 0);
    // Counter-clockwise as seen from the side the normal points to.
    const QPointF edge = wall.to - wall.from;
    // For edge (1, 0), normal (0, -1) and depth 2 the product is 2, so the quad starts at wall.to.
    // A negative depth reverses the order.
    const bool forward = -depth * Cross(edge, wall.normal) < 0;
    const QPointF first = forward ? wall.from : wall.to;
    const QPointF second = forward ? wall.to : wall.from;
    Vertex(first, 0);
    Vertex(second, 0);
    Vertex(second, -depth);
    Vertex(first, -depth);
}

}  // namespace

std::vector<TContour> FlattenOutline(const QPainterPath& path, double tolerance) {
    std::vector<TContour> contours;
    TContour contour;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            // A move starts a new outline, so the one before it is finished first.
            CloseContour(contours, contour);
            AddPoint(contour, element);
        } else if (element.isLineTo()) {
            AddPoint(contour, element);
        } else if (element.isCurveTo() && i + 2 < path.elementCount() && !contour.empty()) {
            // A cubic takes three path elements, two control points and the end; it starts at the
            // last point added.
            const std::array<QPointF, 4> cubic{contour.back(), element, path.elementAt(i + 1),
                                               path.elementAt(i + 2)};
            const int pieces = CubicPieces(cubic, tolerance);
            for (int k = 1; k <= pieces; ++k) {
                // The last piece takes the stored end point, so rounding cannot shift where the
                // next segment starts.
                AddPoint(contour, k == pieces ? cubic[3] : CubicPoint(cubic, double(k) / pieces));
            }
            i += 2;
        }
    }
    CloseContour(contours, contour);
    return contours;
}

double SignedArea(const std::vector<TContour>& contours) {
    double twice = 0;
    for (const TContour& contour : contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            // Shoelace sum: the square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0, which halves
            // to an area of 1.
            twice += Cross(contour[i], contour[(i + 1) % contour.size()]);
        }
    }
    return twice / 2;
}

TGlyphMesh TessellateOutline(const std::vector<TContour>& contours) {
    TGlyphMesh mesh;
    if (contours.empty()) {
        return mesh;
    }
    mesh.triangles = FillContours(contours);
    MakeCounterClockwise(mesh.triangles);
    mesh.walls = CollectWalls(contours);
    return mesh;
}

void DrawGlyphBody(const TGlyphMesh& mesh, double depth) {
    if (mesh.triangles.empty() && mesh.walls.empty()) {
        return;
    }
    glBegin(GL_TRIANGLES);
    glNormal3d(0, 0, 1);
    for (QPointF p : mesh.triangles) {
        Vertex(p, 0);
    }
    if (depth != 0) {
        glNormal3d(0, 0, -1);
        for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
            Vertex(mesh.triangles[i], -depth);
            // The second and third corners change places, so the back turns counter-clockwise when
            // seen from -z.
            Vertex(mesh.triangles[i + 2], -depth);
            Vertex(mesh.triangles[i + 1], -depth);
        }
    }
    glEnd();
    if (depth == 0) {
        return;
    }
    glBegin(GL_QUADS);
    for (const TWall& wall : mesh.walls) {
        DrawWall(wall, depth);
    }
    glEnd();
}
