#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

#include "platform/GLSurface.h"

TestGLContext::TestGLContext() : surface_(std::make_unique<GLSurface>()) {
    rc_ = CreateRenderingContext(surface_.get());
    if (rc_ == nullptr) {
        throw std::runtime_error("no OpenGL context for the test");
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

ErrorRecorder::ErrorRecorder() {
    previous_ = SetErrorSink([this](const QString& message) { messages << message; });
}

ErrorRecorder::~ErrorRecorder() {
    SetErrorSink(previous_);
}

void ProcessEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
