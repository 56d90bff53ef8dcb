#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "platform/RadioGroup.h"
#include "tests/TestSupport.h"

// The pictures are read from the view's back buffer right after its frame: Mesa's software
// path keeps the swapped frame there, and unlike a screen grab it cannot pick up another
// window lying over the view.

namespace {

struct TPixel {
    int r;
    int g;
    int b;
};

class TFrame {
  public:
    // The frame the view has just shown, with the matrices it was drawn with.
    TFrame(TDeviceContext dc, TRenderingContext rc) {
        MakeCurrent(dc, rc);
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection_.data());
        pixels_.resize(std::size_t(viewport_[2]) * std::size_t(viewport_[3]) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, viewport_[2], viewport_[3], GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    }

    TPixel At(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(viewport_[2]) + std::size_t(x)) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

    // The pixel a scene point lands on.
    std::array<int, 2> PixelOf(double x, double y, double z) const {
        double wx = 0, wy = 0, wz = 0;
        gluProject(x, y, z, modelview_.data(), projection_.data(), viewport_.data(), &wx, &wy, &wz);
        return {int(wx), int(wy)};
    }

  private:
    std::array<GLint, 4> viewport_{};
    std::array<double, 16> modelview_{};
    std::array<double, 16> projection_{};
    std::vector<unsigned char> pixels_;
};

// Pixels of the red Y axis cylinder between heights 13 and 17, where nothing else of the
// scene lies in front of it: the centre column and three columns on each side.
std::vector<TPixel> YAxisStrip(const TFrame& frame) {
    std::vector<TPixel> strip;
    for (int height = 13; height <= 17; ++height) {
        const auto [x, y] = frame.PixelOf(0, height, 0);
        for (int dx = -3; dx <= 3; ++dx) {
            strip.push_back(frame.At(x + dx, y));
        }
    }
    return strip;
}

int LargestDifference(const std::vector<TPixel>& a, const std::vector<TPixel>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        largest = std::max({largest, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
                            std::abs(a[i].b - b[i].b)});
    }
    return largest;
}

class LightingPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return IsExposed(form.DCLeft) && IsExposed(form.DCRight); }));
        form.Timer1->stop();
        ProcessEventsFor(50);
    }

    void PlaceBothCameras(const TVector3& eye, const TVector3& point) {
        for (auto [dc, rc, camera] : {std::tuple(form.DCLeft, form.RCLeft, form.CameraLeft),
                                      std::tuple(form.DCRight, form.RCRight, form.CameraRight)}) {
            MakeCurrent(dc, rc);
            camera->PositionCamera(eye, point, MakeVector(0, 1, 0));
        }
    }

    void ChooseMode(int mode) { form.RGLightBeforeRotation->SetItemIndex(mode); }

    TFrame Left() const { return TFrame(form.DCLeft, form.RCLeft); }
    TFrame Right() const { return TFrame(form.DCRight, form.RCRight); }

    TForm1 form;
};

// The light's default place (70, 100, -50) lies, seen from the Y axis, in the horizontal
// direction (0.814, -0.581). Two cameras at the start height of 30 and distance 60 look at
// the axis from that side and from the opposite one.
const TVector3 kLightSide = MakeVector(48.83, 30, -34.87);
const TVector3 kFarSide = MakeVector(-48.83, 30, 34.87);
const TVector3 kOrigin = MakeVector(0, 0, 0);

}  // namespace

// "nach": the light stays in the scene. Seen from the light's side, the axis' middle shows
// the specular highlight: the normal faces (0, -0.447, 0.894) in eye coordinates, the
// half-way vector is (0, 0.157, 0.988), so green and blue are 255 * 0.81, about 206. From the
// far side the middle faces away from the light: red from the ambient light only.
TEST_F(LightingPicture, AfterTheRotationTheLitSideStaysInTheScene) {
    ChooseMode(1);
    for (const auto& [eye, litMiddle] : {std::pair(kLightSide, true), std::pair(kFarSide, false)}) {
        PlaceBothCameras(eye, kOrigin);
        form.FormPaint();  // places the light for the next frame
        form.FormPaint();
        for (const TFrame& frame : {Left(), Right()}) {
            const auto [x, y] = frame.PixelOf(0, 15, 0);
            const TPixel middle = frame.At(x, y);
            EXPECT_EQ(middle.r, 255);
            if (litMiddle) {
                EXPECT_NEAR(middle.g, 206, 8);
                EXPECT_NEAR(middle.b, 206, 8);
            } else {
                EXPECT_EQ(middle.g, 0);
                EXPECT_EQ(middle.b, 0);
            }
        }
    }
}

// "vor": the light goes with the viewer, so turning the camera half way round the axis, which
// looks the same from every side, leaves its picture as it was.
TEST_F(LightingPicture, BeforeTheRotationTheLightFollowsTheViewer) {
    ChooseMode(0);
    PlaceBothCameras(kLightSide, kOrigin);
    form.FormPaint();
    const std::vector<TPixel> left = YAxisStrip(Left());
    const std::vector<TPixel> right = YAxisStrip(Right());
    PlaceBothCameras(kFarSide, kOrigin);
    form.FormPaint();
    EXPECT_LE(LargestDifference(left, YAxisStrip(Left())), 2);
    EXPECT_LE(LargestDifference(right, YAxisStrip(Right())), 2);

    // The same turn after the rotation changes the picture.
    ChooseMode(1);
    form.FormPaint();
    form.FormPaint();
    const std::vector<TPixel> afterFarSide = YAxisStrip(Left());
    PlaceBothCameras(kLightSide, kOrigin);
    form.FormPaint();
    form.FormPaint();
    EXPECT_GT(LargestDifference(afterFarSide, YAxisStrip(Left())), 100);
}

// A light placed after the scene lights the next frame: the first frame after switching to
// "nach" still shows the light where "vor" left it.
TEST_F(LightingPicture, SwitchingToAfterTheRotationShowsFromTheNextFrame) {
    ChooseMode(0);
    PlaceBothCameras(kLightSide, kOrigin);
    form.FormPaint();
    // Seen with the light at the viewer's upper right, the axis' middle faces away from it.
    const TFrame before = Left();
    const auto [x, y] = before.PixelOf(0, 15, 0);
    EXPECT_EQ(before.At(x, y).g, 0);

    ChooseMode(1);
    form.FormPaint();
    EXPECT_EQ(Left().At(x, y).g, 0);
    form.FormPaint();
    EXPECT_NEAR(Left().At(x, y).g, 206, 8);
}

// The left light is a spot light with a cut-off of 90: it lights only what lies, in eye
// coordinates, at x <= 70 (its place is x = 70, it points along -x). Seen from 300 units
// away with the scene off to the right at eye x = 80, the left view's Y axis gets only the
// scene's ambient light (0.2 of its red, 51), the right view's is fully lit.
TEST_F(LightingPicture, TheLeftSpotLightLeavesWhatLiesBesideItDark) {
    ChooseMode(0);
    // Looking along +z, the screen's right is the scene's -x: the origin lies 80 to the right.
    PlaceBothCameras(MakeVector(80, 0, -300), MakeVector(80, 0, 0));
    form.FormPaint();
    const TFrame left = Left();
    const TFrame right = Right();
    for (int height = 12; height <= 17; ++height) {
        const auto [x, y] = left.PixelOf(0, height, 0);
        const TPixel dark = left.At(x, y);
        const TPixel lit = right.At(x, y);
        EXPECT_NEAR(dark.r, 51, 2) << "height " << height;
        EXPECT_EQ(dark.g, 0);
        EXPECT_EQ(dark.b, 0);
        EXPECT_EQ(lit.r, 255) << "height " << height;
    }
}
