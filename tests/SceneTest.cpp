#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "lighting/MyLight.h"
#include "tests/TestSupport.h"

namespace {

// Where the start placement (eye (0, 30, -60) looking at the origin, y up, 45 degrees) shows
// a scene point, worked out from the look-at geometry by hand: the camera's right is -x, its
// up (0, 2, 1)/sqrt 5, and it looks along (0, -1, 2)/sqrt 5.
struct StartView {
    int width;
    int height;

    QPoint Pixel(TVector3 p, TVector3 pointOfRotation = {0, 0, 0}) const {
        // The picture of a moved point of rotation is the scene shifted by minus it.
        const double x = p.x - pointOfRotation.x;
        const double y = p.y - pointOfRotation.y - 30;
        const double z = p.z - pointOfRotation.z + 60;
        const double root5 = std::sqrt(5.0);
        const double right = -x;
        const double up = (2 * y + z) / root5;
        const double ahead = (-y + 2 * z) / root5;
        const double f = 1 / std::tan(22.5 * std::numbers::pi / 180);
        const double aspect = double(width) / double(height);
        const double ndcX = f / aspect * right / ahead;
        const double ndcY = f * up / ahead;
        return {int(std::lround((ndcX + 1) / 2 * width)),
                int(std::lround((ndcY + 1) / 2 * height))};
    }
};

// A hue check that survives lighting and shading: channels compared relative to the brightest.
bool HasHue(TRgb pixel, TRgb hue) {
    const int top = std::max({pixel.r, pixel.g, pixel.b});
    if (top < 40) {
        return false;
    }
    const auto near = [top](int channel, int reference) {
        return std::abs(double(channel) / top - reference / 255.0) < 0.3;
    };
    return near(pixel.r, hue.r) && near(pixel.g, hue.g) && near(pixel.b, hue.b);
}

bool HueAround(const FrontBuffer& pixels, QPoint at, TRgb hue) {
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const int x = at.x() + dx, y = at.y() + dy;
            if (x >= 0 && y >= 0 && x < pixels.Width() && y < pixels.Height() &&
                HasHue(pixels.At(x, y), hue)) {
                return true;
            }
        }
    }
    return false;
}

const TRgb kRed{255, 0, 0};
const TRgb kYellow{255, 255, 0};
const TRgb kMagenta{255, 0, 255};
const TRgb kBlue{0, 0, 255};
const TRgb kPink{255, 0, 128};

struct Sample {
    const char* what;
    TVector3 point;
    TRgb hue;
};

// Points on each edge group and axis where nothing nearer covers them, away from the labels.
const Sample kStartSamples[] = {
    {"red edge (group 1)", {-10, 7, 10}, kRed},
    {"yellow edge (group 2)", {10, 7, 10}, kYellow},
    {"magenta edge (group 3)", {-10, -5, -10}, kMagenta},
    {"blue edge (group 4)", {5, -10, -10}, kBlue},
    {"pink edge (group 5)", {-10, -10, -5}, kPink},
    {"dark red edge (group 6)", {10, 10, -5}, kRed},
    {"x axis", {15, 0, 0}, kMagenta},
    {"y axis", {0, 15, 0}, kRed},
    {"z axis", {0, 0, -15}, kBlue},
    {"z tip", {0, 0, -21}, kBlue},
};

class Scene : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        // Geometry is checked by colour; unlit, every line shows its own colour unshaded.
        form->LightLeft->SetEnabled(false);
        form->LightRight->SetEnabled(false);
        ASSERT_TRUE(ShowWithBothViews(*form));
    }

    FrontBuffer LeftPicture() {
        form->FormPaint();
        return FrontBuffer(form->DCLeft, form->RCLeft);
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(Scene, EveryEdgeGroupAndAxisShowsWhereTheStartPlacementPutsIt) {
    for (auto [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        form->FormPaint();
        const FrontBuffer pixels(dc, rc);
        const StartView view{pixels.Width(), pixels.Height()};
        for (const Sample& sample : kStartSamples) {
            EXPECT_TRUE(HueAround(pixels, view.Pixel(sample.point), sample.hue)) << sample.what;
        }
    }
}

// The arrow key moves the point of rotation up by one: the cross moves with it through the
// scene while the cube and the axes stay; the picture shows the new point where the old was.
TEST_F(Scene, TheCrossFollowsThePointOfRotationAndKeyZeroBringsItBack) {
    for (int i = 0; i < 5; ++i) {
        SendKey(form.get(), QEvent::KeyPress, Qt::Key_Up);
    }
    const TVector3 p{0, 5, 0};
    FrontBuffer moved = LeftPicture();
    StartView view{moved.Width(), moved.Height()};
    EXPECT_TRUE(HueAround(moved, view.Pixel({15, 5, 0}, p), kMagenta)) << "cross arm";
    EXPECT_TRUE(HueAround(moved, view.Pixel({15, 0, 0}, p), kMagenta)) << "x axis";
    EXPECT_TRUE(HueAround(moved, view.Pixel({5, -10, 10}, p), kYellow)) << "cube";
    EXPECT_FALSE(HueAround(moved, view.Pixel({5, -10, 10}), kYellow)) << "cube left behind";

    SendKey(form.get(), QEvent::KeyPress, Qt::Key_0);
    const FrontBuffer back = LeftPicture();
    EXPECT_TRUE(HueAround(back, view.Pixel({15, 0, 0}), kMagenta)) << "cross on the x axis";
    EXPECT_FALSE(HueAround(back, view.Pixel({15, -5, 0}), kMagenta)) << "nothing below it";
    EXPECT_TRUE(HueAround(back, view.Pixel({5, -10, 10}), kYellow)) << "cube";
}

TEST_F(Scene, DrawingLeavesTheModelviewStackAsItFoundIt) {
    form->FormPaint();
    MakeCurrent(form->DCLeft, form->RCLeft);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
}

}  // namespace
