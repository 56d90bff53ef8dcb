// What a viewer of the user's models offers: the wheel zooms toward the pointer, the title and an
// info line tell what is open, a changed file is read again, F1 lists every input.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/HelpWindow.h"
#include "app/Language.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelLoader.h"
#include "platform/InputCodes.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/ModelFiles.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

bool Orange(TRgb p) {
    return p.r > 2 * p.b + 40 && p.g > p.b + 20;
}

class Viewer : public ModelWindowTest {
  protected:
    // An orange box filling the wire cube.
    QString WriteBox(const QString& name = "box.obj") {
        Write("box.mtl", ModelFiles::Mtl(QColor(255, 128, 0)));
        return Write(name, ModelFiles::ObjBox(1, "box.mtl"));
    }

    void Wheel(TDeviceContext dc, QPoint at, int delta, Qt::KeyboardModifiers modifiers = {}) {
        QWindow* surface = ViewWindow(dc);
        QWheelEvent event(at, surface->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &event);
    }

    // Where the view draws a scene point, in panel coordinates.
    QPointF Projected(bool left, const TVector3& point) {
        EXPECT_TRUE(left ? MakeCurrent(form->DCLeft, form->RCLeft)
                         : MakeCurrent(form->DCRight, form->RCRight));
        const TCamera* camera = left ? form->CameraLeft : form->CameraRight;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        camera->ApplyView();
        GLdouble modelview[16] = {};
        GLdouble projection[16] = {};
        GLint viewport[4] = {};
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble x = 0, y = 0, z = 0;
        gluProject(point.x, point.y, point.z, modelview, projection, viewport, &x, &y, &z);
        const double ratio = (left ? form->Panel1 : form->Panel2)->devicePixelRatioF();
        return {x / ratio, (viewport[3] - y) / ratio};
    }

    // The longest run of model pixels along the row through the middle of a view.
    int ModelWidth(TDeviceContext dc, TRenderingContext rc) {
        form->FormPaint();
        const FrontBuffer view(dc, rc);
        int longest = 0;
        int run = 0;
        for (int x = 0; x < view.Width(); ++x) {
            run = Orange(view.At(x, view.Height() / 2)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
};

}  // namespace

TEST_F(Viewer, TheTitleNamesTheProgramAndTheFile) {
    EXPECT_EQ(form->windowTitle(), "twincam");
    ASSERT_TRUE(Open(WriteBox("part.obj")));
    EXPECT_EQ(form->windowTitle(), "part.obj - twincam");
}

// The point under the pointer stays under it, a notch at a time and with Ctrl, in the view
// under the pointer; the eye closes in by its share and never reaches the surface.
TEST_F(Viewer, TheWheelZoomsTowardThePointUnderThePointer) {
    ASSERT_TRUE(Open(WriteBox()));
    form->FrameScene();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left view" : "right view");
        TPanel* panel = left ? form->Panel1 : form->Panel2;
        const TDeviceContext dc = left ? form->DCLeft : form->DCRight;
        TCamera* camera = left ? form->CameraLeft : form->CameraRight;
        const QPoint at(panel->width() / 2 + panel->width() / 10, panel->height() / 2 - 20);
        const std::optional<TVector3> point = form->ScenePointAt(panel, at.x(), at.y());
        ASSERT_TRUE(point.has_value());
        const TVector3 pivot = camera->PointOfRotation;
        double distance = VectorLength(SubtractVectors(*point, camera->EyePosition()));
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(),
              Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            Wheel(dc, at, 120, modifiers);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
            const QPointF shown = Projected(left, *point);
            EXPECT_NEAR(shown.x(), at.x() + 0.5, 1.0);
            EXPECT_NEAR(shown.y(), at.y() + 0.5, 1.0);
            const double now = VectorLength(SubtractVectors(*point, camera->EyePosition()));
            const double share = (modifiers ? kWheelZoomFastShare : kWheelZoomShare) *
                                 (left ? 1.0 : RightSpeedFactor);
            // The point is read anew from the depth buffer each notch.
            EXPECT_NEAR(now, distance * (1 - share), 1e-4 * distance);
            distance = now;
        }
        EXPECT_EQ(camera->PointOfRotation.x, pivot.x);
        EXPECT_EQ(camera->PointOfRotation.z, pivot.z);
        // Forty fast notches more: the surface stays ahead and under the pointer.
        for (int i = 0; i < 40; ++i) {
            Wheel(dc, at, 120, Qt::ControlModifier);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
        const TVector3 eye = camera->EyePosition();
        const TVector3 ahead = SubtractVectors(*point, eye);
        EXPECT_GT(VectorLength(ahead), 0.1);
        const TVector3 z = camera->GetCameraZAxis();  // points back, toward the viewer
        EXPECT_LT(ahead.x * z.x + ahead.y * z.y + ahead.z * z.z, 0.0);
        const std::optional<TVector3> still = form->ScenePointAt(panel, at.x(), at.y());
        ASSERT_TRUE(still.has_value()) << "the surface was passed";
        EXPECT_LT(VectorLength(SubtractVectors(*still, *point)), 0.05);
        form->FrameScene();
    }
}

// Ten notches at the framed model make it at least half as large again in the slower view: on
// screen (the box's diagonal, projected) and in its pixels, as far as the view holds them.
TEST_F(Viewer, TenNotchesEnlargeAFramedModel) {
    ASSERT_TRUE(Open(WriteBox()));
    form->FrameScene();
    const auto diagonal = [&] {
        const QPointF a = Projected(false, MakeVector(-10, -10, -10));
        const QPointF b = Projected(false, MakeVector(10, 10, -10));
        return std::hypot(a.x() - b.x(), a.y() - b.y());
    };
    const double before = diagonal();
    const int pixelsBefore = ModelWidth(form->DCRight, form->RCRight);
    ASSERT_GT(pixelsBefore, 10);
    const QPoint middle(form->Panel2->width() / 2, form->Panel2->height() / 2);
    for (int i = 0; i < 10; ++i) {
        Wheel(form->DCRight, middle, 120);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_GE(diagonal(), 1.5 * before);
    EXPECT_GE(ModelWidth(form->DCRight, form->RCRight),
              std::min(1.5 * pixelsBefore, form->Panel2->width() - 4.0));
    // Out again by as many notches: where it was.
    for (int i = 0; i < 10; ++i) {
        Wheel(form->DCRight, middle, -120);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_NEAR(diagonal(), before, 1e-3 * before);
}

// With the right button held the wheel rolls, as without a model.
TEST_F(Viewer, TheRightButtonAndTheWheelStillRoll) {
    ASSERT_TRUE(Open(WriteBox()));
    const TVector3 eye = form->CameraLeft->EyePosition();
    const TVector3 zBefore = form->CameraLeft->GetCameraZAxis();
    const TMatrix4 before = form->CameraLeft->ViewMatrix->Matrix;
    QWindow* surface = ViewWindow(form->DCLeft);
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(100, 100));
    Wheel(form->DCLeft, QPoint(100, 100), 120);
    QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(100, 100));
    const TVector3 after = form->CameraLeft->EyePosition();
    EXPECT_NEAR(VectorLength(SubtractVectors(after, eye)), 0.0, 1e-9);
    const TVector3 z = form->CameraLeft->GetCameraZAxis();
    EXPECT_NEAR(z.x, zBefore.x, 1e-9);
    EXPECT_NEAR(z.y, zBefore.y, 1e-9);
    EXPECT_NEAR(z.z, zBefore.z, 1e-9);
    EXPECT_NE(form->CameraLeft->ViewMatrix->Matrix, before);
}

namespace {

bool Blue(TRgb p) {
    return p.b > p.r + 60 && p.b > p.g + 60;
}

int CountIn(TForm1& form, const std::function<bool(TRgb)>& test) {
    form.FormPaint();
    return FrontBuffer(form.DCLeft, form.RCLeft).Count(test);
}

void Replace(const QString& path, const QByteArray& bytes, bool renameOver) {
    const QString written = renameOver ? path + ".part" : path;
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // In two pieces, as a writer at work leaves it in between.
    file.write(bytes.left(bytes.size() / 2));
    file.flush();
    QTest::qWait(20);
    file.write(bytes.mid(bytes.size() / 2));
    file.close();
    if (renameOver) {
        ASSERT_EQ(std::rename(QFile::encodeName(written).constData(),
                              QFile::encodeName(path).constData()),
                  0);
    }
}

}  // namespace

// F5 reads the file again (here its material changed beside it) and the cameras stay put.
TEST_F(Viewer, F5ReadsTheFileAgainKeepingTheCameras) {
    EXPECT_FALSE(form->ReloadModel()) << "nothing open";
    const QString path = WriteBox();
    ASSERT_TRUE(Open(path));
    form->FormKeyDown(form.get(), KeyLeft, ssShift);
    const TMatrix4 camera = form->CameraLeft->ViewMatrix->Matrix;
    const int blueBefore = CountIn(*form, Blue);  // the z axis
    Write("box.mtl", ModelFiles::Mtl(QColor(0, 0, 255)));
    ASSERT_TRUE(WaitForOpen([&] { QTest::keyClick(form.get(), Qt::Key_F5); }));
    EXPECT_GT(CountIn(*form, Blue), blueBefore + 5000);
    EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, camera);
    EXPECT_EQ(form->windowTitle(), "box.obj - twincam");
}

// The file written anew in place, or renamed over, is read again by itself once the writing
// settled; a file that became unreadable is said, and the model shown stays.
TEST_F(Viewer, AChangedFileIsReadAgainByItself) {
    const QString path = WriteBox();
    Write("blue.mtl", ModelFiles::Mtl(QColor(0, 0, 255)));
    ASSERT_TRUE(Open(path));
    for (const bool renameOver : {false, true}) {
        SCOPED_TRACE(renameOver ? "renamed over" : "written anew");
        const bool blue = !renameOver;
        QSignalSpy opened(form.get(), &TForm1::ModelOpened);
        Replace(path, ModelFiles::ObjBox(1, blue ? "blue.mtl" : "box.mtl"), renameOver);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 20000));
        ProcessEventsFor(800);
        EXPECT_EQ(opened.size(), 1) << "one read for one change";
        EXPECT_EQ(CountIn(*form, Blue) > 5000, blue);
        EXPECT_EQ(CountIn(*form, Orange) > 5000, !blue);
    }
    QSignalSpy failed(form.get(), &TForm1::ModelFailed);
    Replace(path, "solid nothing\n", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() == 1; }, 20000));
    EXPECT_TRUE(boxes.isEmpty()) << "a failed reload is a notice";
    EXPECT_TRUE(form->ModelShown());
    EXPECT_GT(CountIn(*form, Orange), 5000);
    // Written right again, it shows again: the watch goes on after a failure.
    QSignalSpy opened(form.get(), &TForm1::ModelOpened);
    Replace(path, ModelFiles::ObjBox(1, "blue.mtl"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 20000));
    EXPECT_GT(CountIn(*form, Blue), 5000);
}

namespace {

// The first column of the README's table of keys and mouse actions.
QStringList ReadmeInputs() {
    QFile readme(QString(TWINCAM_ASSETS_DIR) + "/../README.md");
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    QStringList inputs;
    bool inTable = false;
    for (const QString& line : lines) {
        if (line.startsWith("## ")) {
            inTable = line == "## Controls";
            continue;
        }
        if (inTable && line.startsWith("| ") && !line.startsWith("| Input |")) {
            inputs << line.section('|', 1, 1).trimmed();
        }
    }
    return inputs;
}

QStringList HelpInputs(const THelpWindow& help) {
    QStringList inputs;
    for (const auto& entry : help.Entries()) {
        inputs << entry.first;
    }
    return inputs;
}

}  // namespace

namespace {

// The help window opens beside the main window, as the dialogs do, and none of its rows is
// taller than its wrapped text and a line of room.
void ExpectBesideWithRowsAsTallAsTheirText(const TForm1& form, THelpWindow& help) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    EXPECT_FALSE(help.frameGeometry().intersects(form.frameGeometry()))
        << "help " << help.frameGeometry().x() << "," << help.frameGeometry().width();
    const auto* table = help.findChild<const QTableWidget*>();
    ASSERT_NE(table, nullptr);
    const QFontMetrics metrics(table->font());
    const auto tallest = [&](int row) {
        const QRect action = metrics.boundingRect(QRect(0, 0, table->columnWidth(1) - 8, 10000),
                                                  Qt::TextWordWrap, table->item(row, 1)->text());
        return action.height() + 2 * metrics.lineSpacing();
    };
    // The rows are measured once the table has its width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->rowHeight(0) <= tallest(0); }));
    for (int row = 0; row < table->rowCount(); ++row) {
        EXPECT_LE(table->rowHeight(row), tallest(row)) << table->item(row, 0)->text().toStdString();
    }
}

}  // namespace

// F1 and ? show one window listing every input of the README's table, in either language.
TEST_F(Viewer, F1ListsEveryKeyAndMouseActionOfTheReadme) {
    const QStringList readme = ReadmeInputs();
    ASSERT_GE(readme.size(), 25);
    for (const char* input : {"O", "Esc", "F", "K", "S", "W", "V", "F5", "F1, ?"}) {
        EXPECT_TRUE(readme.contains(input)) << input;
    }
    EXPECT_EQ(form->HelpWindow(), nullptr);
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_TRUE(form->HelpWindow()->isVisible());
    const auto german = form->HelpWindow()->Entries();
    EXPECT_EQ(german.size(), std::size_t(readme.size()));
    EXPECT_TRUE(HelpInputs(*form->HelpWindow()).contains("Pfeiltasten, Bild auf, Bild ab"));
    for (const auto& [input, action] : german) {
        EXPECT_FALSE(action.isEmpty()) << input.toStdString();
    }
    ExpectBesideWithRowsAsTallAsTheirText(*form, *form->HelpWindow());
    form->HelpWindow()->hide();
    QTest::keyClick(form.get(), Qt::Key_Question);
    EXPECT_TRUE(form->HelpWindow()->isVisible());
    ASSERT_TRUE(UseLanguage("en"));
    const THelpWindow english;
    UseLanguage("de");
    EXPECT_EQ(HelpInputs(english).join('\n').toStdString(), readme.join('\n').toStdString());
    EXPECT_EQ(english.windowTitle(), "twincam: keys and mouse");
}

// The info line names what is open, its size in the file's own units, and is gone without a model;
// it, and the load's progress bar in its row, cover no help label.
TEST_F(Viewer, TheInfoLineTellsWhatIsOpen) {
    EXPECT_FALSE(form->InfoLine->isVisible());
    EXPECT_EQ(form->InfoText(), "");
    ASSERT_TRUE(Open(Write("big.stl", ModelFiles::StlBinaryBox(150))));
    EXPECT_TRUE(form->InfoLine->isVisible());
    // The file's facet normals keep every corner apart for drawing; the box has eight.
    EXPECT_EQ(form->InfoLine->text().toStdString(),
              "big.stl: 12 Dreiecke, 8 Ecken, 1 Netz, 0 Texturen, Größe 300 x 300 x 300 "
              "(Einheiten der Datei)");
    ASSERT_TRUE(Open(Write("square.glb", ModelFiles::GlbTexturedSquare(0.25, Qt::red))));
    EXPECT_EQ(form->InfoLine->text().toStdString(),
              "square.glb: 2 Dreiecke, 4 Ecken, 1 Netz, 1 Textur, Größe 0.5 x 0.5 x 0 "
              "(Einheiten der Datei)");
    // Two materials make two meshes; a corner used by both counts in each.
    Write("two.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n");
    ASSERT_TRUE(Open(Write("two.obj",
                           "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                           "usemtl a\nf 1 2 3\nusemtl b\nf 2 4 3\n")));
    EXPECT_EQ(form->InfoLine->text().toStdString(),
              "two.obj: 2 Dreiecke, 6 Ecken, 2 Netze, 0 Texturen, Größe 1 x 1 x 0 "
              "(Einheiten der Datei)");
    ASSERT_TRUE(Open(Write("one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")));
    EXPECT_EQ(form->InfoLine->text().toStdString(),
              "one.obj: 1 Dreieck, 3 Ecken, 1 Netz, 0 Texturen, Größe 1 x 1 x 0 "
              "(Einheiten der Datei)");
    const QRect panels = form->Panel1->geometry().united(form->Panel2->geometry());
    const auto clear = [&](QRect place) {
        EXPECT_GT(place.top(), panels.bottom());
        EXPECT_LE(place.bottom(), form->height() - 1);
        for (const QLabel* label : form->HelpLabels()) {
            EXPECT_FALSE(place.intersects(label->geometry())) << label->text().toStdString();
        }
        EXPECT_FALSE(place.intersects(form->RGLightBeforeRotation->geometry()));
    };
    clear(form->InfoLine->geometry());
    form->ModelLoader()->SetImporter("/bin/sh", {"-c", "exec sleep 60", "sh"});
    form->OpenModel(Write("slow.obj", ModelFiles::ObjBox(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadProgress()->isVisible(); }, 5000));
    clear(form->LoadProgress()->geometry());
    EXPECT_TRUE(form->CancelModelOpen());
}
