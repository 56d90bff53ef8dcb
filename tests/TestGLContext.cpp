/*
 * Creates a hidden surface, then a context on it, and makes that context current; the destructor
 * releases the context before it deletes it.
 */
#include "tests/TestGLContext.h"

#include <stdexcept>

TestGLContext::TestGLContext() : surface_(CreateHiddenSurface()) {
    rc_ = CreateRenderingContext(surface_.get());
    if (rc_ == nullptr) {
        throw std::runtime_error("no OpenGL context");
    }
    ActivateRenderingContext(surface_.get(), rc_);
}

TestGLContext::~TestGLContext() {
    ::MakeCurrent(surface_.get(), nullptr);
    DeleteContext(rc_);
}

void TestGLContext::MakeCurrent() const {
    ::MakeCurrent(surface_.get(), rc_);
}
