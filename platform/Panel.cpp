/*
 * Embeds an OpenGL surface window in a widget and passes its events on as panel signals. The
 * constructor does the wiring: pointer events have their buttons and modifiers converted by the
 * key-mapping functions, and the rest are forwarded as they are. The container is kept at the
 * panel's full size, so positions on the surface serve as panel positions without conversion.
 */
#include "platform/Panel.h"

#include "platform/GLSurface.h"
#include "platform/KeyMapping.h"
#include "platform/WindowVisibility.h"

#include <QPainter>

TPanel::TPanel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), surface_(new GLSurface) {
    // The container takes ownership of the surface window, so the panel needs no delete for it.
    container_ = QWidget::createWindowContainer(surface_, this);
    // The container sets the window's flags, and with them Qt's own choice of X events anew.
    WatchVisibility(surface_);
    container_->setGeometry(rect());
    // Builds the slot for the three button signals; the member pointer selects the panel signal to
    // emit.
    auto button = [this](void (TPanel::*signal)(TMouseButton, TShiftState, int, int)) {
        return
            [this, signal](Qt::MouseButton qtButton, Qt::KeyboardModifiers modifiers, QPoint at) {
                // A button without a TMouseButton counterpart, such as a side button, emits
                // nothing.
                if (const auto b = MouseButtonOf(qtButton)) {
                    emit(this->*signal)(*b, ShiftStateBits(modifiers), at.x(), at.y());
                }
            };
    };
    connect(surface_, &GLSurface::MousePressed, this, button(&TPanel::MouseDown));
    connect(surface_, &GLSurface::MouseReleased, this, button(&TPanel::MouseUp));
    connect(surface_, &GLSurface::MouseDoubleClicked, this, button(&TPanel::MouseDoubleClick));
    connect(surface_, &GLSurface::MouseMoved, this,
            [this](Qt::KeyboardModifiers modifiers, QPoint at) {
                emit MouseMove(ShiftStateBits(modifiers), at.x(), at.y());
            });
    connect(surface_, &GLSurface::WheelTurned, this,
            [this](Qt::KeyboardModifiers modifiers, int delta, QPoint at) {
                emit MouseWheel(ShiftStateBits(modifiers), delta, at);
            });
    connect(surface_, &GLSurface::PointerEntered, this, &TPanel::PointerEntered);
    connect(surface_, &GLSurface::PointerLeft, this, &TPanel::PointerLeft);
    connect(surface_, &GLSurface::Exposed, this, &TPanel::Exposed);
    connect(surface_, &GLSurface::FilesDropped, this, &TPanel::FilesDropped);
}

TDeviceContext TPanel::DeviceContext() const {
    return surface_;
}

bool TPanel::IsViewTarget(const QObject* target) const {
    return target == surface_;
}

QSize TPanel::PixelSize() const {
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5, a width of 101 gives qRound(151.5) = 152 pixels.
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

void TPanel::paintEvent(QPaintEvent*) {
    // Seen only until OpenGL draws over it.
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void TPanel::resizeEvent(QResizeEvent*) {
    container_->setGeometry(rect());
}
