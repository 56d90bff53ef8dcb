// How a model looks: lit so its shape reads, in the file's colours, turned so its up shows up,
// shaded or with its edges, and visible at any size.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "model/ModelLoader.h"
#include "tests/ModelFiles.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

using ModelFiles::BumpySphere;
using ModelFiles::Scaled;

class ModelLook : public ModelWindowTest {
  protected:
    // Two frames: in mode "nach" a frame is lit by the light as the frame before left it.
    FrontBuffer Left() {
        form->FormPaint();
        form->FormPaint();
        return FrontBuffer(form->DCLeft, form->RCLeft);
    }
    FrontBuffer Right() {
        form->FormPaint();
        form->FormPaint();
        return FrontBuffer(form->DCRight, form->RCRight);
    }
};

// The pixels of `shown` that differ from `without`: where the model is.
std::vector<TRgb> ModelPixels(const FrontBuffer& without, const FrontBuffer& shown) {
    std::vector<TRgb> pixels;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            if (!(shown.At(x, y) == without.At(x, y))) {
                pixels.push_back(shown.At(x, y));
            }
        }
    }
    return pixels;
}

struct TLook {
    double saturated = 0;  // share of pixels with a channel at 255
    int spread = 0;        // brightness levels between the 2nd and the 98th percentile
    double reddish = 0;    // share of pixels clearly red
};

TLook LookOf(const std::vector<TRgb>& pixels) {
    TLook look;
    if (pixels.empty()) {
        return look;
    }
    std::vector<int> brightness;
    int saturated = 0;
    int reddish = 0;
    for (const TRgb& p : pixels) {
        const int most = std::max({p.r, p.g, p.b});
        brightness.push_back(most);
        saturated += most == 255 ? 1 : 0;
        reddish += p.r > 2 * std::max(p.g, p.b) + 10 ? 1 : 0;
    }
    std::sort(brightness.begin(), brightness.end());
    const auto at = [&](double share) {
        return brightness[std::size_t(share * double(brightness.size() - 1))];
    };
    look.saturated = double(saturated) / double(pixels.size());
    look.spread = at(0.98) - at(0.02);
    look.reddish = double(reddish) / double(pixels.size());
    return look;
}

// Under the default lights, white, grey and red models show their shape: few pixels burn out,
// the shading spans a wide range of brightness, and red stays red.
TEST_F(ModelLook, WhiteGreyAndRedModelsShowTheirShape) {
    const ModelFiles::TMeshArrays sphere = BumpySphere(20000, false);
    Write("white.mtl", ModelFiles::Mtl(Qt::white));
    const struct {
        const char* name;
        QString path;
        bool red;
    } models[] = {
        {"white OBJ", Write("white.obj", ModelFiles::Obj(sphere, "white.mtl")), false},
        {"grey PLY (no material)", Write("grey.ply", ModelFiles::PlyBinary(sphere)), false},
        {"red glTF", Write("red.gltf", ModelFiles::GltfColoured(sphere, Qt::red)), true},
    };
    const FrontBuffer emptyLeft = Left();
    const FrontBuffer emptyRight = Right();
    for (const auto& model : models) {
        ASSERT_TRUE(Open(model.path)) << model.name;
        for (const auto& [side, pixels] : {std::pair{"left", ModelPixels(emptyLeft, Left())},
                                           std::pair{"right", ModelPixels(emptyRight, Right())}}) {
            SCOPED_TRACE(std::string(model.name) + ", " + side + " view");
            ASSERT_GT(pixels.size(), 5000u);
            const TLook look = LookOf(pixels);
            const std::string key = std::string(model.name) + " " + side;
            RecordProperty(key + " saturated %", int(std::lround(look.saturated * 1000)) / 10.0);
            RecordProperty(key + " spread", look.spread);
            RecordProperty(key + " red %", int(std::lround(look.reddish * 100)));
            EXPECT_LE(look.saturated, 0.03);
            EXPECT_GE(look.spread, 100);
            if (model.red) {
                EXPECT_GE(look.reddish, 0.95);
            }
        }
    }
}

// The view's light lights the model; the material dialog's material is the scene's, not the
// model's, which keeps its own.
TEST_F(ModelLook, TheLightChangesTheModelAndTheScenesMaterialDoesNot) {
    const FrontBuffer empty = Left();
    ASSERT_TRUE(Open(Write("grey.ply", ModelFiles::PlyBinary(BumpySphere(5000, false)))));
    const FrontBuffer shown = Left();
    form->MaterialLeft->SetSpecularRed(0);
    form->MaterialLeft->SetSpecularGreen(0);
    form->MaterialLeft->SetSpecularBlue(0);
    form->MaterialLeft->SetmShine(50);
    const FrontBuffer otherMaterial = Left();
    form->LightLeft->SetDiffuseGreen(0);
    const FrontBuffer otherLight = Left();
    // Counted over the model's pixels only: the scene's own pieces follow the material.
    int model = 0, materialChanged = 0, lightChanged = 0;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            if (shown.At(x, y) == empty.At(x, y)) {
                continue;
            }
            ++model;
            materialChanged += otherMaterial.At(x, y) == shown.At(x, y) ? 0 : 1;
            lightChanged += otherLight.At(x, y) == otherMaterial.At(x, y) ? 0 : 1;
        }
    }
    ASSERT_GT(model, 5000);
    EXPECT_GT(lightChanged, model / 2);
    EXPECT_LT(materialChanged, model / 50);
}

// Colours per vertex show: one half of the sphere red, the other blue.
TEST_F(ModelLook, VertexColoursShow) {
    ModelFiles::TMeshArrays sphere = BumpySphere(5000, false);
    for (std::size_t v = 0; v < sphere.positions.size() / 3; ++v) {
        const bool red = sphere.positions[v * 3] > 0;
        sphere.colours.insert(sphere.colours.end(),
                              {std::uint8_t(red ? 255 : 0), 0, std::uint8_t(red ? 0 : 255)});
    }
    ASSERT_TRUE(Open(Write("halves.ply", ModelFiles::PlyBinary(sphere))));
    for (const FrontBuffer& view : {Left(), Right()}) {
        EXPECT_GT(view.Count([](TRgb p) { return p.r > std::max(p.g, p.b) + 40; }), 3000);
        EXPECT_GT(view.Count([](TRgb p) { return p.b > std::max(p.r, p.g) + 40; }), 3000);
    }
}

// W: shaded, shaded with edges, wireframe, and back; the edges show on a box as dark lines.
TEST_F(ModelLook, WCyclesShadedEdgesAndWireframe) {
    const FrontBuffer empty = Left();
    Write("white.mtl", ModelFiles::Mtl(Qt::white));
    ASSERT_TRUE(Open(Write("box.obj", ModelFiles::ObjBox(5, "white.mtl"))));
    const auto dark = [](TRgb p) { return p.r < 50 && p.g < 50 && p.b < 50; };
    EXPECT_EQ(form->ModelDisplay(), TModelDisplay::Shaded);
    const FrontBuffer shaded = Left();
    QTest::keyClick(form.get(), Qt::Key_W);
    EXPECT_EQ(form->ModelDisplay(), TModelDisplay::ShadedWithEdges);
    const FrontBuffer edges = Left();
    QTest::keyClick(form.get(), Qt::Key_W);
    EXPECT_EQ(form->ModelDisplay(), TModelDisplay::Wireframe);
    const FrontBuffer wires = Left();
    QTest::keyClick(form.get(), Qt::Key_W);
    EXPECT_EQ(form->ModelDisplay(), TModelDisplay::Shaded);
    EXPECT_EQ(DifferentPixels(shaded, Left()), 0);

    // Twelve triangles: the box's edges and each face's diagonal, a line of pixels each.
    EXPECT_GT(edges.Count(dark) - shaded.Count(dark), 300);
    EXPECT_GT(DifferentPixels(shaded, edges), 300);
    // Where the edges are not, the faces are unchanged: the offset keeps them from stitching.
    EXPECT_LT(DifferentPixels(shaded, edges), DifferentPixels(empty, shaded) / 4);
    // The wireframe shows the scene through the box.
    EXPECT_LT(DifferentPixels(empty, wires), DifferentPixels(empty, shaded) / 4);
    EXPECT_GT(DifferentPixels(empty, wires), 300);
}

// With --keep-units, models a million times larger and ten thousand times smaller than the cube
// show after F, whole: no background or holes inside them. (The tiny one shows mostly dark: the
// light stands fifty units before the camera, far behind it.)
TEST_F(ModelLook, HugeAndTinyModelsShowAfterF) {
    form->KeepModelUnits(true);
    const auto background = [](TRgb p) { return p.g > 200 && p.r < 80 && p.b < 80; };
    const struct {
        const char* name;
        double size;
        std::array<double, 3> place;
    } models[] = {{"1e6", 1e6, {0, 0, 0}}, {"1e-4", 1e-4, {5, 4, 3}}};
    for (const auto& model : models) {
        SCOPED_TRACE(model.name);
        const ModelFiles::TMeshArrays sphere =
            Scaled(BumpySphere(5000, false), model.size / 2, model.place);
        ASSERT_TRUE(Open(Write(QString("sphere%1.gltf").arg(model.name),
                               ModelFiles::GltfColoured(sphere, Qt::red))));
        QTest::keyClick(form.get(), Qt::Key_F);
        for (const FrontBuffer& view : {Left(), Right()}) {
            const int shown = view.Width() * view.Height() - view.Count(background);
            EXPECT_GT(shown, view.Width() * view.Height() / 8);
            int holes = 0;
            for (int y = view.Height() / 2 - 40; y < view.Height() / 2 + 40; ++y) {
                for (int x = view.Width() / 2 - 40; x < view.Width() / 2 + 40; ++x) {
                    holes += background(view.At(x, y)) ? 1 : 0;
                }
            }
            EXPECT_EQ(holes, 0);
        }
    }
}

// A column along the file's Z axis lies in the views as read (+Y up); with +Z up it stands, and V
// turns it on in the order +Y, +Z, -Y, -Z, +X, -X.
TEST_F(ModelLook, AZUpModelStandsUpright) {
    // Seen from the side: the scene's Y up, Z across.
    form->PlaceCameras({MakeVector(80, 0, 0), MakeVector(0, 0, 0), MakeVector(0, 1, 0)});
    const FrontBuffer empty = Left();
    const auto extent = [&](const FrontBuffer& view) {
        int left = view.Width(), right = -1, bottom = view.Height(), top = -1;
        for (int y = 0; y < view.Height(); ++y) {
            for (int x = 0; x < view.Width(); ++x) {
                const TRgb p = view.At(x, y);
                const bool grey = std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20;
                if (grey && !(p == empty.At(x, y))) {
                    left = std::min(left, x), right = std::max(right, x);
                    bottom = std::min(bottom, y), top = std::max(top, y);
                }
            }
        }
        return std::pair{right - left, top - bottom};
    };
    ModelFiles::TMeshArrays column = BumpySphere(2000, false);
    for (std::size_t i = 2; i < column.positions.size(); i += 3) {
        column.positions[i] *= 5;
    }
    Write("white.mtl", ModelFiles::Mtl(Qt::white));
    const QString path = Write("column.obj", ModelFiles::Obj(column, "white.mtl"));
    form->SetModelUp(3);
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(form->ModelUp(), 3);
    const auto [standingWidth, standingHeight] = extent(Left());
    EXPECT_GT(standingHeight, 3 * standingWidth);

    // Another file: the same one opened again keeps the axis it was turned to.
    form->SetModelUp(0);
    ASSERT_TRUE(Open(Write("column2.obj", ModelFiles::Obj(column, "white.mtl"))));
    EXPECT_EQ(form->ModelUp(), 2) << "an OBJ file names no axis: +Y";
    const auto [lyingWidth, lyingHeight] = extent(Left());
    EXPECT_GT(lyingWidth, 3 * lyingHeight);

    std::vector<TUpAxis> order;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(form.get(), Qt::Key_V);
        order.push_back(form->ModelUp());
    }
    EXPECT_EQ(order, (std::vector<TUpAxis>{3, -2, -3, 1, -1, 2}));
    ASSERT_TRUE(Open(Write("column.gltf", ModelFiles::GltfColoured(column, Qt::white))));
    EXPECT_EQ(form->ModelUp(), 2) << "glTF is Y-up";
}

TEST(UpOption, NamesAnAxisWithItsSign) {
    const struct {
        const char* given;
        int up;
    } cases[] = {{"+X", 1}, {"-X", -1}, {"+Y", 2}, {"-y", -2}, {"Z", 3}, {"-Z", -3}};
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine({"twincam", "--up", c.given});
        EXPECT_FALSE(line.exit) << c.given << ": " << line.error.toStdString();
        EXPECT_EQ(line.up, c.up) << c.given;
    }
    EXPECT_EQ(ParseCommandLine({"twincam"}).up, 0);
    for (const char* wrong : {"W", "+", "XY", "up"}) {
        const TCommandLine line = ParseCommandLine({"twincam", "--up", wrong});
        EXPECT_TRUE(line.exit && line.exitCode != 0) << wrong;
        EXPECT_TRUE(line.error.contains("--up")) << wrong;
    }
}

}  // namespace
