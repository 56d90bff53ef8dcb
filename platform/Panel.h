#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include "platform/GLPlatform.h"
#include "platform/InputCodes.h"

class GLSurface;

// A panel of the main window showing one OpenGL view. It hands the view's pointer events up
// typed as the program's commands take them, in panel coordinates.
class TPanel : public QWidget {
    Q_OBJECT
  public:
    TPanel(const QString& caption, QWidget* parent);

    // The surface the view's context draws into.
    TDeviceContext DeviceContext() const;
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    // The client area in device pixels, for the viewport.
    QSize PixelSize() const;
    QString Caption() const { return caption_; }
    // Whether the window system's event target is this panel's view.
    bool IsViewTarget(const QObject* target) const;

  signals:
    // Left, right and middle button only.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Comes after the MouseDown of the double click's second press.
    void MouseDoubleClick(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    // Wheel delta: 120 a notch.
    void MouseWheel(TShiftState shift, int delta, QPoint at);
    void PointerEntered();
    void PointerLeft();
    // The view came on screen: a frame drawn now shows.
    void Exposed();
    // Local files dropped onto the view.
    void FilesDropped(const QStringList& paths);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString caption_;
    GLSurface* surface_;
    QWidget* container_;
};
