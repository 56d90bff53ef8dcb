#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "scene/ImageDecoder.h"
#include "scene/MySkyBox.h"
#include "scene/VindralBmp.h"
#include "tests/ImageFiles.h"
#include "tests/TestSupport.h"

namespace {

const char* const kCodes[6] = {"BK", "FR", "DN", "UP", "LF", "RT"};
// Told apart by hue, so that shading of the box would not confuse them; none is the clear green.
const TRgb kFaceColors[6] = {{255, 0, 0},   {0, 0, 255},   {255, 255, 0},
                             {0, 255, 255}, {255, 0, 255}, {255, 128, 0}};
const TRgb kClearGreen{0, 255, 0};

// The face whose colour (or the clear colour, -1) is nearest in hue to the pixel.
int FaceOf(TRgb pixel) {
    const auto hue = [](TRgb c) {
        const double top = std::max({c.r, c.g, c.b, 1});
        return std::array<double, 3>{c.r / top, c.g / top, c.b / top};
    };
    const auto distance = [&](TRgb a, TRgb b) {
        const auto x = hue(a), y = hue(b);
        return std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]);
    };
    int best = -1;
    double bestDistance = distance(pixel, kClearGreen);
    for (int i = 0; i < 6; ++i) {
        if (distance(pixel, kFaceColors[i]) < bestDistance) {
            best = i;
            bestDistance = distance(pixel, kFaceColors[i]);
        }
    }
    return best;
}

class FormSkyBox : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir::setCurrent(dir.path());
        for (int i = 0; i < 6; ++i) {
            const TRgb c = kFaceColors[i];
            WriteFile(
                dir.path(), QString("S-%1.jpg").arg(kCodes[i]),
                SolidImage(".jpg", 16, std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)));
        }
    }
    void TearDown() override { QDir::setCurrent(previous); }

    void ShowForm() {
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        ASSERT_TRUE(ShowWithBothViews(*form));
        form->FormPaint();
    }

    QString previous = QDir::currentPath();
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(FormSkyBox, EachViewLoadsTheSkyBoxOfTheWorkingDirectory) {
    ShowForm();
    for (TSkyBox* sky : {form->SkyBoxLeft, form->SkyBoxRight}) {
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->BaseName, "S");
        EXPECT_TRUE(sky->Enabled);
        EXPECT_TRUE(sky->Ready);
    }
    // Each context holds its own textures and list.
    MakeCurrent(form->DCLeft, form->RCLeft);
    EXPECT_TRUE(glIsList(form->SkyBoxLeft->List));
    EXPECT_TRUE(glIsTexture(form->SkyBoxLeft->Faces[0]->TextureName));
    MakeCurrent(form->DCRight, form->RCRight);
    EXPECT_TRUE(glIsList(form->SkyBoxRight->List));
    EXPECT_TRUE(glIsTexture(form->SkyBoxRight->Faces[0]->TextureName));
    form->FormDestroy();
    EXPECT_EQ(form->SkyBoxLeft, nullptr);
    EXPECT_EQ(form->SkyBoxRight, nullptr);
}

// One view's frame as RenderView draws it, read from the back buffer before the swap.
class Frame {
  public:
    Frame(TDeviceContext dc, TRenderingContext rc, TForm1& form, TSkyBox* sky, TCamera** camera,
          TMyFont* font) {
        MakeCurrent(dc, rc);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width_ = viewport[2];
        height_ = viewport[3];
        glClearColor(0, 130, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        (*camera)->ApplyView();
        form.DrawScene(sky, camera, font);
        glFinish();
        pixels_.resize(std::size_t(width_) * std::size_t(height_) * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRgb At(int x, int y) const {
        const unsigned char* p = &pixels_[(std::size_t(y) * std::size_t(width_) + x) * 4];
        return {p[0], p[1], p[2]};
    }

  private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};

// The start placement looks from (0, 30, -60) at the origin: 26.6 degrees below the horizon
// towards +z, with a vertical view of 45 degrees. The upper corners look along about
// (+-0.30, -0.08, 1.08): the face at z max (FR). The lower corners look along about
// (+-0.30, -0.82, 0.71): the floor (DN). The scene covers none of them.
TEST_F(FormSkyBox, AtTheStartEachViewShowsTheFacesBehindTheScene) {
    ShowForm();
    const Frame frames[] = {
        {form->DCLeft, form->RCLeft, *form, form->SkyBoxLeft, form->CameraRefLeft, form->FontLeft},
        {form->DCRight, form->RCRight, *form, form->SkyBoxRight, form->CameraRefRight,
         form->FontRight}};
    for (const Frame& pixels : frames) {
        const char* view = &pixels == &frames[0] ? "left" : "right";
        ASSERT_GT(pixels.Width(), 100);
        const int right = pixels.Width() - 3, top = pixels.Height() - 3;
        EXPECT_EQ(FaceOf(pixels.At(2, top)), 1) << view << " upper left";
        EXPECT_EQ(FaceOf(pixels.At(right, top)), 1) << view << " upper right";
        EXPECT_EQ(FaceOf(pixels.At(2, 2)), 2) << view << " lower left";
        EXPECT_EQ(FaceOf(pixels.At(right, 2)), 2) << view << " lower right";
        EXPECT_EQ(FaceOf(pixels.At(pixels.Width() / 2, top)), 1) << view << " top centre";
    }
}

TEST_F(FormSkyBox, WithoutACompleteSetTheViewsShowTheClearColour) {
    QFile::remove(dir.path() + "/S-UP.jpg");
    ShowForm();
    EXPECT_FALSE(form->SkyBoxLeft->Ready);
    EXPECT_FALSE(form->SkyBoxRight->Ready);
    const Frame pixels(form->DCLeft, form->RCLeft, *form, form->SkyBoxLeft, form->CameraRefLeft,
                       form->FontLeft);
    EXPECT_EQ(pixels.At(2, pixels.Height() - 3), kClearGreen);
}

namespace {

// The working directory (this fixture's temporary folder) and a second place, as the program
// gets them: the working directory first, then its data folder.
class SkyBoxPlaces : public FormSkyBox {
  protected:
    void SetUp() override {
        FormSkyBox::SetUp();
        for (int i = 0; i < 6; ++i) {
            WriteFile(data.path(), QString("S-%1.jpg").arg(kCodes[i]),
                      SolidImage(".jpg", 16, 200, 200, 200));
        }
    }

    void Create() {
        form = std::make_unique<TForm1>(QStringList{QString(), data.path()});
        form->Timer1->stop();
    }

    void Remove(const QString& folder, const char* code) {
        ASSERT_TRUE(QFile::remove(QString("%1/S-%2.jpg").arg(folder, code)));
    }

    QTemporaryDir data;
};

}  // namespace

TEST_F(SkyBoxPlaces, TheWorkingDirectoryComesFirst) {
    Create();
    EXPECT_EQ(form->SkyBoxFolder, "");
    EXPECT_EQ(form->SkyBoxReport, "");
    for (TSkyBox* sky : {form->SkyBoxLeft, form->SkyBoxRight}) {
        ASSERT_TRUE(sky->Ready);
        EXPECT_EQ(sky->Faces[0]->FileName, "./S-BK.jpg");
    }
}

TEST_F(SkyBoxPlaces, WithoutAUsableOneThereTheDataFolderServesBothViews) {
    const struct {
        const char* what;
        std::function<void(const QString& dir)> spoil;
        const char* fault;
    } cases[] = {
        {"a face missing", [](const QString& d) { QFile::remove(d + "/S-UP.jpg"); },
         "fehlt: S-UP.jpg"},
        {"a face damaged",
         [](const QString& d) {
             WriteFile(d, "S-FR.jpg", {0xFF, 0xD8});
         },
         "nicht lesbar: S-FR.jpg"},
    };
    for (const auto& c : cases) {
        SetUp();
        c.spoil(dir.path());
        Create();
        EXPECT_EQ(form->SkyBoxFolder, data.path()) << c.what;
        // Passing over part of a set is said.
        EXPECT_EQ(form->SkyBoxReport,
                  QString("Sky Box aus %1 genommen: keine brauchbare in %2 (%3)")
                      .arg(data.path(), QDir(dir.path()).absolutePath(), c.fault))
            << c.what;
        for (TSkyBox* sky : {form->SkyBoxLeft, form->SkyBoxRight}) {
            ASSERT_TRUE(sky->Ready) << c.what;
            EXPECT_EQ(sky->Faces[0]->FileName, data.path() + "/S-BK.jpg") << c.what;
        }
        form.reset();
    }
}

// Said once, naming every place tried; the picture stays what the working directory gives.
TEST_F(SkyBoxPlaces, WhenNoPlaceHoldsOneTheReportNamesEachPlaceAndItsFaces) {
    Remove(dir.path(), "UP");
    Remove(dir.path(), "RT");
    WriteFile(data.path(), "S-DN.jpg", {0xFF, 0xD8});
    Create();
    EXPECT_EQ(form->SkyBoxFolder, "");
    EXPECT_EQ(form->SkyBoxReport,
              QString("keine brauchbare Sky Box in %1 (fehlt: S-UP.jpg, S-RT.jpg) oder %2 "
                      "(nicht lesbar: S-DN.jpg)")
                  .arg(QDir(dir.path()).absolutePath(), data.path()));
    EXPECT_FALSE(form->SkyBoxLeft->Ready);
    EXPECT_FALSE(form->SkyBoxRight->Ready);
}

// Without a sky box in the working directory the data folder serves without a word.
TEST_F(SkyBoxPlaces, AnEmptyWorkingDirectoryIsPassedOverSilently) {
    for (const char* code : kCodes) {
        Remove(dir.path(), code);
    }
    Create();
    EXPECT_EQ(form->SkyBoxFolder, data.path());
    EXPECT_EQ(form->SkyBoxReport, "");
}

// A face with another face's picture would be wrong: the views show the clear colour.
TEST_F(SkyBoxPlaces, ADamagedSetInTheOnlyPlaceIsNotDrawnAndIsReported) {
    WriteFile(dir.path(), "S-FR.jpg", {0xFF, 0xD8});
    form = std::make_unique<TForm1>(QStringList{QString()});
    form->Timer1->stop();
    EXPECT_FALSE(form->SkyBoxLeft->Ready);
    EXPECT_FALSE(form->SkyBoxRight->Ready);
    EXPECT_EQ(form->SkyBoxReport, QString("keine brauchbare Sky Box in %1 (nicht lesbar: S-FR.jpg)")
                                      .arg(QDir(dir.path()).absolutePath()));
    ASSERT_TRUE(ShowWithBothViews(*form));
    form->FormPaint();
    for (const bool left : {true, false}) {
        const Frame pixels(left ? form->DCLeft : form->DCRight, left ? form->RCLeft : form->RCRight,
                           *form, left ? form->SkyBoxLeft : form->SkyBoxRight,
                           left ? form->CameraRefLeft : form->CameraRefRight,
                           left ? form->FontLeft : form->FontRight);
        EXPECT_EQ(pixels.At(2, pixels.Height() - 3), kClearGreen) << left;
        EXPECT_EQ(pixels.At(pixels.Width() / 2, 2), kClearGreen) << left;
    }
}

TEST_F(SkyBoxPlaces, AChosenFolderThatIsNotThereIsReportedAsMissing) {
    const QString gone = dir.path() + "/gone";
    const QString file = dir.path() + "/S-BK.jpg";
    const struct {
        QString folder;
        const char* fault;
    } cases[] = {{gone, "Ordner fehlt"}, {file, "kein Ordner"}};
    for (const auto& c : cases) {
        form = std::make_unique<TForm1>(QStringList{c.folder});
        form->Timer1->stop();
        EXPECT_FALSE(form->SkyBoxLeft->Ready);
        EXPECT_EQ(form->SkyBoxReport,
                  QString("keine brauchbare Sky Box in %1 (%2)").arg(c.folder, c.fault));
        form.reset();
    }
}

namespace {

// Every level of the bound texture, as far as it has levels.
std::vector<std::vector<std::uint8_t>> BoundTextureLevels() {
    std::vector<std::vector<std::uint8_t>> levels;
    for (GLint level = 0;; ++level) {
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0 || height == 0) {
            return levels;
        }
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        levels.push_back(std::move(pixels));
    }
}

}  // namespace

// Start-up leaves the sky box's mipmap levels and the glyphs no label uses for after the first
// frame. The frames before and after that work look the same (GL_LINEAR never samples the
// levels above the base), and the textures end with every level of the one mipmap build.
TEST(FormStartup, FramesBeforeAndAfterTheDeferredWorkAreTheSame) {
    TForm1 form(QStringList{TWINCAM_ASSETS_DIR});
    form.Timer1->stop();
    ASSERT_TRUE(form.SkyBoxLeft->Ready);
    EXPECT_TRUE(form.DeferredWorkPending()) << "nothing is done before the first frame";
    ASSERT_TRUE(ShowWithBothViews(form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesShown() > 0 && !form.RenderPending(); }));
    ASSERT_TRUE(form.DeferredWorkPending());
    // Turned so that the faces are seen at an angle, the labels of both axis sets in view.
    form.CameraLeft->Rotate(20, 35, 0);
    form.CameraRight->Rotate(20, 35, 0);
    form.FormPaint();
    const FrontBuffer leftBefore(form.DCLeft, form.RCLeft);
    const FrontBuffer rightBefore(form.DCRight, form.RCRight);
    ASSERT_TRUE(form.DeferredWorkPending());

    // Idle time does the rest, a slice at a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.DeferredWorkPending(); }, 60000));
    form.FormPaint();
    EXPECT_EQ(DifferentPixels(leftBefore, FrontBuffer(form.DCLeft, form.RCLeft)), 0);
    EXPECT_EQ(DifferentPixels(rightBefore, FrontBuffer(form.DCRight, form.RCRight)), 0);

    for (const auto& [dc, rc, sky] : {std::tuple{form.DCLeft, form.RCLeft, form.SkyBoxLeft},
                                      std::tuple{form.DCRight, form.RCRight, form.SkyBoxRight}}) {
        MakeCurrent(dc, rc);
        for (int i : {0, 3}) {
            SCOPED_TRACE(kCodes[i]);
            const auto picture = DecodeImageFile(
                QFile::encodeName(QString(TWINCAM_ASSETS_DIR "/S-%1.jpg").arg(kCodes[i]))
                    .toStdString());
            ASSERT_TRUE(picture);
            TVindralBmp whole;
            whole.CreateTexture(*picture);
            whole.Bind();
            const auto expected = BoundTextureLevels();
            EXPECT_GT(expected.size(), 1u);
            sky->Faces[i]->Bind();
            EXPECT_TRUE(BoundTextureLevels() == expected);
        }
    }
}
