/*
 * Gives the tests their access to windows, input, error output and screen pixels. ErrorRecorder
 * and StderrCapture redirect a process-wide channel when built and put the former one back at the
 * end, so overlapping ones must end in reverse order. FrontBuffer copies a view's picture once,
 * and its counting and comparing work on that copy.
 */
#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>

#include <stdexcept>

#include "app/Unit1.h"
#include "platform/TestHooks.h"

QWindow* ViewWindow(TDeviceContext dc) {
    return NativeWindowOf(dc);
}

ErrorRecorder::ErrorRecorder() {
    // The sink holds a pointer to this object, so the recorder must stay in place until its
    // destructor restores previous_.
    previous_ = SetErrorSink([this](const QString& message) { messages << message; });
}

ErrorRecorder::~ErrorRecorder() {
    SetErrorSink(previous_);
}

StderrCapture::StderrCapture() : file_(std::tmpfile()) {
    if (file_ == nullptr) {
        throw std::runtime_error("no temporary file for standard error");
    }
    // Text buffered earlier must go to the real standard error before descriptor 2 is pointed at
    // the file.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file_), STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    Finish();
}

std::string StderrCapture::Finish() {
    // saved_ doubles as the "still capturing" mark: after one Finish it is -1, so a second call,
    // or the destructor's, returns an empty string.
    if (saved_ < 0) {
        return {};
    }
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    std::string text;
    // Writing left the shared file offset at the end, so reading has to start over.
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
        text.push_back(char(c));
    }
    std::fclose(file_);
    file_ = nullptr;
    return text;
}

void SendKey(QObject* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers);
    // sendEvent delivers before it returns, which is why the event can live on the stack.
    QCoreApplication::sendEvent(target, &event);
}

void Key(QObject* target, int key, Qt::KeyboardModifiers modifiers) {
    SendKey(target, QEvent::KeyPress, key, modifiers);
    SendKey(target, QEvent::KeyRelease, key, modifiers);
}

void ProcessEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

FrontBuffer::FrontBuffer(TDeviceContext dc, TRenderingContext rc) {
    // What the window system shows, not what a buffer may still hold.
    ::MakeCurrent(dc, rc);
    // Waits until the drawing already issued is complete, so the grab does not come too early.
    glFinish();
    QWindow* window = ViewWindow(dc);
    const QImage shot = window->screen()
                            ->grabWindow(window->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB888);
    width_ = shot.width();
    height_ = shot.height();
    pixels_.resize(std::size_t(width_) * std::size_t(height_) * 3);
    for (int y = 0; y < height_; ++y) {
        const uchar* row = shot.constScanLine(height_ - 1 - y);
        std::copy(row, row + 3 * width_, pixels_.begin() + std::ptrdiff_t(3) * width_ * y);
    }
}

TRgb FrontBuffer::At(int x, int y) const {
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

int FrontBuffer::Count(const std::function<bool(TRgb)>& test) const {
    int count = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            count += test(At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

int DifferentPixels(const FrontBuffer& a, const FrontBuffer& b) {
    int different = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            different += a.At(x, y) == b.At(x, y) ? 0 : 1;
        }
    }
    return different;
}

bool ShowWithBothViews(TForm1& form) {
    form.show();
    // Qt exposes the views as it maps them; the server's own exposes follow, and under load they
    // came after a test had begun counting renders. A round trip brings them in here.
    QGuiApplication::sync();
    return QTest::qWaitForWindowExposed(&form) &&
           QTest::qWaitFor([&form] { return IsExposed(form.DCLeft) && IsExposed(form.DCRight); });
}
