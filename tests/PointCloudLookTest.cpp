// A point cloud in the window: drawn as points in both views in the file's colours, counted in
// the info line.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

#include <cmath>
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

class PointCloudLook : public ModelWindowTest {};

TEST_F(PointCloudLook, AColouredCloudShowsItsColoursInBothViewsAndIsCountedInPoints) {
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
