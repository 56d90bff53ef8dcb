#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

// The shading model a light selects.
enum TShade : std::uint8_t { shFlat = 0, shSmooth = 1 };

// The polygon faces a material parameter goes to.
enum TFace : std::uint8_t { faFront = 0, faBack = 1, faFrontAndBack = 2 };

// Red, green, blue, alpha in OpenGL's 0 to 1 range.
using TColor4 = std::array<GLfloat, 4>;
