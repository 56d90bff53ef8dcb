#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>

class GLSurface;
class QSurfaceFormat;
struct TGLContext;

// The surface a view's context draws into, and the view's own context.
using TDeviceContext = GLSurface*;
using TRenderingContext = TGLContext*;

// RGB 8-8-8 (32-bit pixels), depth 24, no stencil, double-buffered, fixed-function pipeline.
QSurfaceFormat ViewSurfaceFormat();

// Pictures without a window (and without a display): every context made from now on is one of
// EGL's surfaceless platform, drawing into a framebuffer object of its surface's size, and a swap
// shows nothing. Call before the first context is made; false when EGL offers no such context.
bool UseOffscreenContexts();

// True when a context may be made current on any thread, one thread at a time (the contexts
// off screen); on screen, only on the window's thread.
bool ContextsDrawOnAnyThread();

// True when this platform can make OpenGL contexts at all.
bool InitOpenGL();

// A new context for the surface, or nullptr.
TRenderingContext CreateRenderingContext(TDeviceContext dc);

// Makes rc current on dc and resolves its extension entry points.
void ActivateRenderingContext(TDeviceContext dc, TRenderingContext rc);

// Makes rc current on dc; with rc == nullptr it releases the current context.
bool MakeCurrent(TDeviceContext dc, TRenderingContext rc);

bool DeleteContext(TRenderingContext rc);

// Shows the back buffer of the context current on dc (once dc is on screen).
bool SwapBuffers(TDeviceContext dc);

// Whether the surface is on screen, so that a swap shows.
bool IsExposed(TDeviceContext dc);
// Whether the surface still has its native window but is not on screen (minimised, hidden,
// or covered all over by other windows).
bool IsOffScreen(TDeviceContext dc);

// Logical dots per inch of the screen the surface is on; before it shows, of the primary
// screen; 96 without any screen.
double SurfaceDotsPerInch(TDeviceContext dc);

// A surface of its own that never shows, for contexts that draw nowhere (tests, benchmarks).
struct TSurfaceDeleter {
    void operator()(GLSurface* surface) const;
};
using THiddenSurface = std::unique_ptr<GLSurface, TSurfaceDeleter>;
THiddenSurface CreateHiddenSurface();

// The number behind the last failure of these calls (errno for a system call, else 0).
std::uint32_t GetLastError();

// An entry point of the current context by name; null when none is current or it has none.
using TGLProc = void (*)();
TGLProc CurrentProcAddress(const char* name);

// Entry points beyond OpenGL 1.1, resolved for the current context.
using TActiveTextureProc = void (*)(GLenum texture);
using TMultiTexCoord2dProc = void (*)(GLenum target, GLdouble s, GLdouble t);
struct TGLExtensions {
    TActiveTextureProc ActiveTexture = nullptr;
    TMultiTexCoord2dProc MultiTexCoord2d = nullptr;
};
// The entry points of the current context (all null when none is current).
const TGLExtensions& CurrentExtensions();
