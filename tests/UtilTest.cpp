/*
 * Checks vector arithmetic and 4x4 matrix helpers against results worked out by hand. Matrices are
 * 16 doubles in OpenGL's column-major order, so the translation sits in elements 12 to 14. The
 * local helpers build simple inputs, apply a matrix to a point and compare matrices element by
 * element. Tests that read or multiply through OpenGL first create a context, because matrix calls
 * need a current one.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/Util.h"
#include "tests/TestSupport.h"

namespace {

TMatrix4 Translation(double x, double y, double z) {
    TMatrix4 m = IdentityMatrix();
    SetMatrixTranslation(m, {x, y, z});
    return m;
}

// Rotation by 90 degrees about z: x goes to y, y to -x.
TMatrix4 QuarterTurnAboutZ() {
    // Each group of four elements is the image of one axis: 0 to 3 give (0, 1, 0) for x, 4 to 7
    // give (-1, 0, 0) for y. Whatever is not assigned stays zero.
    TMatrix4 m{};
    m[1] = 1;
    m[4] = -1;
    m[10] = 1;
    m[15] = 1;
    return m;
}

// Takes p with w = 1 and does not divide by the resulting w, so it suits affine matrices only:
// elements 3, 7, 11 and 15 are ignored.
TVector3 TransformPoint(const TMatrix4& m, const TVector3& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

void ExpectMatrixNear(const TMatrix4& expected, const TMatrix4& actual) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1e-12) << "element " << i;
    }
}

}  // namespace

TEST(Util, VectorHelpers) {
    EXPECT_DOUBLE_EQ(VectorLength(MakeVector(3, 4, 0)), 5.0);
    EXPECT_DOUBLE_EQ(VectorLength(MakeVector(0, 0, 0)), 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A vector with a NaN component has to give length 0, not NaN.
    EXPECT_EQ(VectorLength(MakeVector(nan, 0, 0)), 0.0);
    const TVector3 d = SubtractVectors(MakeVector(1, 2, 3), MakeVector(4, 6, 8));
    EXPECT_EQ(d.x, -3);
    EXPECT_EQ(d.y, -4);
    EXPECT_EQ(d.z, -5);
}

TEST(Util, AxesAndTranslationOfMatrices) {
    const TMatrix4 identity = IdentityMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(identity[i], (i % 5 == 0) ? 1.0 : 0.0);
    }
    EXPECT_EQ(MatrixAxisX(identity).x, 1);
    EXPECT_EQ(MatrixAxisY(identity).y, 1);
    EXPECT_EQ(MatrixAxisZ(identity).z, 1);

    TMatrix4 m{};
    // Distinct values everywhere, so a write outside elements 12 to 14 would show up.
    for (int i = 0; i < 16; ++i) {
        m[i] = 100 + i;
    }
    SetMatrixTranslation(m, {1, 2, 3});
    for (int i = 0; i < 16; ++i) {
        const double expected = i == 12 ? 1 : i == 13 ? 2 : i == 14 ? 3 : 100 + i;
        EXPECT_EQ(m[i], expected) << "element " << i;
    }
}

TEST(Util, TranslationReadBackFromOpenGL) {
    TestGLContext context;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    TMatrix4 m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    const TVector3 t = MatrixTranslation(m);
    EXPECT_EQ(t.x, 1);
    EXPECT_EQ(t.y, 2);
    EXPECT_EQ(t.z, 3);
}

TEST(Util, ProductThroughTheMatrixStackRestoresTheCallersMatrix) {
    TestGLContext context;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(7, 8, 9);
    // A push without its matching pop would leave the caller one level deeper, even if the top
    // matrix looked right.
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

    // The right factor acts first: (1, 0, 0) turns to (0, 1, 0), then moves to (1, 1, 0). Swapped
    // factors would give (0, 2, 0).
    const TMatrix4 product = MultiplyMatrices(Translation(1, 0, 0), QuarterTurnAboutZ());
    const TVector3 p = TransformPoint(product, {1, 0, 0});
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);

    TMatrix4 after{};
    glGetDoublev(GL_MODELVIEW_MATRIX, after.data());
    EXPECT_EQ(MatrixTranslation(after).x, 7);
    EXPECT_EQ(MatrixTranslation(after).z, 9);
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthBefore, depthAfter);
}

TEST(Util, InverseOfRegularMatrices) {
    TMatrix4 inv{};
    ASSERT_TRUE(InvertMatrix(IdentityMatrix(), inv));
    ExpectMatrixNear(IdentityMatrix(), inv);

    ASSERT_TRUE(InvertMatrix(Translation(1, 2, 3), inv));
    ExpectMatrixNear(Translation(-1, -2, -3), inv);

    const TMatrix4 rotation = QuarterTurnAboutZ();
    ASSERT_TRUE(InvertMatrix(rotation, inv));
    TMatrix4 transposed{};
    // The inverse of a pure rotation is its transpose, which gives an expected value without a
    // second inversion.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            transposed[4 * c + r] = rotation[4 * r + c];
        }
    }
    ExpectMatrixNear(transposed, inv);

    // Zero diagonal: only row exchanges reach the pivots.
    TMatrix4 permutation{};
    permutation[1] = permutation[6] = permutation[11] = permutation[12] = 1;
    ASSERT_TRUE(InvertMatrix(permutation, inv));
    TMatrix4 back{};
    ASSERT_TRUE(InvertMatrix(inv, back));
    ExpectMatrixNear(permutation, back);
}

// The pivot candidate is compared with the diagonal entry, not the best one so far: with
// 1, 5, 2, 0 in column 0 the last larger row (row 2) wins. After the exchange and the
// failing second column, inv shows which rows were exchanged.
TEST(Util, PivotRowIsTheLastOneLargerThanTheDiagonal) {
    TMatrix4 m{};
    m[0] = 1;
    m[4] = 5;
    m[8] = 2;
    m[12] = 0;
    TMatrix4 inv{};
    EXPECT_FALSE(InvertMatrix(m, inv));  // columns 1-3 are empty: singular
    // Row 0 of inv is the old row 2 scaled by 1/2, row 2 the old row 0.
    EXPECT_DOUBLE_EQ(inv[2], 0.5);
    EXPECT_DOUBLE_EQ(inv[0], 0.0);
    EXPECT_DOUBLE_EQ(inv[8], 1.0);
    // Row 1 took no part in the exchange although it holds the 5, so its own 1 is still on the
    // diagonal.
    EXPECT_DOUBLE_EQ(inv[5], 1.0);
}

TEST(Util, SingularMatricesReturnFalseWithoutRaising) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TMatrix4 zeroRow = IdentityMatrix();
    for (int i = 8; i < 12; ++i) {
        zeroRow[i] = 0;
    }
    TMatrix4 twoEqualRows = IdentityMatrix();
    twoEqualRows[4] = 1;
    twoEqualRows[5] = 0;
    twoEqualRows[0] = 1;
    TMatrix4 withNaN = IdentityMatrix();
    // NaN == 0 is false, so comparing the pivot with zero is not enough to reject this matrix.
    withNaN[0] = nan;
    TMatrix4 zero{};
    for (const TMatrix4& m : {zeroRow, twoEqualRows, withNaN, zero}) {
        TMatrix4 inv{};
        EXPECT_FALSE(InvertMatrix(m, inv));
    }
}
