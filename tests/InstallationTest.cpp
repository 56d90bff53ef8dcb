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
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <utility>
#include <vector>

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

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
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
    QStringList mappedFiles;  // the files the running program had mapped: libraries, fonts ...
};

QStringList MappedFiles(qint64 pid) {
    QFile maps(QString("/proc/%1/maps").arg(pid));
    QStringList files;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromLocal8Bit(maps.readAll()).split('\n')) {
            const int slash = line.indexOf(" /");
            if (slash >= 0 && !files.contains(line.mid(slash + 1))) {
                files << line.mid(slash + 1);
            }
        }
    }
    return files;
}

TStarted Start(const QString& program, const QStringList& arguments = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QTemporaryDir empty;
    QProcess process;
    process.setProcessEnvironment(environment);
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
    started.mappedFiles = MappedFiles(process.processId());
    process.kill();
    process.waitForFinished();
    started.error += QString::fromLocal8Bit(process.readAllStandardError());
    return started;
}

// The program's own lines on standard error; Qt may add notes of its own.
QStringList OwnLines(const QString& error) {
    return error.split('\n').filter(QRegularExpression("^twincam: "));
}

// The package of each file that belongs to one (merged /usr or not).
std::vector<std::pair<QString, QString>> OwnersOf(const QStringList& files) {
    QStringList asked;
    for (const QString& file : files) {
        asked << file;
        if (file.startsWith("/usr/")) {
            asked << file.mid(4);  // registered under /lib, /bin ... before the merge
        }
    }
    QProcess query;
    query.start("dpkg-query", QStringList{"-S"} + asked);
    query.waitForFinished(60000);
    std::vector<std::pair<QString, QString>> owners;
    for (const QString& line : QString::fromLocal8Bit(query.readAllStandardOutput()).split('\n')) {
        const int colon = line.indexOf(": /");
        if (colon < 0 || line.startsWith("diversion")) {
            continue;
        }
        for (const QString& package : line.left(colon).split(", ")) {
            owners.emplace_back(line.mid(colon + 2), package.section(':', 0, 0));
        }
    }
    return owners;
}

// The packages a system has after apt installed a package of this Depends field without
// recommended packages: the essential ones, each dependency's first alternative (a virtual
// one's first provider), and theirs in turn.
QSet<QString> InstalledWithoutRecommends(const QString& dependsField) {
    QStringList roots;
    for (const QString& dependency : dependsField.split(',', Qt::SkipEmptyParts)) {
        roots << dependency.section('|', 0, 0).section('(', 0, 0).section(':', 0, 0).trimmed();
    }
    // Every Debian system has its essential packages.
    QProcess essential;
    essential.start("dpkg-query", {"-W", "-f", "${Package} ${Essential}\\n"});
    essential.waitForFinished(60000);
    for (const QString& line :
         QString::fromLocal8Bit(essential.readAllStandardOutput()).split('\n')) {
        if (line.endsWith(" yes")) {
            roots << line.section(' ', 0, 0);
        }
    }
    QProcess apt;
    apt.start("apt-cache",
              QStringList{"depends", "--recurse", "--no-recommends", "--no-suggests",
                          "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"} +
                  roots);
    apt.waitForFinished(60000);
    // Each package with its groups of alternatives.
    std::map<QString, std::vector<QStringList>> groups;
    QString package;
    bool alternativeFollows = false;
    bool virtualTarget = false;
    for (const QString& line : QString::fromLocal8Bit(apt.readAllStandardOutput()).split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        if (!line.startsWith(' ')) {
            package = line.trimmed();
            groups[package];
            continue;
        }
        const QString entry = line.trimmed();
        if (line.startsWith("    ")) {  // a provider of the virtual package above
            if (virtualTarget && !groups[package].empty()) {
                groups[package].back() << entry;
            }
            continue;
        }
        const bool alternative = entry.startsWith('|');
        const QString kind = entry.mid(alternative ? 1 : 0).section(':', 0, 0);
        if (kind != "Depends" && kind != "PreDepends") {
            virtualTarget = false;
            continue;
        }
        const QString target = entry.section(": ", 1).trimmed();
        virtualTarget = target.startsWith('<');
        if (!alternativeFollows) {
            groups[package].emplace_back();
        }
        if (!virtualTarget) {
            groups[package].back() << target;
        }
        alternativeFollows = alternative;
    }
    QSet<QString> installed;
    QStringList waiting = roots;
    while (!waiting.isEmpty()) {
        const QString next = waiting.takeFirst();
        if (installed.contains(next)) {
            continue;
        }
        installed.insert(next);
        for (const QStringList& group : groups[next]) {
            if (!group.isEmpty()) {
                waiting << group.first();
            }
        }
    }
    return installed;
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
    const TStarted started = Start(root + "/usr/bin/twincam");
    ASSERT_FALSE(started.leftView.isNull());
    EXPECT_LT(ClearShare(started.leftView), 0.05);
    EXPECT_EQ(OwnLines(started.error), QStringList());
    // An installation without recommended packages gets the Depends and what they depend on.
    const QSet<QString> installed = InstalledWithoutRecommends(depends.output.trimmed());
    ASSERT_TRUE(installed.contains("libqt6gui6")) << depends.output.toStdString();
    for (const auto& [file, package] : OwnersOf(started.mappedFiles)) {
        // Only the sanitizer builds load these.
        if (package.startsWith("libasan") || package.startsWith("libubsan")) {
            continue;
        }
        EXPECT_TRUE(installed.contains(package))
            << file.toStdString() << " of " << package.toStdString()
            << " is loaded but comes with no package of " << depends.output.toStdString();
    }
}

// A newcomer's first step with a model of their own, as the README's top shows it: `make run
// FILE=...` starts the program it built with that file.
TEST(MakeRun, OpensTheFileGiven) {
    const QString source = QString(TWINCAM_ASSETS_DIR) + "/..";
    const QString model = "/some folder/my model.ply";
    const TRun run = RunTool("make", {"-n", "-C", source, "run",
                                      "BUILD_DIR=" + QString(TWINCAM_BINARY_DIR), "FILE=" + model});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QString(TWINCAM_BINARY_DIR) + "/twincam \"" + model + "\"\n"))
        << run.output.toStdString();
    QFile readme(source + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(readme.read(1000)).contains("make run FILE="));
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
        {{"--nonsense"}, 2, false, "twincam: Unknown option 'nonsense'. See 'twincam --help'.\n"},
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

// A display number nobody serves here.
QString UnservedDisplay() {
    for (int number = 79;; ++number) {
        if (!QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number))) {
            return QString(":%1").arg(number);
        }
    }
}

// Without a display, or with one that does not answer, the program says so and ends, instead of
// Qt's abort or a box nobody sees.
TEST(CommandLineProgram, WithoutADisplayOneLineAndCodeOne) {
    const QString program = QString(TWINCAM_BINARY_DIR) + "/twincam";
    const QString none =
        "twincam: needs a display (X11 or Wayland) to show its window; --output PIC.png writes a "
        "picture without one\n";
    const QString unserved = UnservedDisplay();
    const QString unreachable = "twincam: cannot reach display " + unserved +
                                "; --output PIC.png writes a picture without one\n";
    const struct {
        QString display;       // empty: unset; "test": the test's own
        const char* wayland;   // null: unset
        const char* platform;  // null: unset
        QString said;
    } cases[] = {
        {"", nullptr, nullptr, none},
        {"", nullptr, "xcb", none},
        {"test", nullptr, "offscreen", none},
        {"test", nullptr, "minimal", none},
        {unserved, nullptr, nullptr, unreachable},
        {unserved, nullptr, "xcb", unreachable},
        {unserved, "no-such-wayland", "wayland;xcb",
         "twincam: cannot reach display no-such-wayland or " + unserved +
             "; --output PIC.png writes a picture without one\n"},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (c.display.isEmpty()) {
            environment.remove("DISPLAY");
        } else if (c.display != "test") {
            environment.insert("DISPLAY", c.display);
        }
        environment.remove("WAYLAND_DISPLAY");
        if (c.wayland != nullptr) {
            environment.insert("WAYLAND_DISPLAY", c.wayland);
        }
        environment.remove("QT_QPA_PLATFORM");
        if (c.platform != nullptr) {
            environment.insert("QT_QPA_PLATFORM", c.platform);
        }
        process.setProcessEnvironment(environment);
        process.start(program, {});
        const std::string what = c.display.toStdString() + " " + (c.platform ? c.platform : "-");
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_TRUE(ended) << what;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(process.exitCode(), 1) << what;
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), c.said) << what;
        EXPECT_EQ(process.readAllStandardOutput(), "") << what;
    }
}

// A step of start-up that fails is said on standard error too: the box may be unreadable.
TEST(StartUp, AFailedStepIsAlsoOneLineOnStandardError) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_XCB_GL_INTEGRATION", "none");  // no OpenGL contexts at all
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString(TWINCAM_BINARY_DIR) + "/twincam");
    QString error;
    // The error box waits for its OK; the line comes before it.
    const bool said = QTest::qWaitFor(
        [&] {
            error += QString::fromLocal8Bit(process.readAllStandardError());
            return error.contains("twincam: InitOpenGL failed 0\n") ||
                   process.state() == QProcess::NotRunning;
        },
        60000);
    EXPECT_TRUE(said);
    process.kill();
    process.waitForFinished();
    EXPECT_EQ(OwnLines(error), (QStringList{"twincam: InitOpenGL failed 0"}))
        << error.toStdString();
}

// Without any font the views are drawn without their labels; no box waits for an OK nobody
// could read.
TEST(StartUp, WithoutAnyFontTheProgramStartsAndSaysOnceThatTheLabelsAreLeftOut) {
    QTemporaryDir fonts;
    WriteText(fonts.path() + "/fonts.conf",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
              "<fontconfig><cachedir>" +
                  fonts.path() + "/cache</cachedir></fontconfig>\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FONTCONFIG_FILE", fonts.path() + "/fonts.conf");
    const TStarted started =
        Start(QString(TWINCAM_BINARY_DIR) + "/twincam", {"--language", "en"}, environment);
    ASSERT_FALSE(started.leftView.isNull()) << started.error.toStdString();
    EXPECT_LT(ClearShare(started.leftView), 0.05) << "the sky box is drawn";
    EXPECT_EQ(OwnLines(started.error),
              QStringList{"twincam: no font installed: the axes go without labels"})
        << started.error.toStdString();
}
