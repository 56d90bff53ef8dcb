#include "platform/GLPlatform.h"

#include "platform/GLSurface.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

#include <cerrno>
#include <memory>

struct TGLContext {
    std::unique_ptr<QOpenGLContext> context;
    TGLExtensions extensions;
    bool resolved = false;
};

namespace {

std::uint32_t lastError = 0;

bool Fail(std::uint32_t code) {
    lastError = code;
    return false;
}

TGLContext* ContextOf(QOpenGLContext* context) {
    if (context == nullptr) {
        return nullptr;
    }
    return static_cast<TGLContext*>(context->property("twincamContext").value<void*>());
}

void ResolveExtensions(TGLContext& rc) {
    rc.extensions.ActiveTexture =
        reinterpret_cast<TActiveTextureProc>(rc.context->getProcAddress("glActiveTexture"));
    rc.extensions.MultiTexCoord2d =
        reinterpret_cast<TMultiTexCoord2dProc>(rc.context->getProcAddress("glMultiTexCoord2d"));
    rc.resolved = true;
}

}  // namespace

QSurfaceFormat ViewSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    // No destination alpha: the frame is cleared with alpha 0, and a window with an alpha
    // channel would let a compositor show the desktop through the view.
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // Every mouse move renders synchronously; waiting for the display would make steering lag.
    format.setSwapInterval(0);
    return format;
}

bool InitOpenGL() {
    QOpenGLContext probe;
    probe.setFormat(ViewSurfaceFormat());
    return probe.create() || Fail(0);
}

TRenderingContext CreateRenderingContext(TDeviceContext dc) {
    if (dc == nullptr || dc->handle() == nullptr) {
        Fail(0);
        return nullptr;
    }
    auto rc = std::make_unique<TGLContext>();
    rc->context = std::make_unique<QOpenGLContext>();
    rc->context->setFormat(dc->requestedFormat());
    if (!rc->context->create()) {
        Fail(0);
        return nullptr;
    }
    rc->context->setProperty("twincamContext", QVariant::fromValue<void*>(rc.get()));
    return rc.release();
}

void ActivateRenderingContext(TDeviceContext dc, TRenderingContext rc) {
    if (MakeCurrent(dc, rc) && !rc->resolved) {
        ResolveExtensions(*rc);
    }
}

bool MakeCurrent(TDeviceContext dc, TRenderingContext rc) {
    if (rc == nullptr) {
        if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            current->doneCurrent();
        }
        return true;
    }
    if (dc == nullptr || dc->handle() == nullptr) {
        return Fail(0);
    }
    if (!rc->context->makeCurrent(dc)) {
        return Fail(0);
    }
    return true;
}

bool DeleteContext(TRenderingContext rc) {
    if (rc == nullptr) {
        return Fail(EINVAL);
    }
    if (QOpenGLContext::currentContext() == rc->context.get()) {
        rc->context->doneCurrent();
    }
    delete rc;
    return true;
}

bool SwapBuffers(TDeviceContext dc) {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (dc == nullptr || current == nullptr || current->surface() != dc) {
        return Fail(0);
    }
    // A surface not on screen yet has nothing to show; its first expose draws it again.
    if (dc->isExposed()) {
        current->swapBuffers(dc);
    }
    return true;
}

bool IsExposed(TDeviceContext dc) {
    return dc != nullptr && dc->isExposed();
}

bool IsOffScreen(TDeviceContext dc) {
    return dc != nullptr && dc->handle() != nullptr && (!dc->isExposed() || dc->FullyObscured());
}

double SurfaceDotsPerInch(TDeviceContext dc) {
    QScreen* screen = dc != nullptr ? dc->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

void TSurfaceDeleter::operator()(GLSurface* surface) const {
    delete surface;
}

THiddenSurface CreateHiddenSurface() {
    return THiddenSurface(new GLSurface);
}

std::uint32_t GetLastError() {
    return lastError;
}

TGLProc CurrentProcAddress(const char* name) {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    return current != nullptr ? current->getProcAddress(name) : nullptr;
}

const TGLExtensions& CurrentExtensions() {
    static const TGLExtensions none;
    TGLContext* rc = ContextOf(QOpenGLContext::currentContext());
    return rc != nullptr ? rc->extensions : none;
}
