// The program ended from outside while it reads a model (killed, or told to end by a signal):
// its importing child ends with it, and nothing of the import's answer stays on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include "tests/ModelFiles.h"

namespace {

// The fields of /proc/PID/stat after the program's name, which may hold blanks: the state, then
// the parent's pid. Empty when there is no such process.
QList<QByteArray> StatusOf(qint64 pid) {
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// The importing child of `window`, once it runs the import (not before its exec); 0 while
// there is none.
qint64 ImporterOf(qint64 window) {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        const QList<QByteArray> status = StatusOf(pid);
        if (status.size() < 2 || status[1].toLongLong() != window) {
            continue;
        }
        QFile command(QString("/proc/%1/cmdline").arg(pid));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains("--import-model")) {
            return pid;
        }
    }
    return 0;
}

// A zombie nobody reaps (the child's new parent may not) has ended too.
bool Ended(qint64 pid) {
    const QList<QByteArray> status = StatusOf(pid);
    return status.isEmpty() || status[0] == "Z" || status[0] == "X";
}

class ProgramEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(temporary.isValid());
        QFile file(folder.filePath("sphere.obj"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ModelFiles::Obj(ModelFiles::BumpySphere(400000, false)));
        model = file.fileName();
    }
    void TearDown() override {
        // Children the program left behind are ended here, not left to run.
        for (const qint64 pid : importers) {
            if (!Ended(pid)) {
                ::kill(pid_t(pid), SIGKILL);
            }
        }
        if (window.state() != QProcess::NotRunning) {
            window.kill();
            window.waitForFinished();
        }
    }

    // Starts the program on `file` with a temporary folder of its own; false when it does not
    // start.
    bool Start(const QString& file) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporary.path());
        window.setProcessEnvironment(environment);
        window.start(QString(TWINCAM_BINARY_DIR) + "/twincam",
                     {file, "--skybox", TWINCAM_ASSETS_DIR});
        return window.waitForStarted();
    }

    // Starts the program on the model and stops its importer as soon as it reads: as slow a
    // read as the test needs.
    void StartWithASlowRead() {
        ASSERT_TRUE(Start(model));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                importer = ImporterOf(window.processId());
                return importer != 0 || window.state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_NE(importer, 0) << "the program ended before it read the model";
        importers << importer;
        ASSERT_EQ(::kill(pid_t(importer), SIGSTOP), 0);
    }

    // Without a window manager the window sits at the top left of the test's screen: its left
    // view shows the sky box once it has drawn. An empty screen is black, the window white.
    static bool Shown() {
        const QRgb middle =
            QGuiApplication::primaryScreen()->grabWindow(0, 165, 100, 1, 1).toImage().pixel(0, 0);
        return middle != qRgb(0, 0, 0) && middle != qRgb(255, 255, 255);
    }

    QStringList LeftInTemporaryFolder() const {
        return QDir(temporary.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    QTemporaryDir temporary;
    QString model;
    QProcess window;
    qint64 importer = 0;
    QList<qint64> importers;  // every one started
};

// However the window ends (SIGKILL here, a crash alike), its importer ends within a second; the
// answer never had a name, not even while the import ran.
TEST_F(ProgramEnd, AKilledWindowLeavesNeitherItsImporterNorAFile) {
    StartWithASlowRead();
    EXPECT_EQ(LeftInTemporaryFolder(), QStringList());
    ASSERT_EQ(::kill(pid_t(window.processId()), SIGKILL), 0);
    ASSERT_TRUE(window.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(importer); }, 1000));
    EXPECT_EQ(LeftInTemporaryFolder(), QStringList());
}

// SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the import ends, and
// the program with code 0. A box waiting for its OK is no hindrance.
TEST_F(ProgramEnd, TermIntAndHupEndTheProgramAsClosingTheWindowDoes) {
    const struct {
        int signal;
        bool shown;  // sent once the window shows, else while it is built
    } cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        StartWithASlowRead();
        if (c.shown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }, 60000));
        }
        ASSERT_EQ(::kill(pid_t(window.processId()), c.signal), 0);
        ASSERT_TRUE(window.waitForFinished(20000));
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), 0);
        EXPECT_TRUE(Ended(importer));
        EXPECT_EQ(LeftInTemporaryFolder(), QStringList());
        const QString said = QString::fromLocal8Bit(window.readAllStandardError());
        EXPECT_FALSE(said.contains(QRegularExpression("(^|\n)twincam: "))) << said.toStdString();
    }

    // A missing file: the program says so on standard error and waits in a box.
    ASSERT_TRUE(Start(folder.filePath("missing.obj")));
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += QString::fromLocal8Bit(window.readAllStandardError());
            return said.contains("missing.obj") || window.state() == QProcess::NotRunning;
        },
        30000));
    QTest::qWait(300);  // the box opens after the line
    ASSERT_EQ(window.state(), QProcess::Running) << said.toStdString();
    ASSERT_EQ(::kill(pid_t(window.processId()), SIGTERM), 0);
    ASSERT_TRUE(window.waitForFinished(20000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
}

}  // namespace
