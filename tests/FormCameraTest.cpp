#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <utility>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "tests/MatrixExpectations.h"
#include "tests/TestSupport.h"

namespace {

using namespace expect;

class FormCamera : public ::testing::Test {
  protected:
    // Shown and with both views on screen, so that a paint really renders them.
    void ShowBothViews() { ASSERT_TRUE(ShowWithBothViews(form)); }

    // The modelview matrix a view's context was left with.
    TMatrix4 ModelviewOf(TDeviceContext dc, TRenderingContext rc) {
        EXPECT_TRUE(MakeCurrent(dc, rc));
        glMatrixMode(GL_MODELVIEW);
        return CurrentModelview();
    }

    void LoadModelview(TDeviceContext dc, TRenderingContext rc, const TMatrix4& m) {
        ASSERT_TRUE(MakeCurrent(dc, rc));
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(m.data());
    }

    TForm1 form;
};

// Both cameras are placed from the same start vectors: eye (0, 30, -60) looking at the
// origin with y up. Only the speed differs.
TEST_F(FormCamera, StartUpPlacesBothCamerasAlike) {
    ASSERT_NE(form.CameraLeft, nullptr);
    ASSERT_NE(form.CameraRight, nullptr);
    EXPECT_EQ(form.CameraRefLeft, &form.CameraLeft);
    EXPECT_EQ(form.CameraRefRight, &form.CameraRight);
    EXPECT_EQ(form.CameraLeft->SpeedFactor, 1.0);
    EXPECT_EQ(form.CameraRight->SpeedFactor, 0.31415926535);

    const double distance = std::sqrt(30.0 * 30 + 60 * 60);
    for (const TCamera* camera : {form.CameraLeft, form.CameraRight}) {
        EXPECT_TRUE(camera->Valid);
        EXPECT_TRUE(camera->CameraAxes);
        EXPECT_FALSE(camera->Inverted);
        EXPECT_VECTOR_NEAR(0, 0, 0, camera->PointOfRotation);
        EXPECT_VECTOR_NEAR(0, 0, -distance, MatrixTranslation(camera->ViewMatrix->Matrix));
        EXPECT_VECTOR_NEAR(0, 30, -60, MatrixTranslation(camera->GetInverseMatrix()));
        EXPECT_VECTOR_NEAR(0, 30 / distance, -60 / distance, camera->GetCameraZAxis());
        const TVector3 up = TransformDirection(camera->ViewMatrix->Matrix, {0, 1, 0});
        EXPECT_NEAR(up.x, 0, 1e-6);
        EXPECT_GT(up.y, 0);
    }
    EXPECT_MATRIX_NEAR(form.CameraLeft->ViewMatrix->Matrix, form.CameraRight->ViewMatrix->Matrix);
}

// Each view draws with its own camera's M * T(-P).
TEST_F(FormCamera, FrameDrawsWithTheCameraMatrixThroughThePoint) {
    ShowBothViews();
    ASSERT_TRUE(MakeCurrent(form.DCLeft, form.RCLeft));
    form.CameraLeft->Rotate(10, 20, 0);
    form.CameraLeft->SetPointOfRotation({1, 2, 3});
    form.CameraRight->SetPointOfRotation({-4, 5, -6});
    LoadModelview(form.DCLeft, form.RCLeft, Identity());
    LoadModelview(form.DCRight, form.RCRight, Identity());

    form.FormPaint();

    EXPECT_MATRIX_NEAR(Product(form.CameraLeft->ViewMatrix->Matrix, Translation(-1, -2, -3)),
                       ModelviewOf(form.DCLeft, form.RCLeft));
    EXPECT_MATRIX_NEAR(Product(form.CameraRight->ViewMatrix->Matrix, Translation(4, -5, 6)),
                       ModelviewOf(form.DCRight, form.RCRight));
}

// A view whose camera is not valid, or missing, is skipped; the other view still renders.
TEST_F(FormCamera, ViewWithoutUsableCameraIsSkipped) {
    ShowBothViews();
    const TMatrix4 sentinel = Product(Translation(7, 8, 9), RotationX(33));
    const TMatrix4 rightView = form.CameraRight->ViewMatrix->Matrix;

    form.CameraLeft->Valid = false;
    LoadModelview(form.DCLeft, form.RCLeft, sentinel);
    LoadModelview(form.DCRight, form.RCRight, Identity());
    form.FormPaint();
    EXPECT_MATRIX_NEAR(sentinel, ModelviewOf(form.DCLeft, form.RCLeft));
    EXPECT_MATRIX_NEAR(rightView, ModelviewOf(form.DCRight, form.RCRight));
    form.CameraLeft->Valid = true;

    TCamera* right = std::exchange(form.CameraRight, nullptr);
    LoadModelview(form.DCRight, form.RCRight, sentinel);
    form.FormPaint();
    EXPECT_MATRIX_NEAR(sentinel, ModelviewOf(form.DCRight, form.RCRight));
    form.CameraRight = right;
}

// After shut-down the fields are empty, and a late paint reaches no freed camera.
TEST_F(FormCamera, DestroyEmptiesTheCameraFields) {
    ShowBothViews();
    form.FormDestroy();
    EXPECT_EQ(form.CameraLeft, nullptr);
    EXPECT_EQ(form.CameraRight, nullptr);
    EXPECT_EQ(*form.CameraRefLeft, nullptr);
    form.FormPaint();
    ProcessEventsFor(50);
}

}  // namespace
