#pragma once

#include "platform/GLPlatform.h"

// A hidden surface with a context of its own, current for the object's lifetime; throws
// std::runtime_error when this platform makes no context. Shared by tests and benchmarks.
class TestGLContext {
  public:
    TestGLContext();
    ~TestGLContext();
    TestGLContext(const TestGLContext&) = delete;
    TestGLContext& operator=(const TestGLContext&) = delete;
    void MakeCurrent() const;

  private:
    THiddenSurface surface_;
    TRenderingContext rc_ = nullptr;
};
