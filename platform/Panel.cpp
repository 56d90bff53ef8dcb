#include "platform/Panel.h"

#include "platform/GLSurface.h"

#include <QPainter>

TPanel::TPanel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), surface_(new GLSurface) {
    container_ = QWidget::createWindowContainer(surface_, this);
    container_->setGeometry(rect());
}

TDeviceContext TPanel::DeviceContext() const {
    return surface_;
}

QSize TPanel::PixelSize() const {
    const qreal ratio = devicePixelRatioF();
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
