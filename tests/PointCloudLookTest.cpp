// A point cloud in the window: drawn as points in both views in the file's colours, counted in
// the info line.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "app/Unit1.h"
#include "model/ModelLoader.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

// Points on a sphere as a binary PLY without faces or normals: in one colour, or without colours
// and with an intensity that grows with their height.
QByteArray SpherePoints(int count, std::optional<TRgb> colour) {
    QByteArray bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                       QByteArray::number(count) +
                       "\nproperty float x\nproperty float y\nproperty float z\n";
    bytes += colour ? "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                    : "property float intensity\n";
    bytes += "end_header\n";
    const double golden = M_PI * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double y = 1 - 2 * (i + 0.5) / count;
        const double ring = std::sqrt(1 - y * y);
        const float xyz[3] = {float(ring * std::cos(golden * i)), float(y),
                              float(ring * std::sin(golden * i))};
        bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
        if (colour) {
            const char rgb[3] = {char(colour->r), char(colour->g), char(colour->b)};
            bytes.append(rgb, 3);
        } else {
            const float intensity = float(y + 1);
            bytes.append(reinterpret_cast<const char*>(&intensity), sizeof intensity);
        }
    }
    return bytes;
}

constexpr TRgb kRed{230, 20, 20};

class PointCloudLook : public ModelWindowTest {
  protected:
    // With eye-dome lighting off: the left view empty, then a grey cloud (its intensity) opened.
    bool OpenIntensityCloud() {
        form->SetEyeDomeLighting(false);
        form->FormPaint();
        emptyView.emplace(form->DCLeft, form->RCLeft);
        return Open(Write("intensity.ply", SpherePoints(20000, std::nullopt)));
    }
    // The colours asked for are made and drawn.
    bool ColoursShown() {
        return QTest::qWaitFor(
            [&] { return !form->PointColoursPending() && !form->RenderPending(); });
    }
    std::optional<FrontBuffer> emptyView;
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
    ASSERT_TRUE(Open(Write("red.ply", SpherePoints(20000, kRed)))) << lastReason.toStdString();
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
                red += p == kRed ? 1 : 0;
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
    ASSERT_TRUE(OpenIntensityCloud()) << lastReason.toStdString();
    const FrontBuffer& empty = *emptyView;
    EXPECT_EQ(form->PointColouring(), TPointColouring::Intensity);
    form->FormPaint();
    EXPECT_LT(Coloured(FrontBuffer(form->DCLeft, form->RCLeft), empty), 100) << "grey";

    Key(form.get(), Qt::Key_C);
    EXPECT_EQ(form->PointColouring(), TPointColouring::Height);
    EXPECT_EQ(form->Notice()->text(), "Farben nach Höhe");
    // The key does not wait for the colours: a frame drawn at once shows the ones before.
    form->FormPaint();
    EXPECT_LT(Coloured(FrontBuffer(form->DCLeft, form->RCLeft), empty), 100) << "still grey";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Coloured(FrontBuffer(form->DCLeft, form->RCLeft), empty) > 2000;
    })) << "a ramp";
    Key(form.get(), Qt::Key_C);
    EXPECT_EQ(form->PointColouring(), TPointColouring::Intensity);
    ASSERT_TRUE(ColoursShown());

    Key(form.get(), Qt::Key_Plus);
    Key(form.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(form->PointSize(), 4.0f);
    EXPECT_EQ(form->Notice()->text(), "Punktgröße 4 px");
    Key(form.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(form->PointSize(), 3.0f);

    form->FormPaint();
    const FrontBuffer flat(form->DCLeft, form->RCLeft);
    Key(form.get(), Qt::Key_E);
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

// Keys pressed faster than the colours are made end in the last colouring asked for; a model
// opened, or the window closed, while colours are made takes none of them.
TEST_F(PointCloudLook, QuickColouringKeysEndInTheLastAndAClosedCloudTakesNoLateColours) {
    ASSERT_TRUE(OpenIntensityCloud()) << lastReason.toStdString();
    const FrontBuffer& empty = *emptyView;
    const auto coloured = [&] { return Coloured(FrontBuffer(form->DCLeft, form->RCLeft), empty); };

    // Intensity, then height, intensity and height again.
    for (int i = 0; i < 3; ++i) {
        Key(form.get(), Qt::Key_C);
    }
    EXPECT_EQ(form->PointColouring(), TPointColouring::Height);
    ASSERT_TRUE(ColoursShown());
    EXPECT_GT(coloured(), 2000) << "the ramp of the last key";
    // Intensity, height, intensity.
    for (int i = 0; i < 3; ++i) {
        Key(form.get(), Qt::Key_C);
    }
    EXPECT_EQ(form->PointColouring(), TPointColouring::Intensity);
    ASSERT_TRUE(ColoursShown());
    EXPECT_LT(coloured(), 100) << "grey, as the last key asked";

    // Height asked for, then a cloud in its own red opened before the ramp is in.
    Key(form.get(), Qt::Key_C);
    ASSERT_TRUE(Open(Write("red.ply", SpherePoints(20000, kRed)))) << lastReason.toStdString();
    ASSERT_TRUE(ColoursShown());
    EXPECT_EQ(form->PointColouring(), TPointColouring::Own);
    const FrontBuffer shown(form->DCLeft, form->RCLeft);
    const int changed = DifferentPixels(shown, empty);
    EXPECT_GT(changed, 2000);
    EXPECT_GT(shown.Count([](TRgb p) { return p == kRed; }), changed * 9 / 10);

    // Its height asked for and the window closed at once.
    Key(form.get(), Qt::Key_C);
    EXPECT_TRUE(form->PointColoursPending());
    form.reset();
}

// With a mesh open the keys for points change nothing and say what they are for; without a
// model they do nothing at all.
TEST_F(PointCloudLook, TheKeysForPointsSayTheyAreForCloudsWhenAMeshIsOpen) {
    Key(form.get(), Qt::Key_C);
    EXPECT_FALSE(form->Notice()->isVisible());
    ASSERT_TRUE(Open(Write("tri.stl",
                           "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                           "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
                           "endsolid t\n")))
        << lastReason.toStdString();
    for (const int key : {Qt::Key_C, Qt::Key_E, Qt::Key_Plus, Qt::Key_Minus}) {
        form->Notice()->hide();
        Key(form.get(), key);
        EXPECT_TRUE(form->Notice()->isVisible());
        EXPECT_EQ(form->Notice()->text(), "Nur für Punktwolken");
    }
    EXPECT_EQ(form->PointSize(), 2.0f);
    EXPECT_TRUE(form->EyeDomeLighting());
}

// Large points are round: a point of 12 pixels covers about 113 of the square's 144.
TEST_F(PointCloudLook, LargePointsAreRound) {
    form->SetEyeDomeLighting(false);
    ASSERT_TRUE(Open(Write("two.ply", SpherePoints(2, kRed)))) << lastReason.toStdString();
    form->ChangePointSize(10);
    ASSERT_EQ(form->PointSize(), 12.0f);
    form->FormPaint();
    const int red = FrontBuffer(form->DCLeft, form->RCLeft).Count([](TRgb p) { return p == kRed; });
    EXPECT_GT(red, 2 * 90);
    EXPECT_LT(red, 2 * 130);
}
