/*
 * Does vector arithmetic and 4x4 matrix work on plain values and keeps no state of its own.
 * Products go through OpenGL's matrix stack and so depend on the current context, while inversion
 * is ordinary arithmetic and works without one. Matrices are read as four runs of four elements,
 * with the translation in elements 12 to 14.
 */
#include "camera/Util.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>

double Square(double x) {
    return x * x;
}

TVector3 MatrixAxisX(const TMatrix4& m) {
    return {m[0], m[1], m[2]};
}
TVector3 MatrixAxisY(const TMatrix4& m) {
    return {m[4], m[5], m[6]};
}
TVector3 MatrixAxisZ(const TMatrix4& m) {
    return {m[8], m[9], m[10]};
}
TVector3 MatrixTranslation(const TMatrix4& m) {
    return {m[12], m[13], m[14]};
}

void SetMatrixTranslation(TMatrix4& m, const TVector3& v) {
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
}

TVector3 SubtractVectors(const TVector3& a, const TVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double VectorLength(const TVector3& v) {
    const double sum = Square(v.x) + Square(v.y) + Square(v.z);
    // A root that would fail (negative or NaN sum) counts as no length at all.
    if (!(sum >= 0.0)) {
        return 0.0;
    }
    return std::sqrt(sum);
}

TVector3 MakeVector(double x, double y, double z) {
    return {x, y, z};
}

TMatrix4 IdentityMatrix() {
    TMatrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Yields a * b, so applied to a vector b acts first, then a.
TMatrix4 MultiplyMatrices(const TMatrix4& a, const TMatrix4& b) {
    TMatrix4 result{};
    glPushMatrix();
    glLoadMatrixd(a.data());
    glMultMatrixd(b.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, result.data());
    glPopMatrix();
    return result;
}

namespace {

// Row r of the working view is the run of elements 4r .. 4r+3.
double& At(TMatrix4& m, int row, int col) {
    return m[4 * row + col];
}

void SwapRows(TMatrix4& m, int a, int b) {
    for (int j = 0; j < 4; ++j) {
        std::swap(At(m, a, j), At(m, b, j));
    }
}

// Compares each candidate with the diagonal entry, not with the best one so far.
int ChoosePivotRow(TMatrix4& w, int i) {
    // With 1 on the diagonal and 3, 2, 0 below it, the row holding 2 is chosen.
    int p = i;
    for (int k = i + 1; k < 4; ++k) {
        if (std::fabs(At(w, k, i)) > std::fabs(At(w, i, i))) {
            p = k;
        }
    }
    return p;
}

void EliminateColumn(TMatrix4& w, TMatrix4& inv, int i) {
    for (int k = 0; k < 4; ++k) {
        if (k == i) {
            continue;
        }
        // Copied, because the loop turns this entry into zero at j == i while later columns still
        // need the factor.
        const double f = At(w, k, i);
        for (int j = 0; j < 4; ++j) {
            At(w, k, j) -= f * At(w, i, j);
            At(inv, k, j) -= f * At(inv, i, j);
        }
    }
}

}  // namespace

// Treating the column-major runs as rows inverts the transpose, whose inverse is the transposed
// inverse, so inv comes out column-major again. For a pure translation, 5 in m[12] becomes -5 in
// inv[12].
bool InvertMatrix(const TMatrix4& m, TMatrix4& inv) {
    inv = IdentityMatrix();
    TMatrix4 w = m;
    for (int i = 0; i < 4; ++i) {
        const int p = ChoosePivotRow(w, i);
        if (p != i) {
            SwapRows(w, i, p);
            SwapRows(inv, i, p);
        }
        // Copied, because the division below sets the diagonal entry itself to 1.
        const double d = At(w, i, i);
        if (d == 0.0 || std::isnan(d)) {
            return false;
        }
        for (int j = 0; j < 4; ++j) {
            At(w, i, j) /= d;
            At(inv, i, j) /= d;
        }
        EliminateColumn(w, inv, i);
    }
    return true;
}
