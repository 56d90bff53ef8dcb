// How the user looks at the model: the model alone (H), the background (B), the help texts
// folded away (P), the standard views (1, 3, 7, Ctrl), the orthographic projection (5), the mode
// notices and the mouse mapping with its remembered settings, on a real window.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/Language.h"
#include "app/Unit1.h"
#include "app/ViewModes.h"
#include "camera/Camera.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/ModelFiles.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

// A box from -1 to 1 whose six sides have six colours: +X red, -X cyan, +Y green, -Y magenta,
// +Z blue, -Z yellow. Each side is two triangles wound outward.
const char* const kMarkedBoxMtl =
    "newmtl px\nKd 1 0 0\nnewmtl nx\nKd 0 1 1\nnewmtl py\nKd 0 1 0\n"
    "newmtl ny\nKd 1 0 1\nnewmtl pz\nKd 0 0 1\nnewmtl nz\nKd 1 1 0\n";
const char* const kMarkedBoxObj =
    "mtllib marked.mtl\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "usemtl px\nf 2 3 7\nf 2 7 6\n"
    "usemtl nx\nf 1 5 8\nf 1 8 4\n"
    "usemtl py\nf 4 8 7\nf 4 7 3\n"
    "usemtl ny\nf 1 2 6\nf 1 6 5\n"
    "usemtl pz\nf 5 6 7\nf 5 7 8\n"
    "usemtl nz\nf 1 4 3\nf 1 3 2\n";

// Which of red, green and blue stand out in a lit colour: "r", "gb", "rb" ...
std::string Channels(TRgb c) {
    const int most = std::max({c.r, c.g, c.b});
    std::string on;
    if (most < 20) {
        return "dark";
    }
    for (const auto& [value, name] : {std::pair{c.r, 'r'}, {c.g, 'g'}, {c.b, 'b'}}) {
        if (value > most * 6 / 10) {
            on += name;
        }
    }
    return on;
}

const QColor kBlack(0, 0, 0);

class ViewModes : public ModelWindowTest {
  protected:
    void SetUp() override {
        ModelWindowTest::SetUp();
        TBackground black;
        black.kind = TBackground::TKind::Plain;
        black.colour = kBlack;
        form->SetBackground(black);
    }

    bool OpenMarkedBox() {
        Write("marked.mtl", kMarkedBoxMtl);
        return Open(Write("marked.obj", kMarkedBoxObj));
    }

    FrontBuffer Shown(bool left) {
        form->DrawWholeFrame();
        return left ? FrontBuffer(form->DCLeft, form->RCLeft)
                    : FrontBuffer(form->DCRight, form->RCRight);
    }

    // Where a view shows a scene point, from the bottom left as OpenGL counts, after a frame.
    QPointF Projected(bool left, double x, double y, double z) {
        const TCamera& camera = left ? *form->CameraLeft : *form->CameraRight;
        MakeCurrent(left ? form->DCLeft : form->DCRight, left ? form->RCLeft : form->RCRight);
        TMatrix4 projection{};
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        TMatrix4 modelview = camera.ViewMatrix->Matrix;
        const TVector3& p = camera.PointOfRotation;
        for (int row = 0; row < 3; ++row) {
            modelview[12 + row] -=
                modelview[row] * p.x + modelview[4 + row] * p.y + modelview[8 + row] * p.z;
        }
        double wx = 0, wy = 0, wz = 0;
        gluProject(x, y, z, modelview.data(), projection.data(), viewport, &wx, &wy, &wz);
        return {wx, wy};
    }

    // The screen box of the cube -h..h in a view.
    QRectF ShownBox(bool left, double h) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const double x : {-h, h}) {
            for (const double y : {-h, h}) {
                for (const double z : {-h, h}) {
                    const QPointF at = Projected(left, x, y, z);
                    x0 = std::min(x0, at.x());
                    y0 = std::min(y0, at.y());
                    x1 = std::max(x1, at.x());
                    y1 = std::max(y1, at.y());
                }
            }
        }
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }

    TMatrix4 Projection(bool left) {
        form->DrawWholeFrame();
        MakeCurrent(left ? form->DCLeft : form->DCRight, left ? form->RCLeft : form->RCRight);
        TMatrix4 projection{};
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        return projection;
    }
};

}  // namespace

// H: with a model open nothing but the model is drawn in either view (a small box in its own
// units, the scene's objects far around it); H again brings them back.
TEST_F(ViewModes, TheModelAloneHidesTheScenesObjectsInBothViews) {
    form->KeepModelUnits(true);
    ASSERT_TRUE(Open(Write("small.obj", ModelFiles::ObjBox(1))));
    const auto outsideBox = [&](bool left) {
        const FrontBuffer shown = Shown(left);
        const QRectF box = ShownBox(left, 1).adjusted(-2, -2, 2, 2);
        int count = 0;
        for (int y = 0; y < shown.Height(); ++y) {
            for (int x = 0; x < shown.Width(); ++x) {
                count += shown.At(x, y) != TRgb{0, 0, 0} && !box.contains(x + 0.5, y + 0.5);
            }
        }
        return count;
    };
    for (const bool left : {true, false}) {
        EXPECT_GT(outsideBox(left), 2000) << "the scene around the model, left " << left;
    }
    Key(form.get(), Qt::Key_H);
    EXPECT_TRUE(form->ModelOnly());
    for (const bool left : {true, false}) {
        EXPECT_EQ(outsideBox(left), 0) << "left " << left;
        // The model itself still shows.
        EXPECT_GT(Shown(left).Count([](TRgb c) { return c != TRgb{0, 0, 0}; }), 50);
    }
    EXPECT_EQ(form->Notice()->text(), "nur das Modell");
    Key(form.get(), Qt::Key_H);
    EXPECT_FALSE(form->ModelOnly());
    EXPECT_GT(outsideBox(true), 2000);
}

// Without a model H hides nothing and says why; --model-only waits for a model.
TEST_F(ViewModes, WithoutAModelHHidesNothing) {
    const FrontBuffer left = Shown(true);
    const FrontBuffer right = Shown(false);
    Key(form.get(), Qt::Key_H);
    EXPECT_TRUE(form->Notice()->isVisible());
    EXPECT_EQ(form->Notice()->text(), "kein Modell offen: die Szene bleibt");
    EXPECT_EQ(DifferentPixels(left, Shown(true)), 0);
    EXPECT_EQ(DifferentPixels(right, Shown(false)), 0);
    form->SetModelOnly(true);
    EXPECT_EQ(DifferentPixels(left, Shown(true)), 0);
    EXPECT_EQ(DifferentPixels(right, Shown(false)), 0);
}

// Each standard view shows, at the middle of both views, the side it names, taken in the frame
// the model is drawn in; the keypad counts with NumLock off too.
TEST_F(ViewModes, EachStandardViewShowsTheSideItNames) {
    ASSERT_TRUE(OpenMarkedBox());
    form->SetModelOnly(true);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        TUpAxis up;
        const char* expected;  // the side's colour
        const char* notice;
    } cases[] = {
        {Qt::Key_1, Qt::KeypadModifier, 2, "b", "Ansicht: vorn"},
        {Qt::Key_End, Qt::KeypadModifier, 2, "b", "Ansicht: vorn"},
        {Qt::Key_1, Qt::ControlModifier, 2, "rg", "Ansicht: hinten"},
        {Qt::Key_End, Qt::KeypadModifier | Qt::ControlModifier, 2, "rg", "Ansicht: hinten"},
        {Qt::Key_3, Qt::NoModifier, 2, "r", "Ansicht: rechts"},
        {Qt::Key_PageDown, Qt::KeypadModifier, 2, "r", "Ansicht: rechts"},
        {Qt::Key_3, Qt::ControlModifier, 2, "gb", "Ansicht: links"},
        {Qt::Key_7, Qt::KeypadModifier, 2, "g", "Ansicht: oben"},
        {Qt::Key_Home, Qt::KeypadModifier, 2, "g", "Ansicht: oben"},
        {Qt::Key_7, Qt::ControlModifier, 2, "rb", "Ansicht: unten"},
        // Z up: the front is the file's -Y side, the top its +Z side.
        {Qt::Key_1, Qt::NoModifier, 3, "rb", "Ansicht: vorn"},
        {Qt::Key_7, Qt::NoModifier, 3, "b", "Ansicht: oben"},
        {Qt::Key_3, Qt::NoModifier, 3, "r", "Ansicht: rechts"},
    };
    for (const auto& c : cases) {
        form->SetModelUp(c.up);
        form->CameraLeft->Rotate(30, 40, 0);  // from somewhere else
        Key(form.get(), c.key, c.modifiers);
        const std::string what = std::to_string(c.key) + " " + c.notice;
        EXPECT_EQ(form->Notice()->text().toStdString(), c.notice) << what;
        for (const bool left : {true, false}) {
            const FrontBuffer shown = Shown(left);
            EXPECT_EQ(Channels(shown.At(shown.Width() / 2, shown.Height() / 2)), c.expected)
                << what << (left ? " left" : " right");
            // Framed: the whole box inside the view, over much of it.
            const QRectF box = ShownBox(left, 10);
            EXPECT_TRUE(QRectF(0, 0, shown.Width(), shown.Height()).contains(box)) << what;
            EXPECT_GT(box.width(), shown.Width() * 0.4) << what;
        }
        // Both cameras placed alike; the right one keeps its smaller steps.
        EXPECT_NEAR(form->CameraLeft->ViewMatrix->Matrix[10],
                    form->CameraRight->ViewMatrix->Matrix[10], 1e-9);
        EXPECT_EQ(form->CameraRight->SpeedFactor, RightSpeedFactor);
    }
    // The main block's Page Down still moves the point of rotation.
    const TVector3 before = form->CameraLeft->PointOfRotation;
    Key(form.get(), Qt::Key_PageDown);
    EXPECT_NE(form->CameraLeft->PointOfRotation.z, before.z);
}

// 5: orthographic; F frames, the wheel makes the view smaller or larger, and a double click picks
// the point drawn there. 5 again: perspective.
TEST_F(ViewModes, OrthographicKeepsFramingThePickAndTheWheel) {
    ASSERT_TRUE(Open(Write("box.obj", ModelFiles::ObjBox(1))));
    Key(form.get(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_TRUE(form->Orthographic());
    EXPECT_EQ(form->Notice()->text(), "orthografisch");
    for (const bool left : {true, false}) {
        const TMatrix4 projection = Projection(left);
        EXPECT_EQ(projection[11], 0.0);
        EXPECT_EQ(projection[15], 1.0);
    }
    Key(form.get(), Qt::Key_1);
    // Parallel: the box's front and back faces cover each other.
    for (const bool left : {true, false}) {
        EXPECT_NEAR(Projected(left, 10, 10, 10).x(), Projected(left, 10, 10, -10).x(), 1e-6);
    }
    const FrontBuffer shown = Shown(true);
    const QPoint middle(shown.Width() / 2, shown.Height() / 2);
    // Picked on the front face (z = 10 once fitted), where the pointer is.
    QTest::mouseDClick(ViewWindow(form->DCLeft), Qt::LeftButton, {},
                       QPoint(middle.x() + 20, shown.Height() - 1 - middle.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    const TVector3 picked = form->CameraLeft->PointOfRotation;
    EXPECT_NEAR(picked.z, 10.0, 0.05);
    const QPointF back = Projected(true, picked.x, picked.y, picked.z);
    EXPECT_NEAR(back.x(), middle.x() + 20.5, 0.5);

    // The wheel: a notch in makes the box larger.
    const double before = ShownBox(true, 10).width();
    QWindow* surface = ViewWindow(form->DCLeft);
    const QPointF at(middle.x(), middle.y());
    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &wheel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    form->DrawWholeFrame();
    EXPECT_GT(ShownBox(true, 10).width(), before * 1.1);

    // F: the box in both views again, over most of them.
    Key(form.get(), Qt::Key_F);
    for (const bool left : {true, false}) {
        const FrontBuffer view = Shown(left);
        const QRectF box = ShownBox(left, 10);
        EXPECT_TRUE(QRectF(0, 0, view.Width(), view.Height()).contains(box));
        EXPECT_GT(box.width(), view.Width() * 0.45);
    }

    Key(form.get(), Qt::Key_5);
    EXPECT_FALSE(form->Orthographic());
    EXPECT_EQ(Projection(true)[11], -1.0);
}

// Every mode key names its new state for a while in the notice line, not on standard error; a
// new notice replaces the one shown.
TEST_F(ViewModes, AModeKeyNamesItsNewState) {
    ASSERT_TRUE(Open(Write("box.obj", ModelFiles::ObjBox(1))));
    const struct {
        int key;
        const char* notice;
    } keys[] = {
        {Qt::Key_W, "Schattiert mit Kanten"},
        {Qt::Key_W, "Drahtgitter"},
        {Qt::Key_W, "Schattiert"},
        {Qt::Key_V, "oben: +Z"},
        {Qt::Key_V, "oben: -Y"},
        {Qt::Key_I, "Mausrad umgekehrt"},
        {Qt::Key_I, "Mausrad wieder normal"},
        {Qt::Key_H, "nur das Modell"},
        {Qt::Key_B, "Hintergrund: Verlauf"},
        {Qt::Key_B, "Hintergrund: Himmel"},
        {Qt::Key_B, "Hintergrund: einfarbig"},
        {Qt::Key_P, "Hilfe eingeklappt"},
        {Qt::Key_P, "Hilfe ausgeklappt"},
        {Qt::Key_5, "orthografisch"},
        {Qt::Key_7, "Ansicht: oben"},
    };
    StderrCapture stderrCapture;
    for (const auto& k : keys) {
        Key(form.get(), k.key);
        EXPECT_TRUE(form->Notice()->isVisible()) << k.notice;
        EXPECT_EQ(form->Notice()->text().toStdString(), k.notice);
    }
    EXPECT_EQ(stderrCapture.Finish(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Notice()->isVisible(); }, 4000));

    // In the user's language.
    ASSERT_TRUE(UseLanguage("en"));
    Key(form.get(), Qt::Key_W);
    const QString english = form->Notice()->text();
    UseLanguage("de");
    EXPECT_EQ(english, "Shaded with edges");
}

// P folds the help texts away: the views take their room, both halves as before, the radio group
// stays above the info line, and the window may be smaller; P again puts all back.
TEST_F(ViewModes, PFoldsTheHelpTextsAway) {
    const QRect left = form->Panel1->geometry();
    const QRect right = form->Panel2->geometry();
    const QRect group = form->RGLightBeforeRotation->geometry();
    const QSize least = form->minimumSize();
    Key(form.get(), Qt::Key_P);
    EXPECT_TRUE(form->HelpFolded());
    for (const QLabel* label : form->HelpLabels()) {
        EXPECT_FALSE(label->isVisible()) << label->text().toStdString();
    }
    EXPECT_TRUE(form->RGLightBeforeRotation->isVisible());
    EXPECT_EQ(form->Panel1->height(), left.height() + 112);
    EXPECT_EQ(form->Panel1->width(), left.width());
    EXPECT_EQ(form->Panel2->geometry().adjusted(0, 0, 0, -112), right);
    EXPECT_GT(form->RGLightBeforeRotation->y(), form->Panel1->geometry().bottom());
    EXPECT_LT(form->RGLightBeforeRotation->geometry().bottom(), form->InfoLine->y());
    EXPECT_LT(form->minimumSize().height(), least.height());
    EXPECT_GE(form->minimumSize().width(), group.width());
    // The views draw into their new size.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ViewWindow(form->DCLeft)->height() == form->Panel1->height(); }));
    EXPECT_EQ(Shown(true).Height(), form->Panel1->PixelSize().height());
    Key(form.get(), Qt::Key_P);
    EXPECT_EQ(form->Panel1->geometry(), left);
    EXPECT_EQ(form->Panel2->geometry(), right);
    EXPECT_EQ(form->RGLightBeforeRotation->geometry(), group);
    EXPECT_EQ(form->minimumSize(), least);
    for (const QLabel* label : form->HelpLabels()) {
        EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
    }
}

// --mouse viewer: the left button turns and the right one moves; twincam: the other way round.
// The mapping, the background and the folded help texts are remembered in the settings folder.
TEST_F(ViewModes, TheMouseMappingSwitchesAndIsRemembered) {
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QWindow* surface = ViewWindow(form->DCLeft);
    // True when a drag with the button turned the camera (else it only moved it).
    const auto turns = [&](Qt::MouseButton button) {
        const TMatrix4 before = form->CameraLeft->ViewMatrix->Matrix;
        QTest::mousePress(surface, button, {}, QPoint(100, 100));
        QTest::mouseMove(surface, QPoint(140, 120));
        QTest::mouseRelease(surface, button, {}, QPoint(140, 120));
        const TMatrix4 after = form->CameraLeft->ViewMatrix->Matrix;
        EXPECT_NE(before, after);
        return std::abs(after[0] - before[0]) > 1e-6;
    };
    EXPECT_FALSE(turns(Qt::LeftButton));
    EXPECT_TRUE(turns(Qt::RightButton));

    form->RememberViewSettings(true);
    form->SetMouseMapping(TMouseMapping::Viewer);
    EXPECT_TRUE(turns(Qt::LeftButton));
    EXPECT_FALSE(turns(Qt::RightButton));
    EXPECT_FALSE(turns(Qt::MiddleButton));
    Key(form.get(), Qt::Key_B);
    Key(form.get(), Qt::Key_P);
    EXPECT_TRUE(QFileInfo::exists(config.filePath("twincam/twincam.conf")));

    // The next start: what was chosen, not the language.
    const TViewSettings remembered = LoadViewSettings();
    EXPECT_EQ(remembered, form->ViewSettings());
    EXPECT_EQ(remembered.mouse, TMouseMapping::Viewer);
    EXPECT_EQ(remembered.background.kind, TBackground::TKind::Gradient);
    EXPECT_TRUE(remembered.helpFolded);
    TForm1 next;
    next.UseViewSettings(LoadViewSettings());
    EXPECT_EQ(next.MouseMapping(), TMouseMapping::Viewer);
    EXPECT_TRUE(next.HelpFolded());

    // Back to the designed mapping, remembered too; a window that does not remember writes
    // nothing.
    form->SetMouseMapping(TMouseMapping::Twincam);
    EXPECT_FALSE(turns(Qt::LeftButton));
    EXPECT_EQ(LoadViewSettings().mouse, TMouseMapping::Twincam);
    next.SetHelpFolded(false);
    EXPECT_TRUE(LoadViewSettings().helpFolded);
    qputenv("XDG_CONFIG_HOME", previous);
}

// The new options, and what is a usage error among their values.
TEST(ViewOptions, TheCommandLineReadsTheViewOptions) {
    const struct {
        QStringList arguments;
        const char* error;  // empty: accepted
    } cases[] = {
        {{"--background", "sky"}, ""},
        {{"--background", "gradient"}, ""},
        {{"--background", "#1a2B3c"}, ""},
        {{"--background", "red"},
         "twincam: --background needs sky, gradient or a colour #rrggbb, not 'red'. See "
         "'twincam --help'.\n"},
        {{"--background", "#123"}, "not '#123'"},
        {{"--background", "#12345g"}, "not '#12345g'"},
        {{"--background", ""}, "not ''"},
        {{"--background"}, "Missing value after '--background'"},
        {{"--view", "top"}, ""},
        {{"--view", "up"},
         "twincam: --view needs one of front, back, left, right, top, bottom, not 'up'. See "
         "'twincam --help'.\n"},
        {{"--mouse", "viewer"}, ""},
        {{"--mouse", "blender"}, "--mouse needs twincam or viewer, not 'blender'."},
        {{"--model-only", "--ortho"}, ""},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        if (std::string(c.error).empty()) {
            EXPECT_FALSE(line.exit) << what << ": " << line.error.toStdString();
            continue;
        }
        EXPECT_TRUE(line.exit) << what;
        EXPECT_EQ(line.exitCode, 2) << what;
        EXPECT_EQ(line.error.count('\n'), 1) << what;
        EXPECT_NE(line.error.toStdString().find(c.error), std::string::npos)
            << what << ": " << line.error.toStdString();
    }
    const TCommandLine line = ParseCommandLine(
        {"twincam", "--background=#1a2B3c", "--view", "left", "--mouse", "viewer", "--ortho"});
    ASSERT_TRUE(line.background.has_value());
    EXPECT_EQ(line.background->kind, TBackground::TKind::Plain);
    EXPECT_EQ(line.background->colour, QColor(0x1a, 0x2b, 0x3c));
    EXPECT_EQ(line.view, TViewSide::Left);
    EXPECT_EQ(line.mouse, TMouseMapping::Viewer);
    EXPECT_TRUE(line.ortho);
    EXPECT_FALSE(line.modelOnly);
    const TCommandLine plain = ParseCommandLine({"twincam"});
    EXPECT_FALSE(plain.background || plain.view || plain.mouse || plain.ortho || plain.modelOnly);
    const QString help = ParseCommandLine({"twincam", "--help"}).output;
    for (const char* option : {"--model-only", "--background", "--ortho", "--view", "--mouse"}) {
        EXPECT_TRUE(help.contains(option)) << option;
    }
}
