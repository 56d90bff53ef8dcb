// Drawing both views: one render per burst of events, each view's frame timed for its model.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include "app/StartupTrace.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "dialogs/CameraProperties.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "model/ModelRenderer.h"
#include "platform/Errors.h"
#include "platform/RadioGroup.h"

namespace {

QEvent::Type RenderEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

}  // namespace

void TForm1::FormPaint() {
    if (Hidden()) {
        // Nothing would show; the expose that shows the window again draws both views.
        if (!drawingRequested_) {
            poseBeforeLast_ = lastPose_;
            lastPose_ = CurrentPose();
            ++skippedFrames_;
        }
        return;
    }
    if (skippedFrames_ > 0 && RGLightBeforeRotation->ItemIndex() == 1) {
        // Lit as one render per event would have left the lights: by the frame before this one.
        PlaceLightsAs(drawingRequested_ ? poseBeforeLast_ : lastPose_);
    }
    skippedFrames_ = 0;
    lastPose_ = CurrentPose();
    // A picture taken is of the full model.
    const bool moved = TakeViewMotion();
    modelMoving_ = useLevels_ && !capturing_ && moved;
    if (modelMoving_) {
        modelRest_->start();
    }
    RenderViewTimed(DCLeft, RCLeft, SkyBoxLeft, CameraRefLeft, FontLeft, LightLeft, MaterialLeft);
    RenderViewTimed(DCRight, RCRight, SkyBoxRight, CameraRefRight, FontRight, LightRight,
                    MaterialRight);
    if (IsExposed(DCLeft) && IsExposed(DCRight)) {
        if (++framesShown_ == 1) {
            MarkStartup("first-frame");
            if (DeferredWorkPending()) {
                idleWork_->start();
            }
        }
    }
    if (FCameraProperties != nullptr && FCameraProperties->isVisible()) {
        FCameraProperties->ShowCameras();
    }
}

void TForm1::RequestRender() {
    poseBeforeLast_ = lastPose_;
    lastPose_ = CurrentPose();
    ++skippedFrames_;
    if (!renderPosted_) {
        renderPosted_ = true;
        // Behind every event already waiting, so that a burst of input ends in one render.
        QCoreApplication::postEvent(this, new QEvent(RenderEventType()), Qt::LowEventPriority);
    }
}

void TForm1::RenderRequested() {
    drawingRequested_ = true;
    const auto done = qScopeGuard([this] { drawingRequested_ = false; });
    FormPaint();
}

bool TForm1::event(QEvent* event) {
    if (event->type() == RenderEventType()) {
        renderPosted_ = false;
        if (skippedFrames_ > 0) {
            RunGuarded([this] { RenderRequested(); });
        }
        return true;
    }
    return QWidget::event(event);
}

// Minimised or covered by other windows. A surface that is gone does not count: rendering to
// it reports the failure.
bool TForm1::Hidden() const {
    return IsOffScreen(DCLeft) && IsOffScreen(DCRight);
}

TForm1::TFramePose TForm1::CurrentPose() const {
    const auto poseOf = [](const TCamera* camera) {
        TViewPose pose;
        if (camera != nullptr && camera->Valid) {
            pose.valid = true;
            pose.matrix = camera->ViewMatrix->Matrix;
            pose.pointOfRotation = camera->PointOfRotation;
        }
        return pose;
    };
    return {poseOf(CameraLeft), poseOf(CameraRight), RGLightBeforeRotation->ItemIndex()};
}

void TForm1::PlaceLightsAs(const TFramePose& pose) {
    PlaceLightAs(DCLeft, RCLeft, pose.left, pose.lightMode, LightLeft, MaterialLeft);
    PlaceLightAs(DCRight, RCRight, pose.right, pose.lightMode, LightRight, MaterialRight);
}

// Places a view's light and material where a frame of this pose leaves them (RenderView's
// steps 3 and 8).
void TForm1::PlaceLightAs(TDeviceContext dc, TRenderingContext rc, const TViewPose& view, int mode,
                          TMyLight* light, TMyMaterial* material) {
    if (!view.valid || rc == nullptr || !MakeCurrent(dc, rc)) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    if (mode == 0) {
        glPushMatrix();
        glLoadIdentity();
        ApplyLighting(light, material);
        glPopMatrix();
    } else if (mode == 1) {
        TCamera camera;
        camera.Valid = true;
        camera.ViewMatrix->Matrix = view.matrix;
        camera.PointOfRotation = view.pointOfRotation;
        camera.ApplyView();
        ApplyLighting(light, material);
    }
}

// The view's model renderer learns from the whole frame what the rest of the scene costs.
void TForm1::RenderViewTimed(TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox,
                             TCamera** cameraRef, TMyFont* font, TMyLight* light,
                             TMyMaterial* material) {
    QElapsedTimer took;
    took.start();
    RenderView(dc, rc, skyBox, cameraRef, font, light, material);
    if (TModelRenderer* renderer = RendererOf(cameraRef)) {
        renderer->FrameTook(double(took.nsecsElapsed()) / 1e6);
    }
}

void TForm1::RenderView(TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox,
                        TCamera** cameraRef, TMyFont* font, TMyLight* light,
                        TMyMaterial* material) {
    // Also covers a view whose start-up failed before its camera was made.
    const TCamera* camera = cameraRef != nullptr ? *cameraRef : nullptr;
    if (camera == nullptr || !camera->Valid) {
        return;
    }
    if (!MakeCurrent(dc, rc)) {
        Raise("wglMakeCurrent failed (Render)" + QString::number(GetLastError()));
    }
    const int lightMode = RGLightBeforeRotation->ItemIndex();
    if (lightMode == 0) {
        // "vor": placed with the identity matrix, the light stays fixed to the viewer.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        ApplyLighting(light, material);
        glPopMatrix();
    }
    // OpenGL clamps the 130 to 1: full green.
    glClearColor(0, 130, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->ApplyView();
    DrawScene(skyBox, cameraRef, font);
    if (lightMode == 1) {
        // "nach": placed with the camera's matrix, the light stays fixed in the scene; the
        // values given here take effect in the next frame.
        ApplyLighting(light, material);
    }
    glFlush();
    glFinish();
    if (capturing_) {
        CaptureBackBuffer(dc);
    }
    SwapBuffers(dc);
    LastGLError = glGetError();
    if (LastGLError != GL_NO_ERROR) {
        const auto* text = reinterpret_cast<const char*>(gluErrorString(LastGLError));
        Raise(QString("Error in Render") + QChar(13) + QString::fromLatin1(text ? text : ""));
    }
}

void TForm1::ApplyLighting(TMyLight* light, TMyMaterial* material) {
    // A start-up that stopped early leaves a view without its light or material.
    if (light != nullptr) {
        light->Apply();
    }
    if (material != nullptr) {
        material->Apply();
    }
}
