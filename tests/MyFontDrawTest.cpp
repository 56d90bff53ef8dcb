/*
 * Tests how a text label is drawn into a 3D scene: where it stands, how large it is, which colour
 * it takes and what OpenGL state it leaves. The fixture builds a font and a camera; a test then
 * draws a label while its polygons are captured in eye coordinates, and compares them with the
 * glyph's own list, which is measured in ems. The last test draws with a second font whose glyphs
 * are built in stages and expects the same polygons as from the font built whole.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "camera/Camera.h"
#include "scene/MyFont.h"
#include "tests/FontTestSupport.h"
#include "tests/TestSupport.h"

namespace {

// A new camera for each call, so a rotation from an earlier case does not carry over.
std::unique_ptr<TCamera> PlacedCamera(TVector3 eye, TVector3 point, TVector3 up) {
    auto camera = std::make_unique<TCamera>();
    camera->Valid = true;
    camera->AlignScene();
    camera->PositionCamera(eye, point, up);
    return camera;
}

// What a label may not leave behind.
struct TGLState {
    std::array<GLdouble, 16> modelview{};
    std::array<GLdouble, 16> projection{};
    std::array<GLfloat, 4> color{};
    GLint matrixMode = 0;
    // The depths reveal a push without its pop, even when the matrix on top looks right.
    GLint modelviewDepth = 0;
    GLint attribDepth = 0;
    GLint listBase = 0;
    // The comparison is exact: a matrix saved and restored comes back bit for bit, while one
    // undone by inverse steps could differ by rounding.
    bool operator==(const TGLState&) const = default;
};

TGLState CurrentState() {
    TGLState state;
    glGetDoublev(GL_MODELVIEW_MATRIX, state.modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, state.projection.data());
    glGetFloatv(GL_CURRENT_COLOR, state.color.data());
    glGetIntegerv(GL_MATRIX_MODE, &state.matrixMode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &state.modelviewDepth);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &state.attribDepth);
    glGetIntegerv(GL_LIST_BASE, &state.listBase);
    return state;
}

class MyFontDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = std::make_unique<TMyFont>(&owner);
        // SetDefaults comes first because it resets the colour to opaque black; BuildFont comes
        // last because it does nothing while the font is disabled.
        font->SetDefaults();
        font->SetEnabled(true);
        font->SetColor({1, 0, 0, 1});
        font->BuildFont("Times New Roman", nullptr);
        camera = PlacedCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
        cameraRef = camera.get();
    }

    // The label's polygons in eye coordinates.
    std::vector<TCapturedPolygon> Label(const char* text, TVector3 position) {
        return CapturePolygons([&] { font->DrawText(text, position, &cameraRef); });
    }

    // The glyph's own box in ems, from its list.
    TBox GlyphBox(unsigned char code) {
        return BoundingBox(CapturePolygons([&] {
            glLoadIdentity();
            glCallList(font->ListBase() + code);
        }));
    }

    // Members are destroyed in reverse order: the font goes before its parent QObject, which would
    // otherwise delete it a second time, and before the context, which must still exist when the
    // font frees its lists.
    TestGLContext context;
    QObject owner;
    std::unique_ptr<TMyFont> font;
    std::unique_ptr<TCamera> camera;
    // DrawText gets the address of this pointer, so it must be set again whenever the camera is
    // replaced.
    TCamera* cameraRef = nullptr;
};

}  // namespace

// Wherever the camera stands, the label's face lies across the screen at the eye coordinates
// of its position, FontSize / 10 units per em, its body reaching away from the viewer.
TEST_F(MyFontDrawTest, LabelStandsAtItsPositionFacingTheViewer) {
    const TVector3 position{1, 2, 3};
    // Example "from +x": seen from (5, 0, 0) towards the origin, screen right is -z, so z = 3
    // gives -3, height stays 2, and the distance along the view is 5 - 1 = 4, giving -4. In the
    // last row the quarter turn takes (1, 2, 3) to (3, 2, -1), and the eye distance of 10 makes
    // that -11.
    const struct {
        const char* name;
        TVector3 eye;
        TVector3 point;
        double turnAboutScreenY;
        std::array<double, 3> origin;  // position in eye coordinates, worked out by hand
    } cases[] = {
        {"straight ahead", {0, 0, 10}, {0, 0, 0}, 0, {1, 2, -7}},
        {"from +x", {5, 0, 0}, {0, 0, 0}, 0, {-3, 2, -4}},
        {"point of rotation off the origin", {2, 2, 10}, {2, 2, 0}, 0, {-1, 0, -7}},
        {"turned a quarter about the screen's y axis", {0, 0, 10}, {0, 0, 0}, 90, {3, 2, -11}},
    };
    const TBox em = GlyphBox('X');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera = PlacedCamera(c.eye, c.point, {0, 1, 0});
        camera->Rotate(0, c.turnAboutScreenY, 0);
        cameraRef = camera.get();
        const TBox box = BoundingBox(Label("X", position));
        ASSERT_FALSE(box.Empty());
        // The default size 36 gives 3.6 units per em. In depth the face is the nearest part, and
        // the body of a tenth of an em reaches 0.36 further back.
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_NEAR(box.min[axis], c.origin[axis] + 3.6 * em.min[axis], 1e-3);
            EXPECT_NEAR(box.max[axis], c.origin[axis] + 3.6 * em.max[axis], 1e-3);
        }
        EXPECT_NEAR(box.max[2], c.origin[2], 1e-3);
        EXPECT_NEAR(box.min[2], c.origin[2] - 0.36, 1e-3);
    }
}

TEST_F(MyFontDrawTest, FontSizeScalesTheLabel) {
    const TBox em = GlyphBox('X');
    // No BuildFont follows the size change, so the size has to show in the next drawing by itself:
    // 10 gives one unit per em, 72 gives 7.2.
    for (int size : {36, 10, 72}) {
        SCOPED_TRACE(size);
        font->SetFontSize(size);
        const TBox box = BoundingBox(Label("X", {0, 0, 0}));
        EXPECT_NEAR(box.max[1] - box.min[1], size / 10.0 * (em.max[1] - em.min[1]), 1e-3);
        EXPECT_NEAR(box.max[0] - box.min[0], size / 10.0 * (em.max[0] - em.min[0]), 1e-3);
    }
}

TEST_F(MyFontDrawTest, LabelTakesTheFontsColourAndLeavesTheCurrentOne) {
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    font->SetColor({0, 0, 1, 0.5f});
    const auto polygons = Label("Objekt", {0, 0, 0});
    ASSERT_FALSE(polygons.empty());
    for (const auto& polygon : polygons) {
        for (const auto& color : polygon.colors) {
            ASSERT_EQ(color, (std::array<float, 4>{0, 0, 1, 0.5f}));
        }
    }
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[0], 0.25f);
    EXPECT_EQ(current[2], 0.75f);
}

// Whether it draws or not, a label leaves every OpenGL state as it found it.
TEST_F(MyFontDrawTest, LabelLeavesTheOpenGLStateAlone) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* text;
        bool draws;
    } cases[] = {
        {"a label", [] {}, "X (Rotationsachse)", true},
        {"disabled", [this] { font->SetEnabled(false); }, "X", false},
        {"no text", [] {}, nullptr, false},
        {"empty text", [] {}, "", false},
        {"blanks only", [] {}, "   ", false},
        {"lists freed", [this] { font->FreeLists(); }, "X", false},
        {"never built",
         [this] {
             font = std::make_unique<TMyFont>(&owner);
             font->SetDefaults();
             font->SetEnabled(true);
         },
         "X", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up afresh for each row, as a row may disable, empty or replace the
        // font.
        SetUp();
        c.prepare();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-20, 20, -20, 20, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(1, 2, 3);
        glColor4f(0, 1, 0, 1);
        // Matrices, colour and list base now differ from OpenGL's initial values, so a label that
        // merely reset them would be noticed.
        glListBase(7);
        const TGLState before = CurrentState();
        // Drawn once outside CapturePolygons, so that the comparison sees the effect of DrawText
        // alone.
        font->DrawText(c.text, {0, 0, 0}, &cameraRef);
        EXPECT_EQ(CurrentState(), before);
        const auto polygons = CapturePolygons([&] {
            font->DrawText(c.text, {0, 0, 0}, &cameraRef);
        });
        EXPECT_EQ(polygons.empty(), !c.draws);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// With colour tracking on, what is drawn after a label takes its own colour, not the label's.
TEST_F(MyFontDrawTest, LabelLeavesColourTrackingWorking) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // With this on, glColor feeds the material. A label that left tracking off, or its own red in
    // the material, would tint the triangle below.
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0, 0, 1);
    font->SetColor({1, 0, 0, 1});
    ASSERT_FALSE(Label("X", {0, 0, 0}).empty());
    const auto after = CapturePolygons([] {
        glLoadIdentity();
        glColor3f(0, 0, 1);
        glBegin(GL_TRIANGLES);
        // The normal points along +z, straight at the default direction of GL_LIGHT0, so the blue
        // comes out bright.
        glNormal3f(0, 0, 1);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        glEnd();
    });
    glPopAttrib();
    ASSERT_EQ(after.size(), 1u);
    for (const auto& color : after.front().colors) {
        EXPECT_EQ(color[0], 0.0f);
        EXPECT_GT(color[2], 0.5f);
    }
}

namespace {

bool SamePolygons(const std::vector<TCapturedPolygon>& a, const std::vector<TCapturedPolygon>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TCapturedPolygon& x, const TCapturedPolygon& y) {
                          return x.points == y.points && x.colors == y.colors;
                      });
}

}  // namespace

// A font that builds only some glyphs at once draws every text as the font built whole does:
// a text builds what it lacks before it is drawn, and the glyphs left over, built one by one,
// end as the same lists with the same metrics.
TEST_F(MyFontDrawTest, GlyphsBuiltLaterDrawAsTheWholeBuild) {
    TMyFont later(&owner);
    later.SetDefaults();
    later.SetEnabled(true);
    later.SetColor({1, 0, 0, 1});
    later.BuildFont("Times New Roman", nullptr, "XY");
    EXPECT_TRUE(later.GlyphsPending());
    const auto drawnLater = CapturePolygons([&] {
        later.DrawText("XYZebra 1", {1, 2, 3}, &cameraRef);
    });
    const auto drawnWhole = Label("XYZebra 1", {1, 2, 3});
    ASSERT_FALSE(drawnWhole.empty());
    EXPECT_TRUE(SamePolygons(drawnLater, drawnWhole));

    int slices = 0;
    // The limit ends the loop should the font never finish. The text has nine different
    // characters, so of the codes 0 to 254 at most 246 are left, within the 247 allowed below.
    while (later.GlyphsPending() && slices < 300) {
        later.BuildPendingGlyph();
        ++slices;
    }
    EXPECT_FALSE(later.GlyphsPending());
    EXPECT_LE(slices, 255 - 8) << "the glyphs built already are not built again";
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto c = static_cast<unsigned char>(code);
        // Compared byte for byte, so even a rounding difference between the two ways of building
        // fails.
        EXPECT_EQ(
            std::memcmp(&later.GlyphMetrics(c), &font->GlyphMetrics(c), sizeof(TGlyphMetricsFloat)),
            0);
        const auto ours = CapturePolygons([&] {
            glLoadIdentity();
            glCallList(later.ListBase() + c);
        });
        EXPECT_TRUE(SamePolygons(ours, CapturePolygons([&] {
                                     glLoadIdentity();
                                     glCallList(font->ListBase() + c);
                                 })));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
