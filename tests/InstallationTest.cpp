// The program as users get it: installed into a prefix, or unpacked from its Debian package,
// then started from a folder that holds nothing of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include "tests/TestSupport.h"

namespace {

struct TRun {
    int exitCode = -1;
    QString output;  // standard output and standard error together
};

TRun RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(110000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

QString Install(const QString& prefix) {
    const TRun run = RunTool("cmake", {"--install", TWINCAM_BINARY_DIR, "--prefix", prefix});
    return run.exitCode == 0 ? QString() : run.output;
}

// Share of the left view's pixels that are exactly the clear colour: near 1 without a sky box,
// near 0 with one.
double ClearShare(const QImage& view) {
    int clear = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            clear += view.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
        }
    }
    return double(clear) / (view.width() * view.height());
}

// The program started from an empty folder; its left view as the screen shows it once it has
// drawn there, and what it wrote to standard error.
struct TStarted {
    QImage leftView;
    QString error;
};

TStarted Start(const QString& program, const QStringList& arguments = {}) {
    QTemporaryDir empty;
    QProcess process;
    process.setWorkingDirectory(empty.path());
    process.start(program, arguments);
    TStarted started;
    if (!process.waitForStarted()) {
        started.error = "did not start";
        return started;
    }
    // Without a window manager the window sits at the top left; the left view is its first
    // 330 x 465 pixels. An empty screen is black, the window's background white.
    QScreen* screen = QGuiApplication::primaryScreen();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && process.state() == QProcess::Running) {
        started.leftView = screen->grabWindow(0, 0, 0, 330, 465).toImage();
        const QRgb middle = started.leftView.pixel(165, 100);
        if (middle != qRgb(0, 0, 0) && middle != qRgb(255, 255, 255)) {
            ProcessEventsFor(1500);  // a few frames more: the first may still be in flight
            started.leftView = screen->grabWindow(0, 0, 0, 330, 465).toImage();
            break;
        }
        ProcessEventsFor(100);
    }
    process.kill();
    process.waitForFinished();
    started.error += QString::fromLocal8Bit(process.readAllStandardError());
    return started;
}

// The program's own lines on standard error; Qt may add notes of its own.
QStringList OwnLines(const QString& error) {
    return error.split('\n').filter(QRegularExpression("^twincam: "));
}

void ExpectSkyFromAnEmptyFolder(const QString& program) {
    const TStarted started = Start(program);
    ASSERT_FALSE(started.leftView.isNull());
    EXPECT_LT(ClearShare(started.leftView), 0.05);
    EXPECT_EQ(OwnLines(started.error), QStringList());
}

}  // namespace

TEST(Installation, PutsEveryFileInPlaceAndTheValidatorsAcceptThem) {
    QTemporaryDir root;
    const QString prefix = root.path() + "/usr";
    ASSERT_EQ(Install(prefix), "");
    EXPECT_TRUE(QFileInfo(prefix + "/bin/twincam").isExecutable());
    for (const char* code : {"BK", "FR", "DN", "UP", "LF", "RT"}) {
        EXPECT_TRUE(QFile::exists(QString("%1/share/twincam/S-%2.jpg").arg(prefix, code))) << code;
    }
    const QString desktop = prefix + "/share/applications/twincam.desktop";
    const QString metainfo = prefix + "/share/metainfo/io.github.twincam.metainfo.xml";
    const TRun desktopCheck = RunTool("desktop-file-validate", {desktop});
    EXPECT_EQ(desktopCheck.exitCode, 0);
    EXPECT_EQ(desktopCheck.output, "");
    const TRun metainfoCheck = RunTool("appstreamcli", {"validate", "--no-net", metainfo});
    EXPECT_EQ(metainfoCheck.exitCode, 0) << metainfoCheck.output.toStdString();
    const QString icons = prefix + "/share/icons/hicolor";
    EXPECT_TRUE(QFile::exists(icons + "/scalable/apps/twincam.svg"));
    for (const int size : {48, 128, 256}) {
        const QImage icon(QString("%1/%2x%2/apps/twincam.png").arg(icons).arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "a transparent corner at " << size;
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    }
}

TEST(Installation, TheInstalledProgramShowsItsSkyWhereverItIsStarted) {
    QTemporaryDir root;
    const QString prefix = root.path() + "/usr";
    ASSERT_EQ(Install(prefix), "");
    ExpectSkyFromAnEmptyFolder(prefix + "/bin/twincam");
}

// A sky box asked for where there is none: the clear colour, and one line on standard error.
TEST(Installation, AChosenFolderWithoutASkyBoxIsSaidOnce) {
    QTemporaryDir root, nothing;
    const QString prefix = root.path() + "/usr";
    ASSERT_EQ(Install(prefix), "");
    const TStarted started = Start(prefix + "/bin/twincam", {"--skybox", nothing.path()});
    ASSERT_FALSE(started.leftView.isNull());
    EXPECT_GT(ClearShare(started.leftView), 0.5);
    EXPECT_EQ(OwnLines(started.error),
              QStringList{QString("twincam: keine brauchbare Sky Box in %1 (fehlt: S-BK.jpg, "
                                  "S-FR.jpg, S-DN.jpg, S-UP.jpg, S-LF.jpg, S-RT.jpg)")
                              .arg(nothing.path())});
}

TEST(Package, UnpackedIntoAnyRootItStartsAndShowsItsSky) {
    QTemporaryDir work;
    const TRun pack = RunTool("cpack", {"-G", "DEB", "-B", work.path() + "/out", "--config",
                                        QString(TWINCAM_BINARY_DIR) + "/CPackConfig.cmake"});
    ASSERT_EQ(pack.exitCode, 0) << pack.output.toStdString();
    const QStringList packages = QDir(work.path() + "/out").entryList({"twincam_*.deb"});
    ASSERT_EQ(packages.size(), 1) << pack.output.toStdString();
    const QString deb = work.path() + "/out/" + packages.first();
    // dpkg-shlibdeps worked the libraries out.
    const TRun depends = RunTool("dpkg-deb", {"--field", deb, "Depends"});
    for (const char* library : {"libqt6gui6", "libqt6widgets6", "libjpeg62-turbo", "libglu1"}) {
        EXPECT_TRUE(depends.output.contains(library))
            << library << ": " << depends.output.toStdString();
    }
    const QString root = work.path() + "/root";
    ASSERT_EQ(RunTool("dpkg-deb", {"-x", deb, root}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(root + "/usr/share/applications/twincam.desktop"));
    ExpectSkyFromAnEmptyFolder(root + "/usr/bin/twincam");
}

// What answers on the command line opens nothing: it works without any display.
TEST(CommandLineProgram, HelpVersionAndMistakesNeedNoDisplay) {
    const QString program = QString(TWINCAM_BINARY_DIR) + "/twincam";
    const struct {
        QStringList arguments;
        int exitCode;
        bool onStandardOutput;
        const char* begins;
    } cases[] = {
        {{"--help"}, 0, true, "Usage: twincam [options]"},
        {{"--version"}, 0, true, "twincam "},
        {{"--nonsense"}, 2, false, "twincam: Unknown option 'nonsense'."},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process.setProcessEnvironment(environment);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(process.exitCode(), c.exitCode) << what;
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE((c.onStandardOutput ? out : err).startsWith(c.begins)) << what;
        EXPECT_EQ(c.onStandardOutput ? err : out, "") << what;
    }
}
