#pragma once

#include <QEvent>
#include <QString>
#include <QStringList>
#include <Qt>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/GLPlatform.h"
#include "tests/TestGLContext.h"

class QObject;
class QWindow;

// The one way tests reach a view's native window: to send it mouse events with QTest, show,
// move or destroy it, and read back what the window system shows.
QWindow* ViewWindow(TDeviceContext dc);

// Collects reported errors instead of showing the error box.
class ErrorRecorder {
  public:
    ErrorRecorder();
    ~ErrorRecorder();
    QStringList messages;

  private:
    TErrorSink previous_;
};

// What the process writes to standard error (file descriptor 2) while this object lives.
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Ends the capture and returns what was written.
    std::string Finish();

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// One key event sent to `target` (the main window: its event filter sees it first).
void SendKey(QObject* target, QEvent::Type type, int key,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key pressed and released, the modifiers held throughout.
void Key(QObject* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Lets pending window-system events run for a while.
void ProcessEventsFor(int milliseconds);

struct TRgb {
    int r;
    int g;
    int b;
    bool operator==(const TRgb&) const = default;
};

// The pixels a view shows on screen, read back from the window system.
// x and y count from the lower left, as in OpenGL.
class FrontBuffer {
  public:
    FrontBuffer(TDeviceContext dc, TRenderingContext rc);
    TRgb At(int x, int y) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // How many pixels satisfy the test.
    int Count(const std::function<bool(TRgb)>& test) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
};

// How many pixels of two pictures of the same size differ.
int DifferentPixels(const FrontBuffer& a, const FrontBuffer& b);

class TForm1;

// Shows the main window and waits until both views are on screen, so that a paint shows.
bool ShowWithBothViews(TForm1& form);
