/*
 * Chooses the section plane for a mode and applies it as an OpenGL clip plane. SectionPlaneOf
 * turns the mode and the camera's point of rotation into plane coefficients in scene coordinates.
 * TSectionCut hands them to OpenGL under the camera's view and keeps the plane enabled until it is
 * destroyed, so the model must be drawn within its lifetime.
 */
#include "app/SectionPlane.h"

#include <GL/gl.h>

#include <QCoreApplication>

#include "camera/Camera.h"

namespace {

// The model itself sets no clip plane of its own; its near and far planes are the projection's.
constexpr GLenum kSectionClipPlane = GL_CLIP_PLANE0;

}  // namespace

TSectionMode NextSectionMode(TSectionMode mode) {
    switch (mode) {
        case TSectionMode::Off:
            return TSectionMode::AcrossX;
        case TSectionMode::AcrossX:
            return TSectionMode::AcrossY;
        case TSectionMode::AcrossY:
            return TSectionMode::AcrossZ;
        case TSectionMode::AcrossZ:
            return TSectionMode::FacingCamera;
        case TSectionMode::FacingCamera:
            break;
    }
    return TSectionMode::Off;
}

QString SectionModeText(TSectionMode mode) {
    // QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup at the end must
    // use the same context.
    const char* text = QT_TRANSLATE_NOOP("TSectionPlane", "Schnitt aus");
    switch (mode) {
        case TSectionMode::Off:
            break;
        case TSectionMode::AcrossX:
            text = QT_TRANSLATE_NOOP("TSectionPlane", "Schnitt quer zu X");
            break;
        case TSectionMode::AcrossY:
            text = QT_TRANSLATE_NOOP("TSectionPlane", "Schnitt quer zu Y");
            break;
        case TSectionMode::AcrossZ:
            text = QT_TRANSLATE_NOOP("TSectionPlane", "Schnitt quer zu Z");
            break;
        case TSectionMode::FacingCamera:
            text = QT_TRANSLATE_NOOP("TSectionPlane", "Schnitt zur Kamera gewandt");
            break;
    }
    return QCoreApplication::translate("TSectionPlane", text);
}

std::optional<TPlane> SectionPlaneOf(TSectionMode mode, const TCamera& camera) {
    if (mode == TSectionMode::Off || !camera.Valid || camera.ViewMatrix == nullptr) {
        return std::nullopt;
    }
    const TVector3& p = camera.PointOfRotation;
    switch (mode) {
        case TSectionMode::AcrossX:
            // With p.x = 2 the plane is -x + 2: a point at x = 3 gives -1 and is cut, one at x = 1
            // gives 1 and stays.
            return TPlane{-1, 0, 0, p.x};
        case TSectionMode::AcrossY:
            return TPlane{0, -1, 0, p.y};
        case TSectionMode::AcrossZ:
            return TPlane{0, 0, -1, p.z};
        default:
            break;
    }
    // The camera looks along its -z; kept is what lies beyond the point of rotation.
    const TMatrix4& m = camera.ViewMatrix->Matrix;
    // The matrix is stored by columns, so elements 2, 6 and 10 are its third row: the camera's z
    // axis in the scene, negated here into the viewing direction.
    const double x = -m[2], y = -m[6], z = -m[10];
    // Looking along -z with the point at (0, 0, 5), the plane is -z + 5: z = 7, nearer the camera,
    // gives -2 and is cut.
    return TPlane{x, y, z, -(x * p.x + y * p.y + z * p.z)};
}

TSectionCut::TSectionCut(const std::optional<TPlane>& plane, const TCamera* camera) {
    if (!plane || camera == nullptr || !camera->Valid) {
        return;
    }
    // OpenGL takes the plane under the modelview loaded now: the scene's, whatever was loaded.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    camera->ApplyView();
    glClipPlane(kSectionClipPlane, plane->data());
    // OpenGL converted the plane to eye coordinates when it was set, so restoring the caller's
    // matrix does not move it.
    glPopMatrix();
    glEnable(kSectionClipPlane);
    on_ = true;
}

TSectionCut::~TSectionCut() {
    // A cut that enabled nothing must not switch off a plane that another one has on.
    if (on_) {
        glDisable(kSectionClipPlane);
    }
}
