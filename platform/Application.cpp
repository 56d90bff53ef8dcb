#include "platform/Application.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/Errors.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("twincam");
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
        return false;
    }
}

void TApplication::KeepLargeBlocksInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void TApplication::PrepareEnvironment() {
    // Every mouse move steers the cameras; none may be merged away.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
}

void TApplication::PreferX11OnWayland() {
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

bool TApplication::HasDisplay() {
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        return x11 || wayland;
    }
    // Qt takes the first platform of the list that starts ("name:options;name...").
    for (const QString& entry : chosen.split(';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(':', 0, 0);
        if (name == "offscreen" || name == "minimal") {
            return false;  // starts, but nobody would see the window or its boxes
        }
        if (name == "xcb") {
            if (x11) {
                return true;
            }
        } else if (name.startsWith("wayland")) {
            if (wayland) {
                return true;
            }
        } else {
            return true;  // eglfs, linuxfb, vnc ...: screens of their own
        }
    }
    return false;
}

namespace {

int terminationPipe[2] = {-1, -1};

void SayTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void TApplication::OnTerminationSignal(std::function<void()> end) {
    if (terminationPipe[0] < 0 && ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [end = std::move(end)] {
        char bytes[16];
        while (::read(terminationPipe[0], bytes, sizeof(bytes)) > 0) {
        }
        end();
    });
    struct sigaction action {};
    action.sa_handler = SayTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A second signal of the same kind ends the program at once: a way out if the first hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // What the program was started to ignore (nohup, a shell's background job) it ignores.
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}
