// Drawing both views: one render per burst of events, each view's frame timed for its model.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <array>

#include "app/StartupTrace.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "dialogs/CameraProperties.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "model/ModelNormals.h"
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
    // Whatever changed, a large model shows a level first and its full mesh once all rests,
    // drawn in parts; a picture taken, a pick and a frame without levels are of the full model.
    const bool whole = !useLevels_ || capturing_ || wholeFrame_;
    modelMoving_ = !whole;
    for (TSceneView* view : Views()) {
        AbandonPartialFrame(*view);
    }
    if (capturing_ && viewsAtOnce_ && ContextsDrawOnAnyThread()) {
        RenderViewsAtOnce();
    } else {
        RenderViewTimed(ViewLeft);
        RenderViewTimed(ViewRight);
    }
    if (ModelLevelShown()) {
        modelRest_->start();
    } else {
        modelRest_->stop();
    }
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

void TForm1::DrawWholeFrame() {
    wholeFrame_ = true;
    const auto done = qScopeGuard([this] { wholeFrame_ = false; });
    FormPaint();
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
    PlaceLightAs(ViewLeft, pose.left, pose.lightMode);
    PlaceLightAs(ViewRight, pose.right, pose.lightMode);
}

// Places a view's light and material where a frame of this pose leaves them (RenderView's
// steps 3 and 8).
void TForm1::PlaceLightAs(TSceneView& target, const TViewPose& view, int mode) {
    if (!view.valid || target.rc == nullptr || !MakeCurrent(target.dc, target.rc)) {
        return;
    }
    TMyLight* light = target.light;
    TMyMaterial* material = target.material;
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
void TForm1::RenderViewTimed(TSceneView& view) {
    QElapsedTimer took;
    took.start();
    RenderView(view.dc, view.rc, view.skyBox, view.cameraRef, view.font, view.light, view.material);
    if (view.model != nullptr) {
        view.model->FrameTook(double(took.nsecsElapsed()) / 1e6);
    }
}

namespace {

void MakeCurrentToRender(TDeviceContext dc, TRenderingContext rc) {
    if (!MakeCurrent(dc, rc)) {
        Raise("wglMakeCurrent failed (Render)" + QString::number(GetLastError()));
    }
}

template <typename Work>
double MillisecondsOf(Work&& work) {
    QElapsedTimer took;
    took.start();
    work();
    return double(took.nsecsElapsed()) / 1e6;
}

}  // namespace

// The two views' models drawn at the same time, each on a thread of its own: llvmpipe shades
// vertices on the thread that draws. The rest of each frame stays on this thread.
void TForm1::RenderViewsAtOnce() {
    const std::array<TSceneView*, 2> views = Views();
    std::array<bool, 2> begun{};
    std::array<double, 2> tookMs{};
    for (std::size_t i = 0; i < views.size(); ++i) {
        TSceneView& view = *views[i];
        tookMs[i] = MillisecondsOf([&] {
            begun[i] = BeginFrame(view.dc, view.rc, view.skyBox, view.cameraRef, view.light,
                                  view.material);
        });
    }
    // A context is current on one thread at a time.
    MakeCurrent(nullptr, nullptr);
    RunParts(views.size(), [&](std::size_t i) {
        TSceneView& view = *views[i];
        tookMs[i] += !begun[i] ? 0.0 : MillisecondsOf([&] {
            MakeCurrentToRender(view.dc, view.rc);
            DrawModel(view.cameraRef);
            glFinish();
            MakeCurrent(nullptr, nullptr);
        });
    });
    for (std::size_t i = 0; i < views.size(); ++i) {
        TSceneView& view = *views[i];
        if (begun[i]) {
            tookMs[i] += MillisecondsOf([&] {
                MakeCurrentToRender(view.dc, view.rc);
                EndFrame(view.dc, view.cameraRef, view.font, view.light, view.material);
            });
            if (view.model != nullptr) {
                view.model->FrameTook(tookMs[i]);
            }
        }
    }
}

void TForm1::RenderView(TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox,
                        TCamera** cameraRef, TMyFont* font, TMyLight* light,
                        TMyMaterial* material) {
    if (BeginFrame(dc, rc, skyBox, cameraRef, light, material)) {
        DrawModel(cameraRef);
        EndFrame(dc, cameraRef, font, light, material);
    }
}

// Up to the model: false when the view has nothing to draw.
bool TForm1::BeginFrame(TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox,
                        TCamera** cameraRef, TMyLight* light, TMyMaterial* material) {
    // Also covers a view whose start-up failed before its camera was made.
    const TCamera* camera = cameraRef != nullptr ? *cameraRef : nullptr;
    if (camera == nullptr || !camera->Valid) {
        return false;
    }
    MakeCurrentToRender(dc, rc);
    if (RGLightBeforeRotation->ItemIndex() == 0) {
        // "vor": placed with the identity matrix, the light stays fixed to the viewer.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        ApplyLighting(light, material);
        glPopMatrix();
    }
    ClearColour();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->ApplyView();
    DrawSceneBeforeModel(skyBox, cameraRef);
    return true;
}

// After the model: the rest of the scene, then the frame shows.
void TForm1::EndFrame(TDeviceContext dc, TCamera** cameraRef, TMyFont* font, TMyLight* light,
                      TMyMaterial* material) {
    DrawSceneAfterModel(font, cameraRef);
    if (RGLightBeforeRotation->ItemIndex() == 1) {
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

// Once the cameras rest, each view that shows a level draws its full frame in parts between
// turns of the event loop; input meanwhile drops it for a moving frame. The picture shown stays
// until the new one is complete.
void TForm1::StartPartialFrames() {
    bool started = false;
    for (TSceneView* view : Views()) {
        if (view->model != nullptr && view->model->DrewLevel() && IsExposed(view->dc)) {
            started = BeginPartialFrame(*view) || started;
        }
    }
    if (started) {
        partialWork_->start();
    }
}

bool TForm1::BeginPartialFrame(TSceneView& view) {
    QElapsedTimer took;
    took.start();
    if (!MakeCurrent(view.dc, view.rc)) {
        return false;
    }
    KeepDepth(view);
    if (!BeginFrame(view.dc, view.rc, view.skyBox, view.cameraRef, view.light, view.material)) {
        view.keptDepth.reset();
        return false;
    }
    view.model->BeginFullFrame();
    view.partialFrame = true;
    view.partialFrameMs = double(took.nsecsElapsed()) / 1e6;
    return true;
}

// One part of one view's frame at rest.
void TForm1::PartialFrameSlice() {
    for (TSceneView* view : Views()) {
        if (view->partialFrame) {
            ContinuePartialFrame(*view);
            return;
        }
    }
    partialWork_->stop();
}

void TForm1::ContinuePartialFrame(TSceneView& view) {
    QElapsedTimer took;
    took.start();
    if (!MakeCurrent(view.dc, view.rc)) {
        AbandonPartialFrame(view);
        return;
    }
    // Whatever ran in this context between the parts, the model draws as in one piece.
    UseClipPlanes(view.cameraRef, true);
    view.camera->ApplyView();
    bool done = false;
    {
        const TSectionCut cut(SectionPlane(), view.camera);
        done = view.model->DrawFullPart(modelOptions_,
                                        [&] { return took.elapsed() >= partialFrameMs_; });
    }
    if (!done) {
        // The part goes to the rasteriser's threads, which go on with it while the event loop
        // turns; waiting for them here would leave them idle while the next part is prepared.
        glFlush();
        view.partialFrameMs += double(took.nsecsElapsed()) / 1e6;
        return;
    }
    view.partialFrame = false;
    view.keptDepth.reset();
    EndFrame(view.dc, view.cameraRef, view.font, view.light, view.material);
    view.model->FrameTook(view.partialFrameMs + double(took.nsecsElapsed()) / 1e6);
    if (!PartialFramePending()) {
        ++framesShown_;  // the full frame is on screen in every view that drew one
    }
}

void TForm1::AbandonPartialFrame(TSceneView& view) {
    view.partialFrame = false;
    view.keptDepth.reset();
}

bool TForm1::PartialFramePending() const {
    return ViewLeft.partialFrame || ViewRight.partialFrame;
}

// The depth of the complete frame on screen, which the frame drawn in parts is about to clear;
// its context is current.
void TForm1::KeepDepth(TSceneView& view) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    TKeptDepth kept;
    kept.size = QSize(viewport[2], viewport[3]);
    kept.depth.resize(std::size_t(std::max(0, viewport[2])) *
                      std::size_t(std::max(0, viewport[3])));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_DEPTH_COMPONENT, GL_FLOAT,
                 kept.depth.data());
    glGetDoublev(GL_PROJECTION_MATRIX, kept.projection.data());
    view.keptDepth = std::move(kept);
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
