#pragma once

#include <QSize>
#include <QWidget>

#include "platform/GLPlatform.h"

class GLSurface;

// A panel of the main window showing one OpenGL view.
class TPanel : public QWidget {
    Q_OBJECT
  public:
    TPanel(const QString& caption, QWidget* parent);

    // The surface the view's context draws into.
    TDeviceContext DeviceContext() const;
    GLSurface* Surface() const { return surface_; }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    // The client area in device pixels, for the viewport.
    QSize PixelSize() const;
    QString Caption() const { return caption_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString caption_;
    GLSurface* surface_;
    QWidget* container_;
};
