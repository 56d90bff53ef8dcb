/*
 * A native OpenGL window that passes its input on as signals and remembers whether other windows
 * cover it entirely. The native window is made in the constructor, and its visibility is watched
 * from the creation of each platform surface until just before that surface is destroyed. Drag and
 * drop events are answered here and go no further.
 */
#include "platform/GLSurface.h"

#include "platform/Drops.h"
#include "platform/GLPlatform.h"

#include "platform/WindowVisibility.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QWheelEvent>

GLSurface::GLSurface(QWindow* parent) : QWindow(parent) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(ViewSurfaceFormat());
    // Made at once so that contexts can be made current on it before it is ever shown.
    create();
}

GLSurface::~GLSurface() {
    // When QWindow's destructor runs, events no longer reach the override below, so the watch is
    // ended here.
    ForgetVisibility(this);
}

void GLSurface::SetFullyObscured(bool obscured) {
    // Only a change from covered to uncovered emits; repeated reports and becoming covered are
    // just stored.
    const bool uncovered = fullyObscured_ && !obscured;
    fullyObscured_ = obscured;
    if (uncovered && isExposed()) {
        emit Exposed();  // as an expose would: what was drawn while covered never showed
    }
}

void GLSurface::exposeEvent(QExposeEvent*) {
    // Qt also sends this event when the window stops being exposed, and then there is nothing to
    // draw.
    if (isExposed()) {
        emit Exposed();
    }
}

void GLSurface::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event->button(), event->modifiers(), event->position().toPoint());
}

void GLSurface::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseReleased(event->button(), event->modifiers(), event->position().toPoint());
}

void GLSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    emit MouseDoubleClicked(event->button(), event->modifiers(), event->position().toPoint());
}

void GLSurface::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMoved(event->modifiers(), event->position().toPoint());
}

void GLSurface::wheelEvent(QWheelEvent* event) {
    emit WheelTurned(event->modifiers(), event->angleDelta().y(), event->position().toPoint());
}

bool GLSurface::event(QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // A QDragEnterEvent is a QDragMoveEvent too, so one cast serves both types.
        TakeAsCopy(static_cast<QDragMoveEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (TakeAsCopy(drop)) {
            emit FilesDropped(DroppedFiles(drop->mimeData()));
        }
        return true;
    }
    if (event->type() == QEvent::Enter) {
        emit PointerEntered();
    } else if (event->type() == QEvent::Leave) {
        emit PointerLeft();
    } else if (event->type() == QEvent::PlatformSurface) {
        const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
        if (type == QPlatformSurfaceEvent::SurfaceCreated) {
            // First reached from create() in the constructor, and again whenever Qt makes the
            // native window anew.
            WatchVisibility(this);
        } else if (type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            ForgetVisibility(this);
            // Cleared directly and not through SetFullyObscured, which could emit Exposed for a
            // surface about to go. A new surface thus starts as uncovered.
            fullyObscured_ = false;
        }
    }
    return QWindow::event(event);
}
