#include "platform/Application.h"

#include <malloc.h>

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
