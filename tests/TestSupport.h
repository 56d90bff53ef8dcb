#pragma once

#include <QString>
#include <QStringList>

#include <memory>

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
