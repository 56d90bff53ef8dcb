/*
 * Wraps the Qt application with what surrounds its event loop: error reports, heap settings, the
 * choice and check of a display, and an orderly end on signals. The platform choice works through
 * an environment variable that Qt reads while the application object is constructed, so it must
 * come before that. The signal handling needs the finished object, since its notifier belongs to
 * it.
 */
#include "platform/Application.h"

#include <QSocketNotifier>
#include <QStringList>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/Errors.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("twincam");
}

// Qt does not support exceptions passing through its event loop, so a standard one thrown by an
// event's handler is reported here. The event then counts as not handled and the program goes on.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
        return false;
    }
}

void TApplication::KeepLargeBlocksInTheHeap() {
    // Blocks below 32 MiB come from the heap instead of a mapping of their own, which saves
    // mapping and clearing pages each time. Up to 256 MiB free at the heap's top stays with the
    // process, until ReturnFreeMemory gives it back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void TApplication::ReturnFreeMemory() {
    malloc_trim(0);
}

void TApplication::PrepareEnvironment() {
    // Every mouse move steers the cameras; none may be merged away.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
}

void TApplication::PreferX11OnWayland() {
    // Takes X11 just where both displays are offered and nobody has chosen a platform. A variable
    // that is set but empty counts as a choice here.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

// Looks at the environment alone and connects to nothing; UnreachableDisplay does the trying. With
// "wayland;xcb" and just DISPLAY set, the first entry is passed over and the second gives true.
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

bool X11Answers(const QByteArray& display) {
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object released in either case.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// A Wayland compositor listens on a socket named by WAYLAND_DISPLAY, a path or a name in
// XDG_RUNTIME_DIR.
bool WaylandAnswers(const QString& display) {
    QString path = display;
    if (!path.startsWith('/')) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return false;
        }
        path = runtime + "/" + display;
    }
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name as long as the field is refused too, because the terminating zero needs a byte; it
    // comes from the zeroed address.
    if (std::size_t(name.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

}  // namespace

// An empty result means that a display answered, that a platform needing neither comes first, or
// that there was nothing to try. Otherwise it names the displays that failed, as in ":0 or
// wayland-0".
QString TApplication::UnreachableDisplay() {
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    // Qt goes on to the next platform of its list when one cannot connect.
    QStringList unreachable;
    const auto tryX11 = [&] {
        // A display that is not set fails without being listed, as there is no name to report.
        if (x11.isEmpty()) {
            return false;
        }
        if (X11Answers(x11.toLocal8Bit())) {
            return true;
        }
        unreachable << x11;
        return false;
    };
    const auto tryWayland = [&] {
        if (wayland.isEmpty()) {
            return false;
        }
        if (WaylandAnswers(wayland)) {
            return true;
        }
        unreachable << wayland;
        return false;
    };
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        return tryX11() || tryWayland() ? QString() : unreachable.join(" or ");
    }
    for (const QString& entry : chosen.split(';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(':', 0, 0);
        if (name == "xcb") {
            if (tryX11()) {
                return {};
            }
        } else if (name.startsWith("wayland")) {
            if (tryWayland()) {
                return {};
            }
        } else {
            return {};  // off screen, or screens of its own
        }
    }
    return unreachable.join(" or ");
}

namespace {

// The read end and the write end, -1 until made. They are global because a signal handler is given
// no context of its own.
int terminationPipe[2] = {-1, -1};

void SayTerminationSignal(int) {
    // The handler may interrupt code that is about to look at errno, so it is put back. write is
    // among the few calls allowed here. If the pipe is full the byte is lost, but those waiting in
    // it wake the notifier anyway.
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
    // The notifier carries the signal into the event loop, so end runs as ordinary code and may
    // use Qt, which a handler may not.
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [end = std::move(end)] {
        char bytes[16];
        // The pipe is emptied, or the notifier would fire again. Being non-blocking, it ends the
        // loop with an error once empty instead of waiting.
        while (::read(terminationPipe[0], bytes, sizeof(bytes)) > 0) {
        }
        end();
    });
    // The handlers are installed last, when the pipe they write to exists.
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
