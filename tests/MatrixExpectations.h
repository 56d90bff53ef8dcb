/*
 * Builds 4x4 matrices in OpenGL's column-major layout, where element 4 * column + row holds an
 * entry and 12 to 14 hold the translation. Tests combine the basic matrices with Product, or read
 * OpenGL's own with CurrentModelview, and compare through the two macros, whose tolerance follows
 * the expected value.
 */
#pragma once

// Expected matrices worked out by hand, in plain arithmetic: tests compare the camera's
// OpenGL-composed results with these, never with the camera's own helpers.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "camera/Util.h"

namespace expect {

// The OpenGL matrix stack works in single precision.
inline double Tolerance(double expected) {
    // Relative above 1 and absolute below: 200 allows 0.002, while 0 still allows 0.00001.
    return 1e-5 * std::max(1.0, std::fabs(expected));
}

inline TMatrix4 Identity() {
    TMatrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

inline TMatrix4 Translation(double x, double y, double z) {
    TMatrix4 m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

inline double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Right-handed turns about the coordinate axes, column-major.
inline TMatrix4 RotationX(double degrees) {
    // At 90 degrees +Y turns to +Z: the second column becomes (0, 0, 1).
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    TMatrix4 m = Identity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return m;
}

inline TMatrix4 RotationY(double degrees) {
    // At 90 degrees +Z turns to +X, which is why the minus sign sits in m[2] here.
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    TMatrix4 m = Identity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    return m;
}

inline TMatrix4 RotationZ(double degrees) {
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    TMatrix4 m = Identity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

inline TMatrix4 Product(const TMatrix4& a, const TMatrix4& b) {
    // Must start at zero, because the loop adds into it. The result applies b first, then a:
    // Product(Translation(1, 0, 0), RotationZ(90)) takes (1, 0, 0) to (1, 1, 0), the swapped order
    // to (0, 2, 0).
    TMatrix4 p{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                p[4 * c + r] += a[4 * k + r] * b[4 * c + k];
            }
        }
    }
    return p;
}

inline TVector3 TransformPoint(const TMatrix4& m, const TVector3& p) {
    // Takes w as 1 and never divides by it, so it does not suit a perspective projection.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

inline TVector3 TransformDirection(const TMatrix4& m, const TVector3& d) {
    // Leaves out elements 12 to 14, since moving a space does not change a direction.
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// m with its translation column replaced.
inline TMatrix4 WithTranslation(TMatrix4 m, double x, double y, double z) {
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

inline TMatrix4 CurrentModelview() {
    TMatrix4 m{};
    // Needs a current context. OpenGL writes the same column-major order, so nothing is
    // transposed.
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

}  // namespace expect

// Each argument is evaluated once, into a local copy. Their order matters, because the tolerance
// comes from the expected side.
#define EXPECT_MATRIX_NEAR(expected, actual)                                          \
    do {                                                                              \
        const TMatrix4 expected_ = (expected);                                        \
        const TMatrix4 actual_ = (actual);                                            \
        for (int i_ = 0; i_ < 16; ++i_) {                                             \
            EXPECT_NEAR(expected_[i_], actual_[i_], expect::Tolerance(expected_[i_])) \
                << "element " << i_;                                                  \
        }                                                                             \
    } while (false)

// The three expected numbers are each evaluated twice, so they must have no side effects.
#define EXPECT_VECTOR_NEAR(ex, ey, ez, actual)                 \
    do {                                                       \
        const TVector3 actual_ = (actual);                     \
        EXPECT_NEAR((ex), actual_.x, expect::Tolerance((ex))); \
        EXPECT_NEAR((ey), actual_.y, expect::Tolerance((ey))); \
        EXPECT_NEAR((ez), actual_.z, expect::Tolerance((ez))); \
    } while (false)
