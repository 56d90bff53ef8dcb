#pragma once

#include <QWindow>

// The native OpenGL window inside a panel: what contexts are made current on and swapped.
// It passes its pointer and wheel events on as signals, in its own coordinates.
class GLSurface : public QWindow {
    Q_OBJECT
  public:
    explicit GLSurface(QWindow* parent = nullptr);
    ~GLSurface() override;

    // Other windows cover all of it (as the X server reports it): a frame drawn now shows
    // nowhere. Qt keeps such a window exposed.
    bool FullyObscured() const { return fullyObscured_; }
    // What the window system reported; a change to visible emits Exposed.
    void SetFullyObscured(bool obscured);

  signals:
    void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void MouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // The second press of a double click, after its own MousePressed.
    void MouseDoubleClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                            QPoint position);
    void MouseMoved(Qt::KeyboardModifiers modifiers, QPoint position);
    void WheelTurned(Qt::KeyboardModifiers modifiers, int delta, QPoint position);
    void PointerEntered();
    void PointerLeft();
    void Exposed();
    // Local files dropped onto the view.
    void FilesDropped(const QStringList& paths);

  protected:
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

  private:
    bool fullyObscured_ = false;
};
