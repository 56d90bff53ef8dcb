/*
 * Gives lights and materials a common store of ambient, diffuse and specular colour, with a getter
 * and a setter for each component. A setter changes memory and nothing in OpenGL; a derived class
 * reads the protected arrays when it issues its own calls, as TMyMaterial does in Apply. The two
 * enumerations fix their numbers and a one-byte type.
 */
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "camera/Util.h"

// The shading model a light selects.
enum TShade : std::uint8_t { shFlat = 0, shSmooth = 1 };

// The polygon faces a material parameter goes to.
enum TFace : std::uint8_t { faFront = 0, faBack = 1, faFrontAndBack = 2 };

static_assert(sizeof(GLfloat) == sizeof(float), "TColor4 goes to OpenGL as GLfloat[4]");

// The ambient, diffuse and specular colours a light and a material both carry, with the
// published accessors for each component.
class TLitColors {
  public:
    // Places 0 to 3 of an array are red, green, blue and alpha, the order glMaterialfv reads them
    // in. Values are stored as given, without clamping to 0 to 1.
    float AmbientRed() const { return AmbientColor[0]; }
    float AmbientGreen() const { return AmbientColor[1]; }
    float AmbientBlue() const { return AmbientColor[2]; }
    float AmbientAlpha() const { return AmbientColor[3]; }
    void SetAmbientRed(float value) { AmbientColor[0] = value; }
    void SetAmbientGreen(float value) { AmbientColor[1] = value; }
    void SetAmbientBlue(float value) { AmbientColor[2] = value; }
    void SetAmbientAlpha(float value) { AmbientColor[3] = value; }

    float DiffuseRed() const { return DiffuseColor[0]; }
    float DiffuseGreen() const { return DiffuseColor[1]; }
    float DiffuseBlue() const { return DiffuseColor[2]; }
    float DiffuseAlpha() const { return DiffuseColor[3]; }
    void SetDiffuseRed(float value) { DiffuseColor[0] = value; }
    void SetDiffuseGreen(float value) { DiffuseColor[1] = value; }
    void SetDiffuseBlue(float value) { DiffuseColor[2] = value; }
    void SetDiffuseAlpha(float value) { DiffuseColor[3] = value; }

    float SpecularRed() const { return SpecularColor[0]; }
    float SpecularGreen() const { return SpecularColor[1]; }
    float SpecularBlue() const { return SpecularColor[2]; }
    float SpecularAlpha() const { return SpecularColor[3]; }
    void SetSpecularRed(float value) { SpecularColor[0] = value; }
    void SetSpecularGreen(float value) { SpecularColor[1] = value; }
    void SetSpecularBlue(float value) { SpecularColor[2] = value; }
    void SetSpecularAlpha(float value) { SpecularColor[3] = value; }

  protected:
    // The components start at 0, alpha included, so a colour is transparent black until it is set.
    TColor4 AmbientColor{};
    TColor4 DiffuseColor{};
    TColor4 SpecularColor{};
};
