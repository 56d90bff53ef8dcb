#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "lighting/MyLight.h"
#include "scene/MyFont.h"
#include "tests/TestSupport.h"

// Each view gets its own font, built in its own context: red Times New Roman on the left, blue
// Lucida Handwriting Kursiv on the right.
TEST(FormFont, StartUpBuildsOneFontPerView) {
    TForm1 form;
    ASSERT_NE(form.FontLeft, nullptr);
    ASSERT_NE(form.FontRight, nullptr);
    EXPECT_EQ(form.FontLeft->parent(), &form);
    EXPECT_EQ(form.FontRight->parent(), &form);

    const struct {
        TMyFont* font;
        TDeviceContext dc;
        TRenderingContext rc;
        TColor4 color;
        const char* family;
        bool italic;
    } views[] = {
        {form.FontLeft, form.DCLeft, form.RCLeft, {1, 0, 0, 1}, "Liberation Serif", false},
        {form.FontRight, form.DCRight, form.RCRight, {0, 0, 1, 1}, "Z003", true},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.family);
        EXPECT_TRUE(view.font->Enabled());
        EXPECT_EQ(view.font->Color(), view.color);
        EXPECT_EQ(view.font->FontSize(), 36);
        ASSERT_NE(view.font->Font(), nullptr);
        const QFontInfo info(*view.font->Font());
        EXPECT_EQ(info.family().section(" [", 0, 0), view.family);
        EXPECT_EQ(info.italic(), view.italic);
        ASSERT_TRUE(MakeCurrent(view.dc, view.rc));
        EXPECT_TRUE(glIsList(view.font->ListBase() + 'X'));
        EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    }

    form.FormDestroy();
    EXPECT_EQ(form.FontLeft, nullptr);
    EXPECT_EQ(form.FontRight, nullptr);
}

namespace {

struct TPixel {
    int x;
    int y;
    bool operator<(const TPixel& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const TPixel&) const = default;
};

// A window-space rectangle, lower left origin as OpenGL counts.
struct TRect {
    double left, bottom, right, top;
    double Area() const { return std::max(0.0, right - left) * std::max(0.0, top - bottom); }
};

struct TView {
    const char* name;
    TDeviceContext dc;
    TRenderingContext rc;
    TMyFont* font;
    TCamera* camera;
    std::function<bool(TRgb)> inLabelColor;
};

bool Reddish(TRgb c) {
    return c.r >= 100 && 3 * c.g <= c.r && 3 * c.b <= c.r;
}

bool Bluish(TRgb c) {
    return c.b >= 100 && 3 * c.r <= c.b && 3 * c.g <= c.b;
}

// The frame a view last rendered, read from its context's back buffer. Unlike a grab of the
// screen this cannot catch another window that happens to lie over the view.
class RenderedFrame {
  public:
    RenderedFrame(TDeviceContext dc, TRenderingContext rc) {
        EXPECT_TRUE(MakeCurrent(dc, rc));
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width_ = viewport[2];
        height_ = viewport[3];
        pixels_.resize(std::size_t(width_) * std::size_t(height_) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRgb At(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
};

class FormLabels : public ::testing::Test {
  protected:
    void SetUp() override {
        form.Timer1->stop();
        // The labels' own colours are checked; lighting would shade them.
        form.LightLeft->SetEnabled(false);
        form.LightRight->SetEnabled(false);
        ASSERT_TRUE(ShowWithBothViews(form));
    }

    std::vector<TView> Views() {
        return {{"left", form.DCLeft, form.RCLeft, form.FontLeft, form.CameraLeft, Reddish},
                {"right", form.DCRight, form.RCRight, form.FontRight, form.CameraRight, Bluish}};
    }

    // The pixels the view's labels change, found by painting once without and once with them.
    // Every one of them must show the labels' colour.
    std::vector<TPixel> LabelPixels(const TView& view) {
        view.font->SetEnabled(false);
        form.FormPaint();
        const RenderedFrame without(view.dc, view.rc);
        view.font->SetEnabled(true);
        form.FormPaint();
        const RenderedFrame with(view.dc, view.rc);
        std::vector<TPixel> changed;
        int wrongColor = 0;
        for (int y = 0; y < with.Height(); ++y) {
            for (int x = 0; x < with.Width(); ++x) {
                if (!(with.At(x, y) == without.At(x, y))) {
                    changed.push_back({x, y});
                    wrongColor += view.inLabelColor(with.At(x, y)) ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(wrongColor, 0) << view.name;
        return changed;
    }

    // Where the first glyph of a label at this scene position must appear if the label faces
    // the viewer: its box in ems, scaled by 3.6 at the eye-space position, then projected.
    TRect FirstGlyphBox(const TView& view, const char* text, TVector3 position) {
        EXPECT_TRUE(MakeCurrent(view.dc, view.rc));
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        view.camera->ApplyView();
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const double* m = modelview;
        const double eye[3] = {m[0] * position.x + m[4] * position.y + m[8] * position.z + m[12],
                               m[1] * position.x + m[5] * position.y + m[9] * position.z + m[13],
                               m[2] * position.x + m[6] * position.y + m[10] * position.z + m[14]};
        const TGlyphMetricsFloat& g = view.font->GlyphMetrics(static_cast<unsigned char>(text[0]));
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const double s = 3.6;
        GLdouble left, bottom, right, top, z;
        gluProject(eye[0] + s * g.GlyphOriginX, eye[1] + s * (g.GlyphOriginY - g.BlackBoxY), eye[2],
                   identity, projection, viewport, &left, &bottom, &z);
        gluProject(eye[0] + s * (g.GlyphOriginX + g.BlackBoxX), eye[1] + s * g.GlyphOriginY, eye[2],
                   identity, projection, viewport, &right, &top, &z);
        return {left + 1, bottom + 1, right - 1, top - 1};
    }

    static int CountIn(const std::vector<TPixel>& pixels, const TRect& r) {
        return int(std::count_if(pixels.begin(), pixels.end(), [&r](const TPixel& p) {
            return p.x >= r.left && p.x < r.right && p.y >= r.bottom && p.y < r.top;
        }));
    }

    // The label's first glyph is drawn where it belongs, facing the viewer, and the space just
    // left of it, where the label does not reach, stays free.
    void ExpectLabelAt(const TView& view, const std::vector<TPixel>& pixels, const char* text,
                       TVector3 position) {
        SCOPED_TRACE(std::string(view.name) + " " + text);
        const TRect box = FirstGlyphBox(view, text, position);
        ASSERT_GT(box.Area(), 100);
        ASSERT_GE(box.left, 0);
        ASSERT_GE(box.bottom, 0);
        EXPECT_GT(CountIn(pixels, box), 0.12 * box.Area());
        const double width = box.right - box.left;
        const TRect before{box.left - width - 4, box.bottom, box.left - 4, box.top};
        EXPECT_LT(CountIn(pixels, before), 0.02 * before.Area());
    }

    TForm1 form;
};

}  // namespace

TEST_F(FormLabels, StartPlacementShowsTheRotationAxisLabelsInEachViewsColour) {
    for (const TView& view : Views()) {
        const std::vector<TPixel> pixels = LabelPixels(view);
        EXPECT_GT(pixels.size(), 1000u);
        ExpectLabelAt(view, pixels, "Y (Rotationsachse)", {2, 20, 0});
        ExpectLabelAt(view, pixels, "Z (Rotationsachse)", {2, 2, -20});
    }
}

TEST_F(FormLabels, LabelsKeepFacingTheViewerWhenTheCameraTurns) {
    for (const TView& view : Views()) {
        ASSERT_TRUE(MakeCurrent(view.dc, view.rc));
        view.camera->Rotate(25, -50, 30);
        const std::vector<TPixel> pixels = LabelPixels(view);
        ExpectLabelAt(view, pixels, "Y (Rotationsachse)", {2, 20, 0});
        ExpectLabelAt(view, pixels, "Z (Rotationsachse)", {2, 2, -20});
    }
}

// The point of rotation leaves the origin: the object's labels join those of the rotation
// axes, at the camera's z axis.
TEST_F(FormLabels, ObjectLabelsAppearOnceThePointOfRotationMoves) {
    std::vector<std::vector<TPixel>> before;
    for (const TView& view : Views()) {
        before.push_back(LabelPixels(view));
    }
    for (int step = 0; step < 16; ++step) {
        QTest::keyClick(&form, Qt::Key_Up);
    }
    const std::vector<TView> views = Views();
    for (std::size_t i = 0; i < views.size(); ++i) {
        const TView& view = views[i];
        const TVector3 p = view.camera->PointOfRotation;
        ASSERT_FALSE(p.x == 0 && p.y == 0 && p.z == 0);
        const std::vector<TPixel> after = LabelPixels(view);
        std::vector<TPixel> added;
        std::vector<TPixel> sortedBefore = before[i];
        std::sort(sortedBefore.begin(), sortedBefore.end());
        for (const TPixel& pixel : after) {
            if (!std::binary_search(sortedBefore.begin(), sortedBefore.end(), pixel)) {
                added.push_back(pixel);
            }
        }
        const TVector3 v = view.camera->GetCameraZAxis();
        ExpectLabelAt(view, added, "Y (Objekt)", {v.x + 2, v.y + 20, v.z});
        ExpectLabelAt(view, added, "Z (Objekt)", {v.x + 2, v.y + 2, v.z - 20});
    }
}
