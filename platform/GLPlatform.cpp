// Creates, activates, swaps and deletes OpenGL contexts in one of two ways: Qt contexts on native
// windows, or EGL contexts without a surface that draw into a framebuffer object of their own. The
// shared EGL display decides between them and is set before the first context is made. A context
// is created for a surface, made current on it, drawn with, swapped and finally deleted by its
// owner. Failures store a number per thread for the caller to ask for.
#define GL_GLEXT_PROTOTYPES 1  // the framebuffer calls of off-screen contexts
#include "platform/GLPlatform.h"

#include "platform/GLSurface.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glext.h>

#include <algorithm>
#include <cerrno>
#include <memory>

// One context of either kind: on screen `context` is set and `egl` stays EGL_NO_CONTEXT, off
// screen it is the other way round. DeleteContext tells them apart by `egl`.
struct TGLContext {
    std::unique_ptr<QOpenGLContext> context;
    TGLExtensions extensions;
    // True once the extension entry points were looked up, so that later activations skip the
    // lookup.
    bool resolved = false;
    // Off screen: the EGL context and the framebuffer it draws into.
    EGLContext egl = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    // The size in device pixels the renderbuffers were last given, which FitFramebuffer compares
    // with the surface's.
    QSize size;
};

namespace {

// Each thread has its own current context (off screen, a picture's views draw on two threads).
thread_local std::uint32_t lastError = 0;
// Also the switch between the two kinds: any value but EGL_NO_DISPLAY means off screen.
EGLDisplay offscreenDisplay = EGL_NO_DISPLAY;
// Qt does not know of contexts made current through EGL directly, so this thread's own is
// remembered here for swaps and entry point lookups.
thread_local TGLContext* offscreenCurrent = nullptr;

// Returns false so that a caller can store the number and leave in one statement. A later success
// does not reset the number.
bool Fail(std::uint32_t code) {
    lastError = code;
    return false;
}

bool Offscreen() {
    return offscreenDisplay != EGL_NO_DISPLAY;
}

EGLDisplay SurfacelessDisplay() {
    // This call belongs to an EGL extension and is therefore looked up at run time.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return EGL_NO_DISPLAY;
    }
    // EGL starts out with OpenGL ES as its API; without this binding eglCreateContext would not
    // make a desktop OpenGL context.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

EGLContext CreateEglContext() {
    // The fixed-function pipeline: a compatibility profile, as on screen.
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // No config is needed, as nothing is drawn to an EGL surface: the renderbuffers set the colour
    // and depth formats.
    return eglCreateContext(offscreenDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

// The framebuffer of the surface's size in device pixels, made or resized as needed; the
// context is current.
void FitFramebuffer(TGLContext& rc, const QSize& size) {
    // A context keeps whichever framebuffer was bound last, so ours is bound again even when its
    // size still fits.
    if (rc.framebuffer != 0 && rc.size == size) {
        glBindFramebuffer(GL_FRAMEBUFFER, rc.framebuffer);
        return;
    }
    // The names are generated once per context; a change of size only gives the same renderbuffers
    // new storage.
    if (rc.framebuffer == 0) {
        glGenFramebuffers(1, &rc.framebuffer);
        glGenRenderbuffers(1, &rc.colour);
        glGenRenderbuffers(1, &rc.depth);
    }
    rc.size = size;
    glBindRenderbuffer(GL_RENDERBUFFER, rc.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width(), size.height());
    glBindRenderbuffer(GL_RENDERBUFFER, rc.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.width(), size.height());
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, rc.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rc.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rc.depth);
}

QSize PixelSizeOf(TDeviceContext dc) {
    const qreal ratio = dc->devicePixelRatio();
    // At least one pixel each way, so that the storage is never empty: a width of 101 at a ratio
    // of 1.5 gives 152, a width of 0 gives 1.
    return {std::max(1, qRound(dc->width() * ratio)), std::max(1, qRound(dc->height() * ratio))};
}

bool MakeOffscreenCurrent(TDeviceContext dc, TRenderingContext rc) {
    if (rc == nullptr) {
        offscreenCurrent = nullptr;
        eglMakeCurrent(offscreenDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        return true;
    }
    if (dc == nullptr ||
        eglMakeCurrent(offscreenDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, rc->egl) != EGL_TRUE) {
        return Fail(0);
    }
    offscreenCurrent = rc;
    // The surface lends nothing but its size here. A resize therefore takes effect the next time
    // the context is made current.
    FitFramebuffer(*rc, PixelSizeOf(dc));
    return true;
}

void DeleteOffscreenContext(TRenderingContext rc) {
    // The framebuffer and renderbuffers belong to this context, so it must be current while they
    // are deleted. If it cannot be made current, they go with the context itself, which shares its
    // objects with no other.
    if (eglMakeCurrent(offscreenDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, rc->egl) == EGL_TRUE &&
        rc->framebuffer != 0) {
        glDeleteFramebuffers(1, &rc->framebuffer);
        const GLuint buffers[] = {rc->colour, rc->depth};
        glDeleteRenderbuffers(2, buffers);
    }
    // Released before it is destroyed, since EGL only marks a context that is still current for
    // later deletion. This thread is left without a current context, even if another was current
    // before the call.
    eglMakeCurrent(offscreenDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    offscreenCurrent = nullptr;
    eglDestroyContext(offscreenDisplay, rc->egl);
}

// Finds the TGLContext that owns a Qt context through the pointer CreateRenderingContext stored as
// a property; null for a Qt context made elsewhere.
TGLContext* ContextOf(QOpenGLContext* context) {
    if (context == nullptr) {
        return nullptr;
    }
    return static_cast<TGLContext*>(context->property("twincamContext").value<void*>());
}

void ResolveExtensions(TGLContext& rc) {
    // The lookup asks the current context, so rc must already be current.
    rc.extensions.ActiveTexture =
        reinterpret_cast<TActiveTextureProc>(CurrentProcAddress("glActiveTexture"));
    rc.extensions.MultiTexCoord2d =
        reinterpret_cast<TMultiTexCoord2dProc>(CurrentProcAddress("glMultiTexCoord2d"));
    // Set even when an entry point was not found: its pointer stays null and is not looked up
    // again.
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

bool UseOffscreenContexts() {
    if (Offscreen()) {
        return true;
    }
    offscreenDisplay = SurfacelessDisplay();
    if (!Offscreen()) {
        return false;
    }
    // A display alone does not prove that contexts can be made, so one is created and thrown away.
    // If that fails, resetting the display puts the on-screen calls back in force.
    EGLContext probe = CreateEglContext();
    if (probe == EGL_NO_CONTEXT) {
        eglTerminate(offscreenDisplay);
        offscreenDisplay = EGL_NO_DISPLAY;
        return false;
    }
    eglDestroyContext(offscreenDisplay, probe);
    return true;
}

bool ContextsDrawOnAnyThread() {
    return Offscreen();
}

bool InitOpenGL() {
    if (Offscreen()) {
        return true;
    }
    QOpenGLContext probe;
    probe.setFormat(ViewSurfaceFormat());
    return probe.create() || Fail(0);
}

TRenderingContext CreateRenderingContext(TDeviceContext dc) {
    // The native window must exist in both modes; GLSurface makes it in its constructor.
    if (dc == nullptr || dc->handle() == nullptr) {
        Fail(0);
        return nullptr;
    }
    // The unique_ptr frees the object on the failure returns. After release() the caller owns it
    // and gives it back through DeleteContext.
    auto rc = std::make_unique<TGLContext>();
    if (Offscreen()) {
        rc->egl = CreateEglContext();
        if (rc->egl == EGL_NO_CONTEXT) {
            Fail(0);
            return nullptr;
        }
        return rc.release();
    }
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
    if (Offscreen()) {
        return MakeOffscreenCurrent(dc, rc);
    }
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
    if (rc->egl != EGL_NO_CONTEXT) {
        DeleteOffscreenContext(rc);
        delete rc;
        return true;
    }
    if (QOpenGLContext::currentContext() == rc->context.get()) {
        rc->context->doneCurrent();
    }
    delete rc;
    return true;
}

bool SwapBuffers(TDeviceContext dc) {
    if (Offscreen()) {
        return dc != nullptr && offscreenCurrent != nullptr;  // the picture stays where it is
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // The context must be current on this very surface; one that is current on another surface
    // counts as a failure.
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

// Not the opposite of IsExposed: an exposed window covered by others gives true for both, a null
// dc gives false for both.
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

// Defined here, where GLSurface is a complete type; the header only declares the class, and a
// delete there could not run its destructor.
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
    // The current context is checked first, because eglGetProcAddress can return an address
    // without one.
    if (Offscreen()) {
        return offscreenCurrent != nullptr ? eglGetProcAddress(name) : nullptr;
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    return current != nullptr ? current->getProcAddress(name) : nullptr;
}

const TGLExtensions& CurrentExtensions() {
    // Static, so that the returned reference stays valid when no context is current. A reference
    // to a context's own table is valid only until DeleteContext.
    static const TGLExtensions none;
    if (Offscreen()) {
        return offscreenCurrent != nullptr ? offscreenCurrent->extensions : none;
    }
    TGLContext* rc = ContextOf(QOpenGLContext::currentContext());
    return rc != nullptr ? rc->extensions : none;
}
