/*
 * Checks how glyph outlines are flattened into polygons and tessellated into triangles plus walls.
 * The geometry tests hand contours to a shared helper, which tessellates them and compares the
 * result with the contours' own area and with a Qt path filled from the same points. Other tests
 * measure overlapping squares, empty input and the distance of a flattened curve from its exact
 * form. The last test runs the whole path from a font's outline through flattening to the mesh.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "scene/GlyphMesh.h"

namespace {

// The corners are listed counter-clockwise with y pointing up; reversing the list gives the
// clockwise square, which serves as a hole inside a counter-clockwise one.
TContour Square(double left, double bottom, double size, bool counterClockwise) {
    TContour c{
        {left, bottom}, {left + size, bottom}, {left + size, bottom + size}, {left, bottom + size}};
    if (!counterClockwise) {
        std::reverse(c.begin(), c.end());
    }
    return c;
}

// Half the cross product of the two edges that leave a. With y up, (0,0), (1,0), (0,1) gives +0.5,
// and swapping the last two points gives -0.5.
double TriangleArea(QPointF a, QPointF b, QPointF c) {
    return ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
}

QPainterPath Filled(const std::vector<TContour>& contours) {
    QPainterPath path;
    // Qt fills odd-even by default, which would punch a hole where two contours of the same sense
    // overlap; winding fill matches the nonzero rule expected of the mesh.
    path.setFillRule(Qt::WindingFill);
    for (const TContour& contour : contours) {
        path.addPolygon(QPolygonF(QList<QPointF>(contour.begin(), contour.end())));
        path.closeSubpath();
    }
    return path;
}

// Every triangle turns counter-clockwise, the triangles cover the filled area once, and every
// wall's normal leads out of the filled area.
void ExpectSoundMesh(const std::vector<TContour>& contours, double epsilon) {
    const TGlyphMesh mesh = TessellateOutline(contours);
    // Stops the helper before the loop below could index past the end of an incomplete triangle.
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    double area = 0;
    for (std::size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const double a =
            TriangleArea(mesh.triangles[i], mesh.triangles[i + 1], mesh.triangles[i + 2]);
        // The sign is checked per triangle because a reversed triangle could hide an overlap in
        // the sum. Zero-area triangles are accepted.
        EXPECT_GE(a, 0);
        area += a;
    }
    EXPECT_NEAR(area, std::abs(SignedArea(contours)), 1e-9 + 1e-6 * area);

    const QPainterPath filled = Filled(contours);
    for (const TWall& wall : mesh.walls) {
        EXPECT_NEAR(std::hypot(wall.normal.x(), wall.normal.y()), 1.0, 1e-12);
        const QPointF middle = (wall.from + wall.to) / 2;
        // The step must stay smaller than the thinnest part of the shape, or a probe would cross
        // it and come out on the other side. Callers pick epsilon to suit their outline.
        EXPECT_FALSE(filled.contains(middle + epsilon * wall.normal))
            << middle.x() << "," << middle.y();
        EXPECT_TRUE(filled.contains(middle - epsilon * wall.normal))
            << middle.x() << "," << middle.y();
    }
}

}  // namespace

TEST(GlyphMesh, SquareWithAHoleInEitherTurningSense) {
    for (bool counterClockwise : {true, false}) {
        SCOPED_TRACE(counterClockwise);
        const std::vector<TContour> contours{Square(0, 0, 1, counterClockwise),
                                             Square(0.25, 0.25, 0.5, !counterClockwise)};
        EXPECT_NEAR(std::abs(SignedArea(contours)), 0.75, 1e-12);
        const TGlyphMesh mesh = TessellateOutline(contours);
        // Four outer edges and four hole edges, one wall for each.
        EXPECT_EQ(mesh.walls.size(), 8u);
        ExpectSoundMesh(contours, 1e-3);
    }
}

// Overlapping outlines of the same sense join (nonzero rule) instead of cancelling.
TEST(GlyphMesh, OverlappingContoursJoin) {
    for (bool counterClockwise : {true, false}) {
        const std::vector<TContour> contours{Square(0, 0, 1, counterClockwise),
                                             Square(0.5, 0.5, 1, counterClockwise)};
        const TGlyphMesh mesh = TessellateOutline(contours);
        double area = 0;
        for (std::size_t i = 0; i < mesh.triangles.size(); i += 3) {
            area += TriangleArea(mesh.triangles[i], mesh.triangles[i + 1], mesh.triangles[i + 2]);
        }
        // The squares share a 0.5 by 0.5 corner, so the union is 1 + 1 - 0.25 = 1.75; cancelling
        // the overlap would give 1.5.
        EXPECT_NEAR(area, 1.75, 1e-9);
    }
}

TEST(GlyphMesh, EmptyAndDegenerateOutlines) {
    EXPECT_TRUE(FlattenOutline(QPainterPath(), 0.001).empty());
    QPainterPath line;
    // A path that goes out and returns over itself encloses no area, so no contour may remain.
    line.moveTo(0, 0);
    line.lineTo(1, 0);
    line.lineTo(0, 0);
    EXPECT_TRUE(FlattenOutline(line, 0.001).empty());
    const TGlyphMesh mesh = TessellateOutline({});
    EXPECT_TRUE(mesh.triangles.empty());
    EXPECT_TRUE(mesh.walls.empty());
}

// No point of a curve lies farther than the tolerance from its polygon.
TEST(GlyphMesh, CurvesStayWithinTheTolerance) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(0.1, 0.9, 0.9, -0.4, 1, 0.5);
    path.lineTo(0, 0);
    for (double tolerance : {0.01, 0.0005}) {
        SCOPED_TRACE(tolerance);
        const std::vector<TContour> contours = FlattenOutline(path, tolerance);
        ASSERT_EQ(contours.size(), 1u);
        const TContour& polygon = contours.front();
        // The error of a chord falls with the square of its length, so the point count should grow
        // with 1 / sqrt(tolerance): fewer than 40 points at 0.01 and fewer than 178 at 0.0005.
        EXPECT_LT(polygon.size(), std::size_t(4 / std::sqrt(tolerance)));
        double worst = 0;
        for (int k = 0; k <= 2000; ++k) {
            const double t = k / 2000.0;
            const double u = 1 - t;
            // The exact curve point in Bernstein form; its four control points must match the path
            // built above.
            const QPointF c = u * u * u * QPointF(0, 0) + 3 * u * u * t * QPointF(0.1, 0.9) +
                              3 * u * t * t * QPointF(0.9, -0.4) + t * t * t * QPointF(1, 0.5);
            double nearest = 1e9;
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const QPointF a = polygon[i];
                // The index wraps so that the closing edge is measured too.
                const QPointF b = polygon[(i + 1) % polygon.size()];
                const QPointF ab = b - a;
                // Projects c onto the edge and clamps to its ends, giving the distance to the
                // segment rather than to the endless line. This relies on neighbouring points
                // being distinct.
                const double s = std::clamp(
                    QPointF::dotProduct(c - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
                const QPointF d = c - (a + s * ab);
                nearest = std::min(nearest, std::hypot(d.x(), d.y()));
            }
            worst = std::max(worst, nearest);
        }
        EXPECT_LE(worst, tolerance);
    }
}

// Real outlines: TrueType (outer contours clockwise) and CFF (counter-clockwise).
TEST(GlyphMesh, RealGlyphOutlines) {
    for (const char* family : {"Liberation Serif", "Z003"}) {
        QFont font(family);
        font.setItalic(QString(family) == "Z003");
        QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid()) << family;
        // At one pixel per font unit the outline comes out in font units; toEm then scales it to
        // an em of 1 and flips Qt's downward y axis.
        raw.setPixelSize(raw.unitsPerEm());
        const QTransform toEm(1 / raw.unitsPerEm(), 0, 0, -1 / raw.unitsPerEm(), 0, 0);
        for (QChar character : QString("OBe8%")) {
            SCOPED_TRACE(std::string(family) + " " + character.toLatin1());
            const quint32 glyph = raw.glyphIndexesForString(QString(character)).first();
            // The mesh is compared with the same flattened contours it was made from, so the
            // flattening error does not enter the check.
            ExpectSoundMesh(FlattenOutline(toEm.map(raw.pathForGlyph(glyph)), 0.0005), 1e-4);
        }
    }
}
