#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/Unit1.h"
#include "platform/GLSurface.h"
#include "scene/MySkyBox.h"
#include "tests/ImageFiles.h"
#include "tests/TestSupport.h"

namespace {

const char* const kCodes[6] = {"BK", "FR", "DN", "UP", "LF", "RT"};
// Told apart by hue, so that shading of the box would not confuse them; none is the clear green.
const TRgb kFaceColours[6] = {{255, 0, 0},   {0, 0, 255},   {255, 255, 0},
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
        if (distance(pixel, kFaceColours[i]) < bestDistance) {
            best = i;
            bestDistance = distance(pixel, kFaceColours[i]);
        }
    }
    return best;
}

class FormSkyBox : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir::setCurrent(dir.path());
        for (int i = 0; i < 6; ++i) {
            const TRgb c = kFaceColours[i];
            WriteFile(
                dir.path(), QString("S-%1.jpg").arg(kCodes[i]),
                SolidImage(".jpg", 16, std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)));
        }
    }
    void TearDown() override { QDir::setCurrent(previous); }

    void ShowForm() {
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return form->DCLeft->isExposed() && form->DCRight->isExposed(); }));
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

// The start placement looks from (0, 30, -60) at the origin: 26.6 degrees below the horizon
// towards +z, with a vertical view of 45 degrees. The upper corners look along about
// (+-0.30, -0.08, 1.08): the face at z max (FR). The lower corners look along about
// (+-0.30, -0.82, 0.71): the floor (DN). The scene covers none of them.
TEST_F(FormSkyBox, AtTheStartEachViewShowsTheFacesBehindTheScene) {
    ShowForm();
    const struct {
        TDeviceContext dc;
        TRenderingContext rc;
        const char* view;
    } views[] = {{form->DCLeft, form->RCLeft, "left"}, {form->DCRight, form->RCRight, "right"}};
    for (const auto& v : views) {
        const FrontBuffer pixels(v.dc, v.rc);
        const int right = pixels.Width() - 3, top = pixels.Height() - 3;
        EXPECT_EQ(FaceOf(pixels.At(2, top)), 1) << v.view << " upper left";
        EXPECT_EQ(FaceOf(pixels.At(right, top)), 1) << v.view << " upper right";
        EXPECT_EQ(FaceOf(pixels.At(2, 2)), 2) << v.view << " lower left";
        EXPECT_EQ(FaceOf(pixels.At(right, 2)), 2) << v.view << " lower right";
    }
}

TEST_F(FormSkyBox, WithoutACompleteSetTheViewsShowTheClearColour) {
    QFile::remove(dir.path() + "/S-UP.jpg");
    ShowForm();
    EXPECT_FALSE(form->SkyBoxLeft->Ready);
    EXPECT_FALSE(form->SkyBoxRight->Ready);
    const FrontBuffer pixels(form->DCLeft, form->RCLeft);
    EXPECT_EQ(pixels.At(2, pixels.Height() - 3), kClearGreen);
}
