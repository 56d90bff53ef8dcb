#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Errors.h"
#include "platform/GLPlatform.h"

class GLSurface;

// A hidden surface with a context of its own, current for the fixture's lifetime.
class TestGLContext {
  public:
    TestGLContext();
    ~TestGLContext();
    void MakeCurrent() const;

  private:
    std::unique_ptr<GLSurface> surface_;
    TRenderingContext rc_ = nullptr;
};

// Collects reported errors instead of showing the error box.
class ErrorRecorder {
  public:
    ErrorRecorder();
    ~ErrorRecorder();
    QStringList messages;

  private:
    TErrorSink previous_;
};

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

class TForm1;

// Shows the main window and waits until both views are on screen, so that a paint shows.
bool ShowWithBothViews(TForm1& form);
