#pragma once

#include <QApplication>
#include <QString>

#include <functional>

// The application object: it catches what escapes an event handler and reports it.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Settings that must be made before the application object exists.
    static void PrepareEnvironment();
    // The software renderer allocates and frees large blocks on every draw of a large model; by
    // default each comes fresh from the kernel and is faulted in page by page (twice the frame's
    // time for a million triangles). Kept in the heap instead, they are reused.
    static void KeepLargeBlocksInTheHeap();
    // Gives the kernel back the free memory the heaps keep, every thread's included: after a
    // large piece of work, such as a large model's levels, which no frame will reuse.
    static void ReturnFreeMemory();
    // Under Wayland, windows do not learn their positions, which the dialogs' placement and
    // snapping need: unless the user chose a platform, X11 (XWayland) is asked for when there
    // is an X11 display.
    static void PreferX11OnWayland();
    // False when the platform Qt would start shows the window nowhere: no X11 or Wayland
    // display to connect to, or a platform that draws off the screen (offscreen, minimal).
    static bool HasDisplay();
    // The displays Qt would fail to connect to (":79" named but no server there), joined by
    // " or "; empty when the platform it would start answers, or shows nothing anyway (see
    // HasDisplay).
    static QString UnreachableDisplay();
    // SIGTERM, SIGINT and SIGHUP call `end` from the event loop instead of ending the program
    // where it stands; the same signal a second time ends it at once.
    static void OnTerminationSignal(std::function<void()> end);
};
