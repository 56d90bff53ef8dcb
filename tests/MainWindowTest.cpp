/*
 * Tests the main window as a whole: layout and resizing, the OpenGL setup of its two views, and
 * how painting reports failures. The fixture shows a new form for each test and waits for both
 * views. FormPaint renders the left view before the right, so the error tests paint the right one
 * red beforehand and read from its colour whether the paint got that far.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <memory>

#include "app/Unit1.h"
#include "platform/Cursors.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "tests/TestSupport.h"

namespace {

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test draws into a
        // view that is not shown.
        ASSERT_TRUE(ShowWithBothViews(*form));
    }

    // Fills a view's front buffer with red, so that a skipped render shows.
    void PaintRed(TDeviceContext dc, TRenderingContext rc) {
        MakeCurrent(dc, rc);
        // The clear colour remains set in this context, so a later green corner means the frame
        // chose its own.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear went to the back buffer; the swap brings it to the front, where Corner reads.
        SwapBuffers(dc);
    }

    // A pixel the scene never covers at the start placement.
    TRgb Corner(TDeviceContext dc, TRenderingContext rc) {
        const FrontBuffer pixels(dc, rc);
        // Two pixels in from the side and two rows before the last row, Height() - 1.
        return pixels.At(2, pixels.Height() - 3);
    }

    std::unique_ptr<TForm1> form;
};

// Labels grow to their text when the substitute font is wider than the designed one.
void ExpectPlacedAt(const QLabel* label, QRect designed) {
    // Position and height must match the design exactly, while the width is just a lower bound: at
    // least the designed one and at least what the text needs.
    EXPECT_EQ(label->pos(), designed.topLeft()) << label->text().toStdString();
    EXPECT_EQ(label->height(), designed.height());
    EXPECT_GE(label->width(), designed.width());
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
}

const TRgb kGreen{0, 255, 0};
const TRgb kRed{255, 0, 0};

}  // namespace

TEST(PanelLayout, HalfTheOuterWidthEach) {
    // Integer division drops the odd pixel, so 670 and 671 both give 335.
    EXPECT_EQ(TForm1::PanelWidthFor(670), 335);
    EXPECT_EQ(TForm1::PanelWidthFor(671), 335);
    EXPECT_EQ(TForm1::PanelWidthFor(0), 0);
}

TEST_F(MainWindow, OpensWithItsCaptionSizeAndControls) {
    EXPECT_EQ(form->windowTitle(), "twincam");
    EXPECT_EQ(form->size(), QSize(662, 636));
    EXPECT_EQ(form->Label11->text(), "Pfeiltasten/PgUp/PgDn: Drehpunkt verschieben");
    ExpectPlacedAt(form->Label11, QRect(278, 507, 227, 13));
    EXPECT_EQ(form->Label6->text(),
              "horizontal mit Maus rechts/links bei gedrückter rechter Maustaste");
    ExpectPlacedAt(form->Label6, QRect(334, 555, 312, 13));
    EXPECT_EQ(form->RGLightBeforeRotation->geometry(), QRect(0, 472, 329, 33));
    EXPECT_EQ(form->RGLightBeforeRotation->title(), "Licht vor/nach Drehung");
    EXPECT_EQ(form->RGLightBeforeRotation->ItemIndex(), 0);
    EXPECT_EQ(form->RGLightBeforeRotation->Item(0)->text(), "vor");
    EXPECT_EQ(form->RGLightBeforeRotation->Item(1)->text(), "nach");
    EXPECT_EQ(form->Panel1->Caption(), "bewegen Sie die Maus auf das Panel...");
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 100);
    EXPECT_EQ(ApplicationCursor(), 3);
    EXPECT_EQ(form->ZNear, 0.1);
    EXPECT_EQ(form->ZFar, 1024.0);
    EXPECT_EQ(form->FovY, 45.0);
}

TEST_F(MainWindow, PanelsAndAnchoredControlsFollowAResize) {
    for (const QSize client : {QSize(662, 636), QSize(800, 700), form->minimumSize()}) {
        form->resize(client);
        QCoreApplication::processEvents();
        // Panels are sized from the outer width, frame included, not from the client width. For
        // 670 the half is 335: Panel1 covers x 0 to 334 and Panel2 starts at 336, leaving a gap of
        // one pixel.
        const int outer = form->frameGeometry().width();
        const int half = outer / 2;
        // Growth against the designed client size of 662 x 636. At 800 x 700 it is 64 down and 138
        // right, so the panels are 529 high and Label8 moves to (472, 651). Label2 follows
        // downwards only.
        const int grownDown = client.height() - 636;
        const int grownRight = client.width() - 662;
        EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, half, 465 + grownDown));
        EXPECT_EQ(form->Panel2->geometry(), QRect(half + 1, 0, half, 465 + grownDown));
        ExpectPlacedAt(form->Label2, QRect(10, 555 + grownDown, 302, 13));
        ExpectPlacedAt(form->Label8, QRect(334 + grownRight, 587 + grownDown, 298, 13));
        EXPECT_EQ(form->RGLightBeforeRotation->pos(), QPoint(0, 472 + grownDown));
        EXPECT_DOUBLE_EQ(form->AspectLeft, double(half) / double(465 + grownDown));
        EXPECT_DOUBLE_EQ(form->AspectRight, form->AspectLeft);
    }
}

TEST_F(MainWindow, BothViewsShowFullGreenAfterThePaint) {
    form->FormPaint();
    EXPECT_EQ(Corner(form->DCLeft, form->RCLeft), kGreen);
    EXPECT_EQ(Corner(form->DCRight, form->RCRight), kGreen);
    GLfloat clear[4] = {};
    // The right view's context is current here. Alpha is queried separately because the pixel
    // comparison covers just red, green and blue.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 0.0f);
}

TEST_F(MainWindow, ViewportAndProjectionFollowThePanel) {
    MakeCurrent(form->DCLeft, form->RCLeft);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport counts device pixels, which can differ from the widget's logical size on a
    // scaled display.
    const QSize pixels = form->Panel1->PixelSize();
    EXPECT_EQ(viewport[2], pixels.width());
    EXPECT_EQ(viewport[3], pixels.height());
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The cotangent of half the view angle, about 2.414 for 45 degrees. It scales y directly and x
    // after division by the aspect ratio. Element 10 holds (far + near) / (near - far), about
    // -1.0002.
    const double f = 1.0 / std::tan(45.0 / 2 * M_PI / 180);
    EXPECT_NEAR(projection[5], f, 1e-6);
    EXPECT_NEAR(projection[0], f / form->AspectLeft, 1e-6);
    EXPECT_NEAR(projection[10], (1024.0 + 0.1) / (0.1 - 1024.0), 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
}

TEST_F(MainWindow, TheTwoContextsShareNoObjects) {
    MakeCurrent(form->DCLeft, form->RCLeft);
    const GLuint list = glGenLists(1);
    // An empty list is enough: glNewList with glEndList makes the name a list, which glGenLists
    // alone does not.
    glNewList(list, GL_COMPILE);
    glEndList();
    EXPECT_TRUE(glIsList(list));
    MakeCurrent(form->DCRight, form->RCRight);
    EXPECT_FALSE(glIsList(list));
    // The name means something in the left context alone, so that one must be current for the
    // deletion.
    MakeCurrent(form->DCLeft, form->RCLeft);
    glDeleteLists(list, 1);
}

TEST_F(MainWindow, AFailedMakeCurrentStopsThePaintBeforeTheRightView) {
    PaintRed(form->DCRight, form->RCRight);
    // Without its native window the left view cannot be made current, which makes the first step
    // of the paint fail.
    ViewWindow(form->DCLeft)->destroy();
    try {
        form->FormPaint();
        FAIL() << "no error raised";
    } catch (const TRaisedError& e) {
        EXPECT_EQ(e.Message(), "wglMakeCurrent failed (Render)" + QString::number(GetLastError()));
    }
    EXPECT_EQ(Corner(form->DCRight, form->RCRight), kRed);
}

TEST_F(MainWindow, AnOpenGLErrorIsReportedAfterTheFrameOnce) {
    PaintRed(form->DCRight, form->RCRight);
    MakeCurrent(form->DCLeft, form->RCLeft);
    glEnable(0xDEAD);  // leaves GL_INVALID_ENUM pending
    const QString expected = QString("Error in Render\r") +
                             reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM));
    try {
        form->FormPaint();
        FAIL() << "no error raised";
    } catch (const TRaisedError& e) {
        EXPECT_EQ(e.Message(), expected);
    }
    // Reading an OpenGL error clears it, so the form keeps the code here. The next paint finds
    // nothing pending and sets this back to 0.
    EXPECT_EQ(form->LastGLError, unsigned(GL_INVALID_ENUM));
    EXPECT_EQ(Corner(form->DCLeft, form->RCLeft), kGreen);  // the frame was shown
    // The error is raised after the left frame is swapped but before the right view's turn, so the
    // red is still there. The second paint below replaces it.
    EXPECT_EQ(Corner(form->DCRight, form->RCRight), kRed);

    EXPECT_NO_THROW(form->FormPaint());
    EXPECT_EQ(form->LastGLError, 0u);
    EXPECT_EQ(Corner(form->DCRight, form->RCRight), kGreen);
}

TEST_F(MainWindow, ARaisedErrorInAnEventIsShownOnceAndTheProgramGoesOn) {
    ErrorRecorder errors;
    MakeCurrent(form->DCLeft, form->RCLeft);
    glEnable(0xDEAD);
    // Merely schedules a paint. The error is then raised during event handling, where no try block
    // of this test surrounds it, and arrives through the recorder.
    form->update();
    ASSERT_TRUE(QTest::qWaitFor([&errors] { return !errors.messages.isEmpty(); }));
    // Gives a repeated message the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].startsWith("Error in Render\r"));
}

TEST_F(MainWindow, APanelWithoutHeightRaisesNothing) {
    ErrorRecorder errors;
    form->setMinimumSize(0, 0);  // a window manager need not keep to the window's minimum
    // A client height of 171 is 465 less than the designed 636, which takes away the panels' whole
    // designed height of 465.
    form->resize(662, 636 - 465);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Panel1->height(), 0);
    // Dividing by a height of 0.0 gives infinity, or NaN if the width were 0 too. The
    // floating-point division itself raises nothing.
    EXPECT_TRUE(std::isinf(form->AspectLeft) || std::isnan(form->AspectLeft));
    EXPECT_TRUE(errors.messages.isEmpty());
}
