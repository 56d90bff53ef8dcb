// The camera dialog: both cameras shown after every render, both placed by its fields.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <utility>

#include "dialogs/CameraProperties.h"
#include "dialogs/MyEdit.h"
#include "tests/DialogTestSupport.h"
#include "tests/MatrixExpectations.h"

namespace {

using namespace expect;

class CameraDialog : public DialogOnMainWindow {
  protected:
    void SetUp() override {
        DialogOnMainWindow::SetUp();
        dialog = CreateCameraProperties(*form);
        FCameraProperties = dialog.get();
    }
    void TearDown() override { FCameraProperties = nullptr; }

    void Type(const QStringList& texts) {
        for (int i = 0; i < 9; ++i) {
            dialog->Fields[std::size_t(i)]->setText(texts[i]);
        }
    }

    std::unique_ptr<TFCameraProperties> dialog;
};

// K shows it; the fields hold the left camera's placement, the panes both cameras.
TEST_F(CameraDialog, KShowsBothCamerasAndEveryRenderRefreshesThem) {
    Key(form.get(), Qt::Key_K);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), "Kamera");
    SendActivation(dialog.get());
    const char* start[] = {"0", "30", "-60", "0", "0", "0", "0", "0,8944", "0,4472"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(dialog->Fields[std::size_t(i)]->text(), start[i]) << i;
    }
    form->FormPaint();
    const QString left = dialog->lblLeft->text();
    for (const char* shown :
         {"Auge\n    0.000    30.000   -60.000\n", "Drehpunkt\n    0.000     0.000     0.000\n",
          "Kameramatrix\n   -1.000 ",
          "Achsen: Kamera, umgekehrt: nein\nTempo: 1, Alt: aus, Shift: aus"}) {
        EXPECT_TRUE(left.contains(QString::fromUtf8(shown))) << left.toStdString();
    }
    EXPECT_TRUE(dialog->lblRight->text().contains("Tempo: 0,31415926535"))
        << dialog->lblRight->text().toStdString();

    // The point of rotation moves by the key's step in each camera; the next render shows it.
    Key(form.get(), Qt::Key_Left);
    Key(form.get(), Qt::Key_I);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_TRUE(dialog->lblLeft->text().contains("Drehpunkt\n   -1.000     0.000     0.000\n"))
        << dialog->lblLeft->text().toStdString();
    EXPECT_TRUE(dialog->lblRight->text().contains("Drehpunkt\n   -0.314     0.000     0.000\n"))
        << dialog->lblRight->text().toStdString();
    EXPECT_TRUE(dialog->lblLeft->text().contains("umgekehrt: ja"));
}

// At its own size the dialog shows every line of both panes, the modes and latches last.
TEST_F(CameraDialog, ItsPanesShowEveryLineAtItsOwnSize) {
    Key(form.get(), Qt::Key_K);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    form->FormPaint();
    for (const QLabel* pane : {dialog->lblLeft, dialog->lblRight}) {
        const QRect needed = QFontMetrics(pane->font())
                                 .boundingRect(QRect(0, 0, 10000, 10000),
                                               Qt::AlignLeft | Qt::AlignTop, pane->text());
        EXPECT_TRUE(
            pane->contentsRect().contains(needed.translated(pane->contentsRect().topLeft())))
            << needed.width() << " x " << needed.height() << " in " << pane->width() << " x "
            << pane->height();
        EXPECT_TRUE(dialog->rect().contains(pane->geometry()));
        EXPECT_TRUE(pane->text().endsWith("Shift: aus")) << pane->text().toStdString();
    }
}

// A placement changed outside the dialog (a double click, the keys) shows in the fields after
// the next render, except in a field the user changed and has not applied.
TEST_F(CameraDialog, TheFieldsFollowAPointOfRotationMovedOutsideTheDialog) {
    SendActivation(dialog.get());
    dialog->show();
    dialog->Fields[5]->setText("7");
    dialog->Fields[5]->setModified(true);
    Key(form.get(), Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    EXPECT_EQ(dialog->Fields[3]->text(), "-1");
    EXPECT_EQ(dialog->Fields[4]->text(), "0");
    EXPECT_EQ(dialog->Fields[5]->text(), "7") << "being edited";
    dialog->btnApply->click();
    Key(form.get(), Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    // Applied, the field follows the camera again.
    const TVector3 point = form->CameraLeft->PointOfRotation;
    for (const auto& [field, value] : {std::pair{3, point.x}, std::pair{5, point.z}}) {
        EXPECT_EQ(dialog->Fields[std::size_t(field)]->text(),
                  NumberToText(std::round(value * 1e4) / 1e4));
    }
}

// Apply places both cameras as PositionCamera does with the same vectors.
TEST_F(CameraDialog, ApplyPlacesBothCamerasAsPositionCameraDoes) {
    SendActivation(dialog.get());
    Type({"12,5", "-4", "30", "1", "2", "3", "0", "0", "1"});
    dialog->btnApply->click();
    TestGLContext context;
    TCamera expected;
    expected.Valid = true;
    expected.PositionCamera({12.5, -4, 30}, {1, 2, 3}, {0, 0, 1});
    for (TCamera* camera : {form->CameraLeft, form->CameraRight}) {
        EXPECT_MATRIX_NEAR(expected.ViewMatrix->Matrix, camera->ViewMatrix->Matrix);
        EXPECT_VECTOR_NEAR(1, 2, 3, camera->PointOfRotation);
    }
    EXPECT_TRUE(BothViewsRendered());
}

// A field without a number: the dialogs' error, over this dialog, the focus on that field, and
// no camera placed. A placement look-at cannot make is refused the same way.
TEST_F(CameraDialog, WhatCannotPlaceIsRefusedAndNothingMoves) {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    const TMatrix4 left = form->CameraLeft->ViewMatrix->Matrix;
    const TMatrix4 right = form->CameraRight->ViewMatrix->Matrix;
    const struct {
        QStringList texts;
        QString message;
        int focus;  // -1: wherever it was
    } cases[] = {
        {{"5", "5", "5", "0", "0", "1,2,3", "0", "1", "0"},
         QString::fromUtf8("'1,2,3' ist kein gültiger Gleitkommawert"),
         5},
        {{"5", "5", "5", "0", "0", "0", "0", "x", "0"},
         QString::fromUtf8("'x' ist kein gültiger Gleitkommawert"),
         7},
        {{"1", "2", "3", "1", "2", "3", "0", "1", "0"},
         QString::fromUtf8("Auge und Drehpunkt dürfen nicht gleich sein."),
         -1},
        {{"0", "0", "9", "0", "0", "0", "0", "0", "-2"},
         QString::fromUtf8("Oben darf nicht null sein und nicht in Blickrichtung zeigen."),
         -1},
    };
    for (const auto& c : cases) {
        Type(c.texts);
        dialog->Fields[0]->setFocus();
        ErrorRecorder errors;
        MarkViews();
        dialog->btnApply->click();
        ASSERT_EQ(errors.messages.size(), 1);
        EXPECT_EQ(errors.messages[0], c.message);
        if (c.focus >= 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return QApplication::focusWidget() == dialog->Fields[std::size_t(c.focus)];
            })) << c.message.toStdString();
        }
        EXPECT_EQ(form->CameraLeft->ViewMatrix->Matrix, left);
        EXPECT_EQ(form->CameraRight->ViewMatrix->Matrix, right);
        EXPECT_TRUE(NeitherViewRendered());
    }
}

}  // namespace
