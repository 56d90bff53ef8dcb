// Saves a rectangle of the X display as a PNG once a window has drawn there and had time to
// settle. Usage: grab_screen <file.png> <x> <y> <width> <height> [settle milliseconds]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: grab_screen <file.png> <x> <y> <width> <height> [settle ms]\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int x = atoi(argv[2]), y = atoi(argv[3]), width = atoi(argv[4]), height = atoi(argv[5]);
    const int settle = argc > 6 ? atoi(argv[6]) : 3000;
    QScreen* screen = QGuiApplication::primaryScreen();
    QElapsedTimer waited;
    waited.start();
    // An empty X screen is black; the window's first paint is not.
    while (screen->grabWindow(0, x, y, width, height).toImage().pixel(width / 2, height / 2) ==
           qRgb(0, 0, 0)) {
        if (waited.elapsed() > 30000) {
            std::fprintf(stderr, "grab_screen: nothing appeared on the screen\n");
            return 1;
        }
        QThread::msleep(100);
    }
    QThread::msleep(static_cast<unsigned long>(settle));
    if (!screen->grabWindow(0, x, y, width, height).save(file, "PNG")) {
        std::fprintf(stderr, "grab_screen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
