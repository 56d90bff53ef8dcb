// A point cloud in the window: drawn as points in both views in the file's colours, counted in
// the info line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/Unit1.h"
#include "model/ModelLoader.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

// Points on a sphere in one colour, as a binary PLY without faces or normals.
QByteArray SpherePoints(int count, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    QByteArray bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                       QByteArray::number(count) +
                       "\nproperty float x\nproperty float y\nproperty float z\n"
                       "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                       "end_header\n";
    const double golden = M_PI * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double y = 1 - 2 * (i + 0.5) / count;
        const double ring = std::sqrt(1 - y * y);
        const float xyz[3] = {float(ring * std::cos(golden * i)), float(y),
                              float(ring * std::sin(golden * i))};
        bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
        const char rgb[3] = {char(red), char(green), char(blue)};
        bytes.append(rgb, 3);
    }
    return bytes;
}

// Points on a sphere with an intensity that grows with their height, and no colours.
QByteArray IntensityPoints(int count) {
    QByteArray bytes = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(count) +
                       "\nproperty float x\nproperty float y\nproperty float z\n"
                       "property float intensity\nend_header\n";
    const double golden = M_PI * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double y = 1 - 2 * (i + 0.5) / count;
        const double ring = std::sqrt(1 - y * y);
        bytes += QByteArray::number(ring * std::cos(golden * i)) + ' ' + QByteArray::number(y) +
                 ' ' + QByteArray::number(ring * std::sin(golden * i)) + ' ' +
                 QByteArray::number(y + 1) + '\n';
    }
    return bytes;
}

class PointCloudLook : public ModelWindowTest {
  protected:
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(form.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(form.get(), &release);
    }
    // Pixels of the left view that are neither grey nor the empty view's.
    static int Coloured(const FrontBuffer& shown, const FrontBuffer& empty) {
        int coloured = 0;
        for (int y = 0; y < shown.Height(); ++y) {
            for (int x = 0; x < shown.Width(); ++x) {
                const TRgb p = shown.At(x, y);
                const bool grey = std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8;
                coloured += !grey && !(p == empty.At(x, y)) ? 1 : 0;
            }
        }
        return coloured;
    }
};

TEST_F(PointCloudLook, AColouredCloudShowsItsColoursInBothViewsAndIsCountedInPoints) {
    // The colours as they are: eye-dome lighting would darken some.
    form->SetEyeDomeLighting(false);
    form->FormPaint();
    const FrontBuffer emptyLeft(form->DCLeft, form->RCLeft);
    const FrontBuffer emptyRight(form->DCRight, form->RCRight);
    ASSERT_TRUE(Open(Write("red.ply", SpherePoints(20000, 230, 20, 20))))
        << lastReason.toStdString();
    form->FormPaint();
    for (const auto& [empty, shown] :
         {std::pair{emptyLeft, FrontBuffer(form->DCLeft, form->RCLeft)},
          std::pair{emptyRight, FrontBuffer(form->DCRight, form->RCRight)}}) {
        int changed = 0;
        int red = 0;
        for (int y = 0; y < shown.Height(); ++y) {
            for (int x = 0; x < shown.Width(); ++x) {
                const TRgb p = shown.At(x, y);
                if (p == empty.At(x, y)) {
                    continue;
                }
                ++changed;
                red += p.r == 230 && p.g == 20 && p.b == 20 ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 2000);
        EXPECT_GT(red, changed * 9 / 10);
    }
    EXPECT_TRUE(form->InfoLine->text().contains("20.000 Punkte"))
        << form->InfoLine->text().toStdString();
}

// What a cloud's reading leaves out is said in words below the views, and a cloud that cannot be
// shown says why, each through the importing child as the window starts it.
TEST_F(PointCloudLook, WhatReadingACloudLeavesOutAndWhyOneFailsAreSaidInWords) {
    QSignalSpy warned(form->ModelLoader(), &TModelLoader::Warned);
    ASSERT_TRUE(Open(Write("ragged.xyz", "1 2 3\n4 5\nnan 0 0\n7 8 9\n")));
    QStringList texts;
    for (const QList<QVariant>& warning : warned) {
        texts << warning.at(1).toString();
    }
    texts.sort();
    EXPECT_EQ(texts, QStringList({"ein Punkt mit unbrauchbaren Koordinaten ausgelassen",
                                  "eine unlesbare Zeile übersprungen"}));
    const std::pair<const char*, QByteArray> failing[] = {
        {"scan.laz", "LASF and whatever follows"},
        {"words.xyz", "no numbers\nhere at all\n"},
    };
    const char* const reasons[] = {"LAZ, komprimiertes LAS, wird nicht unterstützt",
                                   "keine lesbaren Punkte darin"};
    for (std::size_t i = 0; i < std::size(failing); ++i) {
        StderrCapture quiet;
        EXPECT_FALSE(Open(Write(failing[i].first, failing[i].second)));
        quiet.Finish();
        EXPECT_EQ(lastReason, reasons[i]);
    }
}

}  // namespace

// C cycles what the cloud's data allow (here its intensity, then its height); + and -, on the
// main keys and the keypad, size the points; E turns eye-dome lighting off and on.
TEST_F(PointCloudLook, TheKeysForPointsColourSizeAndShadeTheCloud) {
    form->SetEyeDomeLighting(false);
    form->FormPaint();
    const FrontBuffer empty(form->DCLeft, form->RCLeft);
    ASSERT_TRUE(Open(Write("intensity.ply", IntensityPoints(20000)))) << lastReason.toStdString();
    EXPECT_EQ(form->PointColouring(), TPointColouring::Intensity);
    form->FormPaint();
    EXPECT_LT(Coloured(FrontBuffer(form->DCLeft, form->RCLeft), empty), 100) << "grey";

    Key(Qt::Key_C);
    EXPECT_EQ(form->PointColouring(), TPointColouring::Height);
    EXPECT_EQ(form->Notice()->text(), "Farben nach Höhe");
    form->FormPaint();
    EXPECT_GT(Coloured(FrontBuffer(form->DCLeft, form->RCLeft), empty), 2000) << "a ramp";
    Key(Qt::Key_C);
    EXPECT_EQ(form->PointColouring(), TPointColouring::Intensity);

    Key(Qt::Key_Plus);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(form->PointSize(), 4.0f);
    EXPECT_EQ(form->Notice()->text(), "Punktgröße 4 px");
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(form->PointSize(), 3.0f);

    form->FormPaint();
    const FrontBuffer flat(form->DCLeft, form->RCLeft);
    Key(Qt::Key_E);
    EXPECT_TRUE(form->EyeDomeLighting());
    form->FormPaint();
    const FrontBuffer shaded(form->DCLeft, form->RCLeft);
    int darker = 0;
    int brighter = 0;
    for (int y = 0; y < flat.Height(); ++y) {
        for (int x = 0; x < flat.Width(); ++x) {
            const int before = flat.At(x, y).r + flat.At(x, y).g + flat.At(x, y).b;
            const int after = shaded.At(x, y).r + shaded.At(x, y).g + shaded.At(x, y).b;
            darker += after < before - 6 ? 1 : 0;
            brighter += after > before + 6 ? 1 : 0;
        }
    }
    EXPECT_GT(darker, 500) << "the shape shows in shades";
    EXPECT_EQ(brighter, 0);
}

// With a mesh open the keys for points change nothing and say what they are for; without a
// model they do nothing at all.
TEST_F(PointCloudLook, TheKeysForPointsSayTheyAreForCloudsWhenAMeshIsOpen) {
    Key(Qt::Key_C);
    EXPECT_FALSE(form->Notice()->isVisible());
    ASSERT_TRUE(Open(Write("tri.stl",
                           "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                           "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
                           "endsolid t\n")))
        << lastReason.toStdString();
    for (const int key : {Qt::Key_C, Qt::Key_E, Qt::Key_Plus, Qt::Key_Minus}) {
        form->Notice()->hide();
        Key(key);
        EXPECT_TRUE(form->Notice()->isVisible());
        EXPECT_EQ(form->Notice()->text(), "Nur für Punktwolken");
    }
    EXPECT_EQ(form->PointSize(), 2.0f);
    EXPECT_TRUE(form->EyeDomeLighting());
}

// Large points are round: a point of 12 pixels covers about 113 of the square's 144.
TEST_F(PointCloudLook, LargePointsAreRound) {
    form->SetEyeDomeLighting(false);
    ASSERT_TRUE(Open(Write("two.ply", SpherePoints(2, 230, 20, 20)))) << lastReason.toStdString();
    form->ChangePointSize(10);
    ASSERT_EQ(form->PointSize(), 12.0f);
    form->FormPaint();
    const int red = FrontBuffer(form->DCLeft, form->RCLeft).Count([](TRgb p) {
        return p.r == 230 && p.g == 20 && p.b == 20;
    });
    EXPECT_GT(red, 2 * 90);
    EXPECT_LT(red, 2 * 130);
}
