#pragma once

#include <array>

// A point or direction in scene units.
struct TVector3 {
    double x;
    double y;
    double z;
};

// Red, green, blue, alpha in OpenGL's 0 to 1 range: the colour of lights, materials, text and
// lines.
using TColor4 = std::array<float, 4>;

// Column-major, exactly as OpenGL's double-precision matrix calls take it:
// element (row r, column c) sits at index 4 * c + r.
using TMatrix4 = std::array<double, 16>;

static_assert(sizeof(TVector3) == 3 * sizeof(double), "TVector3 must be three packed doubles");
static_assert(sizeof(TMatrix4) == 16 * sizeof(double), "TMatrix4 must be sixteen packed doubles");

double Square(double x);
TVector3 MatrixAxisX(const TMatrix4& m);
TVector3 MatrixAxisY(const TMatrix4& m);
TVector3 MatrixAxisZ(const TMatrix4& m);
TVector3 MatrixTranslation(const TMatrix4& m);
void SetMatrixTranslation(TMatrix4& m, const TVector3& v);
TVector3 SubtractVectors(const TVector3& a, const TVector3& b);
double VectorLength(const TVector3& v);
TVector3 MakeVector(double x, double y, double z);
TMatrix4 IdentityMatrix();

// Needs a current context with GL_MODELVIEW selected; the caller's matrix is restored.
TMatrix4 MultiplyMatrices(const TMatrix4& a, const TMatrix4& b);

// Gauss-Jordan elimination; false (with a partial result in inv) for a singular m.
bool InvertMatrix(const TMatrix4& m, TMatrix4& inv);
