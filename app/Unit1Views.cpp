// What acts on the views as pictures: picking the point of rotation from a view's depth buffer,
// framing, and saving both views.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/Model.h"
#include "model/ModelRenderer.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"

namespace {

// The matrix a frame draws with: M * T(-P).
TMatrix4 DrawingModelview(const TCamera& camera) {
    TMatrix4 m = camera.ViewMatrix->Matrix;
    const TVector3& p = camera.PointOfRotation;
    for (int row = 0; row < 3; ++row) {
        m[12 + row] -= m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z;
    }
    return m;
}

// Rows as the window shows them: OpenGL reads from the bottom up.
QImage ReadBackBuffer() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    QImage image(viewport[2], viewport[3], QImage::Format_RGBX8888);
    if (image.isNull()) {
        return {};
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
                 image.bits());
    return image.mirrored(false, true).convertToFormat(QImage::Format_RGB888);
}

}  // namespace

void TForm1::UseStartPlacement(const TCameraPlacement& placement) {
    startPlacement_ = placement;
    InitCameraVectors();
    PlaceCameras({StartEye, StartPointOfRotation, StartUp});
}

void TForm1::PlaceCameras(const TCameraPlacement& placement) {
    // Placing composes matrices on a context's stack; any context will do.
    MakeCurrentIfBuilt(DCLeft, RCLeft);
    ForEachCamera([&](TCamera& camera) {
        camera.PositionCamera(placement.eye, placement.pointOfRotation, placement.up);
    });
    RequestRender();
}

void TForm1::PanelDoubleClick(QObject* sender, TMouseButton button, TShiftState shift, int x,
                              int y) {
    if (button != TMouseButton::mbLeft) {
        return;
    }
    // The second press started a drag; it must not move the placement just picked.
    ForEachCamera([](TCamera& camera) { camera.CancelDrag(); });
    if ((shift & ssShift) != 0 && ModelShown()) {
        return;  // two Shift+clicks measure, however fast
    }
    if (auto* panel = qobject_cast<TPanel*>(sender)) {
        PickPointOfRotation(panel, x, y);
    }
}

std::optional<TVector3> TForm1::ScenePointAt(TPanel* panel, int x, int y) {
    const bool left = panel == Panel1;
    const TDeviceContext dc = left ? DCLeft : DCRight;
    const TRenderingContext rc = left ? RCLeft : RCRight;
    const TCamera* camera = left ? CameraLeft : CameraRight;
    if (camera == nullptr || !camera->Valid || rc == nullptr || !IsExposed(dc)) {
        return std::nullopt;
    }
    if (RenderPending()) {
        FormPaint();  // the depth buffer must hold what the cameras show now
    }
    if (!MakeCurrent(dc, rc)) {
        return std::nullopt;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double ratio = panel->devicePixelRatioF();
    const int px = int(std::floor((x + 0.5) * ratio));
    const int py = viewport[3] - 1 - int(std::floor((y + 0.5) * ratio));
    if (px < 0 || py < 0 || px >= viewport[2] || py >= viewport[3]) {
        return std::nullopt;
    }
    GLfloat depth = 1.0f;
    TMatrix4 projection{};
    const TSceneView& view = left ? ViewLeft : ViewRight;
    if (view.keptDepth && view.keptDepth->size == QSize(viewport[2], viewport[3])) {
        // A frame is being drawn in parts: what shows is the last complete one.
        depth = view.keptDepth->depth[std::size_t(py) * std::size_t(viewport[2]) + std::size_t(px)];
        projection = view.keptDepth->projection;
    } else {
        glReadPixels(viewport[0] + px, viewport[1] + py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                     &depth);
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    }
    // The sky box is drawn without depth test, so it leaves the cleared far value.
    if (!(depth < 1.0f)) {
        return std::nullopt;
    }
    const TMatrix4 modelview = DrawingModelview(*camera);
    TVector3 point{};
    if (gluUnProject(viewport[0] + px + 0.5, viewport[1] + py + 0.5, depth, modelview.data(),
                     projection.data(), viewport, &point.x, &point.y, &point.z) != GL_TRUE) {
        return std::nullopt;
    }
    return point;
}

// The point is picked on what the view shows: the level of a moving frame, or the last complete
// frame while the one at rest is still being drawn. Waiting for a large model's full frame would
// hold up the window for seconds; once it rests, the full frame follows as after any input.
bool TForm1::PickPointOfRotation(TPanel* panel, int x, int y) {
    const std::optional<TVector3> point = ScenePointAt(panel, x, y);
    if (!point) {
        return false;
    }
    ForEachCamera([&](TCamera& camera) { camera.SetPointOfRotationInPlace(*point); });
    RequestRender();
    return true;
}

bool TForm1::ZoomTowardPointer(TPanel* panel, TShiftState shift, int wheelDelta, QPoint at) {
    bool rolling = false;
    ForEachCamera([&](TCamera& camera) { rolling = rolling || camera.RotateDrag; });
    if (rolling) {
        return false;
    }
    const std::optional<TVector3> point =
        panel != nullptr ? ScenePointAt(panel, at.x(), at.y()) : std::nullopt;
    const auto zoom = [&](TCamera* camera) {
        if (camera == nullptr || !camera->Valid) {
            return;
        }
        const bool fast = camera->AltLatch || (shift & ssAlt) != 0;
        // Short of the near plane, which would cut into the surface.
        camera->ZoomToward(point.value_or(camera->PointOfRotation), wheelDelta, fast,
                           2.0 * NearPlaneWithin());
    };
    zoom(CameraLeft);
    zoom(CameraRight);
    RequestRender();
    return true;
}

void TForm1::FrameSphere(const TVector3& centre, double radius) {
    if (!(radius > 0) || !std::isfinite(radius)) {
        return;
    }
    const auto frame = [&](TCamera* camera, double aspect) {
        if (camera != nullptr) {
            camera->LookAtFromDistance(centre, FramingDistance(radius, FovY, aspect));
        }
    };
    frame(CameraLeft, AspectLeft);
    frame(CameraRight, AspectRight);
    RequestRender();
}

void TForm1::FrameScene() {
    if (const std::optional<TModelBounds> shown = ShownModelBounds()) {
        const TModelBounds& bounds = *shown;
        const std::array<double, 3> centre = bounds.Centre();
        FrameSphere(MakeVector(centre[0], centre[1], centre[2]), bounds.Radius());
        return;
    }
    FrameSphere(MakeVector(0, 0, 0), CubeHalfSize * std::sqrt(3.0));
}

std::pair<double, double> TForm1::ClipPlanes(const TCamera& camera) const {
    const std::optional<TModelBounds> shown = ShownModelBounds();
    if (!shown || camera.ViewMatrix == nullptr) {
        return {ZNear, ZFar};
    }
    // What is drawn, as spheres: the model, the cube with its axes and labels, and the cross
    // with its labels at the point of rotation.
    const TModelBounds& bounds = *shown;
    const std::array<double, 3> centre = bounds.Centre();
    constexpr double kSceneRadius = 40.0;
    const struct {
        TVector3 centre;
        double radius;
    } spheres[] = {{MakeVector(centre[0], centre[1], centre[2]), bounds.Radius()},
                   {MakeVector(0, 0, 0), kSceneRadius},
                   {camera.PointOfRotation, kSceneRadius}};
    // A frame draws with M * T(-P): the eye is P and M's own.
    const TVector3 offset = MatrixTranslation(camera.ViewMatrix->Inverse);
    const TVector3& p = camera.PointOfRotation;
    const TVector3 eye = MakeVector(p.x + offset.x, p.y + offset.y, p.z + offset.z);
    // The sky box (drawn with the specified planes) needs no room; the far plane never comes
    // nearer than the specified one, so the scene looks as before wherever it fits.
    double zFar = ZFar;
    double zNear = ZFar;
    for (const auto& sphere : spheres) {
        const double distance = VectorLength(SubtractVectors(sphere.centre, eye));
        if (!std::isfinite(distance) || !std::isfinite(sphere.radius)) {
            continue;
        }
        zFar = std::max(zFar, (distance + sphere.radius) * 1.01);
        // From inside, the specified plane, for the model scaled as the model is; from outside
        // no nearer than that either: the near plane is what keeps the depth fine.
        const double within = &sphere == &spheres[0] ? NearPlaneWithin() : ZNear;
        zNear = std::min(zNear, std::max((distance - sphere.radius) * 0.99, within));
    }
    zNear = std::max(zNear, zFar * 1e-9);
    return {zNear, zFar};
}

// Both views hold the same model; a view whose context was never built holds none.
std::optional<TModelBounds> TForm1::ShownModelBounds() const {
    const TModelRenderer* view =
        ViewLeft.model != nullptr ? ViewLeft.model.get() : ViewRight.model.get();
    if (model_ == nullptr || view == nullptr) {
        return std::nullopt;
    }
    return view->Bounds(modelOptions_.up);
}

double TForm1::NearPlaneWithin() const {
    const std::optional<TModelBounds> shown = ShownModelBounds();
    if (!shown) {
        return ZNear;
    }
    const double radius = shown->Radius();
    const double fitted = CubeHalfSize * std::sqrt(3.0);
    return radius > 0 && std::isfinite(radius) ? ZNear * radius / fitted : ZNear;
}

void TForm1::UseClipPlanes(TCamera** cameraRef, bool fitted) {
    if (model_ == nullptr && !orthographic_) {
        return;  // the projection set at resize stays
    }
    LoadProjection(cameraRef, fitted);
}

void TForm1::CaptureBackBuffer(TDeviceContext dc) {
    const bool left = dc == DCLeft;
    const TPanel* panel = left ? Panel1 : Panel2;
    // The right panel reaches past the window's edge; what shows of it ends there.
    const int shown = panel->geometry().intersected(rect()).width();
    const QImage view = ReadBackBuffer();
    const int width = std::min(view.width(), int(std::lround(shown * panel->devicePixelRatioF())));
    (left ? capturedLeft_ : capturedRight_) = view.copy(0, 0, std::max(width, 0), view.height());
}

QImage TForm1::CaptureViews() {
    capturedLeft_ = QImage();
    capturedRight_ = QImage();
    capturing_ = true;
    {
        const auto done = qScopeGuard([this] { capturing_ = false; });
        FormPaint();
    }
    if (capturedLeft_.isNull() && capturedRight_.isNull()) {
        return {};
    }
    const int width = capturedLeft_.width() + capturedRight_.width();
    const int height = std::max(capturedLeft_.height(), capturedRight_.height());
    QImage both(width, height, QImage::Format_RGB888);
    both.fill(Qt::black);
    int left = 0;
    for (const QImage* view : {&capturedLeft_, &capturedRight_}) {
        const qsizetype bytes = qsizetype(view->width()) * 3;
        for (int y = 0; y < view->height(); ++y) {
            std::memcpy(both.scanLine(y) + qsizetype(left) * 3, view->constScanLine(y),
                        std::size_t(bytes));
        }
        left += view->width();
    }
    capturedLeft_ = QImage();
    capturedRight_ = QImage();
    return both;
}

QString TForm1::PicturesFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::currentPath();
}

QString TForm1::SaveViews() {
    const QImage picture = CaptureViews();
    if (picture.isNull()) {
        return {};
    }
    const QDir folder(PicturesFolder());
    const QString name = "twincam-" + QDateTime::currentDateTime().toString("yyyy-MM-dd-HHmmss");
    QString path = folder.filePath(name + ".png");
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = folder.filePath(QString("%1-%2.png").arg(name).arg(n));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        ShowMessageBox(tr("Fehler"), tr("Das Bild kann nicht in %1 gespeichert werden: %2")
                                         .arg(QDir::toNativeSeparators(folder.absolutePath()),
                                              file.errorString()));
        return {};
    }
    const QString line =
        "twincam: " + tr("Bild gespeichert: %1").arg(QDir::toNativeSeparators(path));
    std::fputs((line + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return path;
}
