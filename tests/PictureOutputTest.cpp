// `twincam [FILE] --output PIC.png [--size WxH]`: a picture of both views without a window, also
// where there is no display at all.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>

#include "app/Unit1.h"
#include "model/ModelLoader.h"
#include "platform/GLPlatform.h"
#include "tests/ModelFiles.h"
#include "tests/TestSupport.h"

namespace {

struct TRun {
    int exitCode = -1;
    QString errors;
};

class PictureOutput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    TRun Run(const QStringList& arguments, bool display) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!display) {
            environment.remove("DISPLAY");
            environment.remove("WAYLAND_DISPLAY");
        }
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(QString(TWINCAM_BINARY_DIR) + "/twincam", arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "twincam did not end";
        }
        EXPECT_EQ(process.readAllStandardOutput(), "");
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir folder;
};

int DifferentPixels(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            different += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
        }
    }
    return different;
}

// The same scene with and without a display; a model changes a good part of it; the size asked
// for is the picture's size.
TEST_F(PictureOutput, WritesBothViewsWithAndWithoutADisplay) {
    const QString skyBox = TWINCAM_ASSETS_DIR;
    const QString scene = folder.filePath("scene.png");
    const TRun bare = Run({"--skybox", skyBox, "--output", scene}, false);
    ASSERT_EQ(bare.exitCode, 0) << bare.errors.toStdString();
    EXPECT_EQ(bare.errors, "");
    const QImage scenePicture(scene);
    EXPECT_EQ(scenePicture.size(), QSize(661, 465)) << "the views at the designed size";

    const QString onDisplay = folder.filePath("display.png");
    ASSERT_EQ(Run({"--skybox", skyBox, "--output", onDisplay}, true).exitCode, 0);
    EXPECT_EQ(DifferentPixels(scenePicture, QImage(onDisplay)), 0);

    const QString model = Write("box.stl", ModelFiles::StlBinaryBox(1));
    const QString withModel = folder.filePath("model.png");
    const TRun run =
        Run({model, "--skybox", skyBox, "--output", withModel, "--size", "400x300"}, false);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage picture(withModel);
    EXPECT_EQ(picture.size(), QSize(400, 300));
    const QImage sceneSmall =
        QImage(scenePicture).scaled(400, 300);  // only to compare the amount that changed
    EXPECT_GT(DifferentPixels(picture, sceneSmall), 400 * 300 / 4);
}

TEST_F(PictureOutput, AFailureSaysWhyAndExitsOne) {
    const QString missing = folder.filePath("missing.obj");
    const TRun noModel = Run({missing, "--output", folder.filePath("a.png")}, false);
    EXPECT_EQ(noModel.exitCode, 1);
    EXPECT_EQ(noModel.errors, "twincam: " + missing + ": Datei nicht gefunden\n");
    EXPECT_FALSE(QFile::exists(folder.filePath("a.png")));

    // A model with nothing to show is no picture of the empty scene.
    const QString nothing = Write("nan.obj", "v nan 0 0\nv 0 nan 0\nv 0 0 nan\nf 1 2 3\n");
    const TRun nothingShown = Run({nothing, "--output", folder.filePath("a.png")}, false);
    EXPECT_EQ(nothingShown.exitCode, 1);
    EXPECT_EQ(nothingShown.errors, "twincam: " + nothing + ": keine Dreiecke darin\n");
    EXPECT_FALSE(QFile::exists(folder.filePath("a.png")));

    // Said in the line's own words, not the system's, which speak the user's language.
    const QString noFolder = folder.filePath("no/such");
    const QString inNoFolder = noFolder + "/b.png";
    const TRun unwritable = Run({"--output", inNoFolder}, false);
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.errors,
              "twincam: cannot write " + inNoFolder + ": no folder " + noFolder + "\n");
    ASSERT_TRUE(QDir(folder.path()).mkdir("x.png"));
    const TRun folderNamed = Run({"--output", folder.filePath("x.png")}, false);
    EXPECT_EQ(folderNamed.exitCode, 1);
    EXPECT_EQ(folderNamed.errors,
              "twincam: cannot write " + folder.filePath("x.png") + ": it is a folder\n");

    for (const char* size : {"0x10", "10", "axb", "20000x10", "-5x5"}) {
        const TRun badSize = Run({"--output", folder.filePath("c.png"), "--size", size}, false);
        EXPECT_EQ(badSize.exitCode, 2) << size;
        EXPECT_TRUE(badSize.errors.contains("--size")) << size;
    }
}

// The picture is of the type its suffix names, and exactly of the size asked for: of an odd
// width the views split it as the window does, both half of one column more and the right one
// cut at the edge.
// What the user reads is ours, in the language asked for; the import library's English words
// follow only with --verbose.
TEST_F(PictureOutput, AFailedOpenSaysTheLibrarysWordsOnlyWhenVerbose) {
    const QString damaged = Write("damaged.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1\n");
    const QString picture = folder.filePath("a.png");
    const struct {
        QStringList options;
        QString said;
    } cases[] = {
        {{}, "beschädigt oder unvollständig"},
        {{"--language", "en"}, "damaged or incomplete"},
    };
    for (const auto& c : cases) {
        const TRun run = Run(QStringList{damaged, "--output", picture} + c.options, false);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors, "twincam: " + damaged + ": " + c.said + "\n");
        const TRun verbose =
            Run(QStringList{damaged, "--output", picture, "--verbose"} + c.options, false);
        EXPECT_EQ(verbose.exitCode, 1);
        EXPECT_TRUE(verbose.errors.startsWith("twincam: " + damaged + ": " + c.said + " [") &&
                    verbose.errors.endsWith("]\n") && verbose.errors.count('\n') == 1)
            << verbose.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(picture));
}

TEST_F(PictureOutput, WritesTheTypeItsSuffixNamesAtExactlyTheSizeAskedFor) {
    const struct {
        const char* name;
        const char* size;
        QByteArray starts;
    } cases[] = {
        {"a.jpg", "1x1", "\xFF\xD8\xFF"}, {"b.BMP", "3x3", "BM"},      {"c.png", "2x5", "\x89PNG"},
        {"even.bmp", "102x60", "BM"},     {"odd.bmp", "101x60", "BM"},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(c.name);
        const TRun run = Run({"--output", path, "--size", c.size}, false);
        ASSERT_EQ(run.exitCode, 0) << c.name << run.errors.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(8).startsWith(c.starts)) << c.name;
        const QStringList size = QString(c.size).split('x');
        EXPECT_EQ(QImage(path).size(), QSize(size[0].toInt(), size[1].toInt())) << c.name;
    }
    // Both views of the odd width are 51 columns wide, as those of the even one.
    const QImage even(folder.filePath("even.bmp"));
    const QImage odd(folder.filePath("odd.bmp"));
    EXPECT_EQ(DifferentPixels(odd, even.copy(0, 0, 101, 60)), 0);
}

// Off screen, a picture draws the two views' models at once, each on a thread of its own: the
// picture is the one drawn view after view. Contexts off screen are a process's for good, so the
// test runs again in a process of its own, which draws.
TEST(PictureOutputViews, DrawnAtOnceGiveThePictureDrawnOneAfterTheOther) {
    const char* const inChild = "TWINCAM_TEST_PICTURE_CHILD";
    if (qEnvironmentVariableIsEmpty(inChild)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(inChild, "1");
        child.setProcessEnvironment(environment);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_filter=PictureOutputViews.DrawnAtOnceGiveThePictureDrawnOneAfterTheOther"});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
        return;
    }
    ASSERT_TRUE(UseOffscreenContexts());
    QTemporaryDir folder;
    const QString model = folder.filePath("sphere.stl");
    {
        QFile file(model);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ModelFiles::StlBinary(ModelFiles::BumpySphere(200000, false)));
    }
    TForm1 form;
    form.Timer1->stop();
    form.UseModelLevels(false);
    form.ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                    {TModelLoader::ImportOption()});
    ASSERT_TRUE(ShowWithBothViews(form));
    const QImage sky = form.CaptureViews();
    QSignalSpy opened(&form, &TForm1::ModelOpened);
    form.OpenModel(model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 60000));
    const QImage atOnce = form.CaptureViews();
    form.DrawViewsAtOnce(false);
    const QImage oneAfterTheOther = form.CaptureViews();
    ASSERT_FALSE(atOnce.isNull());
    EXPECT_EQ(atOnce.size(), oneAfterTheOther.size());
    EXPECT_EQ(DifferentPixels(atOnce, oneAfterTheOther), 0);
    // The model shows in both views.
    const int half = atOnce.width() / 2;
    EXPECT_GT(DifferentPixels(atOnce.copy(0, 0, half, atOnce.height()),
                              sky.copy(0, 0, half, sky.height())),
              half * atOnce.height() / 10);
    EXPECT_GT(DifferentPixels(atOnce.copy(half, 0, half, atOnce.height()),
                              sky.copy(half, 0, half, sky.height())),
              half * atOnce.height() / 10);
}

}  // namespace
