/*
 * Captures the polygons a drawing function sends through OpenGL, measures them, and records
 * message boxes. CapturePolygons needs a current context and restores the viewport, matrix mode
 * and projection it changes; AreaInPlane and BoundingBox work on its result alone.
 * MessageBoxRecorder swaps the message box sink for its lifetime, so nested recorders must end in
 * reverse order.
 */
#include "tests/FontTestSupport.h"

#include <cmath>

namespace {

constexpr int kReach = 64;

std::array<float, 3> ObjectPoint(const GLfloat* window) {
    // Undoes the depth mapping of glOrtho for a depth range of 0 to 1: depth 0.25 gives z = 32.
    return {window[0], window[1], float(kReach * (1.0 - 2.0 * window[2]))};
}

}  // namespace

std::vector<TCapturedPolygon> CapturePolygons(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glPushAttrib(GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
    // Viewport and projection cancel out: x = 10 becomes 10/64, then 10 again in window
    // coordinates.
    glViewport(-kReach, -kReach, 2 * kReach, 2 * kReach);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-kReach, kReach, -kReach, kReach, -kReach, kReach);
    glMatrixMode(GL_MODELVIEW);
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer overflowed; then the loop below does not run and the result is empty.
    const GLint count = glRenderMode(GL_RENDER);
    // draw may have left another matrix mode, and the pop must hit the projection stack.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();

    std::vector<TCapturedPolygon> polygons;
    const int stride = 7;  // x, y, z, r, g, b, a
    for (GLint i = 0; i < count;) {
        const auto token = GLint(buffer[i++]);
        int vertices = 0;
        if (token == GL_POLYGON_TOKEN) {
            vertices = int(buffer[i++]);
            TCapturedPolygon polygon;
            for (int k = 0; k < vertices; ++k, i += stride) {
                polygon.points.push_back(ObjectPoint(&buffer[i]));
                polygon.colors.push_back(
                    {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]});
            }
            polygons.push_back(std::move(polygon));
            continue;
        }
        if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 2 * stride;
        } else {
            i += stride;  // points, bitmaps and pixel rectangles carry one vertex
        }
    }
    return polygons;
}

double AreaInPlane(const std::vector<TCapturedPolygon>& polygons, double z) {
    double area = 0;
    for (const TCapturedPolygon& polygon : polygons) {
        bool inPlane = true;
        double twice = 0;
        const std::size_t n = polygon.points.size();
        for (std::size_t k = 0; k < n; ++k) {
            const auto& a = polygon.points[k];
            const auto& b = polygon.points[(k + 1) % n];
            inPlane = inPlane && std::abs(a[2] - z) < 1e-4;
            // Shoelace sum, twice the signed area: a square of side 2 gives 8 or -8 by winding,
            // hence the absolute value and the halving below.
            twice += double(a[0]) * b[1] - double(a[1]) * b[0];
        }
        if (inPlane) {
            area += std::abs(twice) / 2;
        }
    }
    return area;
}

TBox BoundingBox(const std::vector<TCapturedPolygon>& polygons) {
    // Without any points the box keeps min above max, which Empty() reports.
    TBox box;
    for (const TCapturedPolygon& polygon : polygons) {
        for (const auto& p : polygon.points) {
            for (int axis = 0; axis < 3; ++axis) {
                box.min[axis] = std::min(box.min[axis], double(p[axis]));
                box.max[axis] = std::max(box.max[axis], double(p[axis]));
            }
        }
    }
    return box;
}

MessageBoxRecorder::MessageBoxRecorder() {
    // The sink holds this object's address, so the destructor has to take it out again.
    previous_ = SetMessageBoxSink([this](const QString& caption, const QString& text) {
        captions << caption;
        texts << text;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    SetMessageBoxSink(previous_);
}
