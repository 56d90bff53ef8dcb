#pragma once

#include <QObject>

#include <array>
#include <cstdint>

#include "lighting/OGLinclude.h"

// One OpenGL light source: a parameter record that hands itself to OpenGL on Apply.
// It validates nothing; a value OpenGL rejects shows up in the frame's error check.
// Every property has a getter named like the property and a setter "Set" + that name.
class TMyLight : public QObject, public TLitColours {
    Q_OBJECT
    Q_PROPERTY(std::uint8_t Which READ Which WRITE SetWhich)
    Q_PROPERTY(double Cutoff READ Cutoff WRITE SetCutoff)
    Q_PROPERTY(float AmbientRed READ AmbientRed WRITE SetAmbientRed)
    Q_PROPERTY(float AmbientGreen READ AmbientGreen WRITE SetAmbientGreen)
    Q_PROPERTY(float AmbientBlue READ AmbientBlue WRITE SetAmbientBlue)
    Q_PROPERTY(float AmbientAlpha READ AmbientAlpha WRITE SetAmbientAlpha)
    Q_PROPERTY(float DiffuseRed READ DiffuseRed WRITE SetDiffuseRed)
    Q_PROPERTY(float DiffuseGreen READ DiffuseGreen WRITE SetDiffuseGreen)
    Q_PROPERTY(float DiffuseBlue READ DiffuseBlue WRITE SetDiffuseBlue)
    Q_PROPERTY(float DiffuseAlpha READ DiffuseAlpha WRITE SetDiffuseAlpha)
    Q_PROPERTY(float SpecularRed READ SpecularRed WRITE SetSpecularRed)
    Q_PROPERTY(float SpecularGreen READ SpecularGreen WRITE SetSpecularGreen)
    Q_PROPERTY(float SpecularBlue READ SpecularBlue WRITE SetSpecularBlue)
    Q_PROPERTY(float SpecularAlpha READ SpecularAlpha WRITE SetSpecularAlpha)
    Q_PROPERTY(bool Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(bool Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool SpotLight READ SpotLight WRITE SetSpotLight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(float LightPlaceX READ LightPlaceX WRITE SetLightPlaceX)
    Q_PROPERTY(float LightPlaceY READ LightPlaceY WRITE SetLightPlaceY)
    Q_PROPERTY(float LightPlaceZ READ LightPlaceZ WRITE SetLightPlaceZ)
    Q_PROPERTY(float LightPlaceW READ LightPlaceW WRITE SetLightPlaceW)
    Q_PROPERTY(float SpotDirectX READ SpotDirectX WRITE SetSpotDirectX)
    Q_PROPERTY(float SpotDirectY READ SpotDirectY WRITE SetSpotDirectY)
    Q_PROPERTY(float SpotDirectZ READ SpotDirectZ WRITE SetSpotDirectZ)
    Q_PROPERTY(TShade Shade READ Shade WRITE SetShade)

  public:
    // Every field starts at zero; the owner gives the defaults right after construction.
    explicit TMyLight(QObject* owner);

    // Issues the light's OpenGL calls to the current context. Position and spot direction are
    // taken with the modelview matrix current at the call. A light number other than the one
    // applied before switches that one off first.
    void Apply() const;

    // 0 to 7 select GL_LIGHT0 + n; anything above 7 selects GL_LIGHT0.
    std::uint8_t Which() const;
    void SetWhich(std::uint8_t n);

    double Cutoff() const { return cutoff_; }
    void SetCutoff(double value) { cutoff_ = value; }

    bool Direction() const { return direction_; }
    bool Position() const { return position_; }
    bool SpotLight() const { return spotLight_; }
    bool Enabled() const { return enabled_; }
    void SetDirection(bool on) { direction_ = on; }
    void SetPosition(bool on) { position_ = on; }
    void SetSpotLight(bool on) { spotLight_ = on; }
    void SetEnabled(bool on) { enabled_ = on; }

    // Stored as doubles, published as singles.
    float LightPlaceX() const { return float(LightPlace[0]); }
    float LightPlaceY() const { return float(LightPlace[1]); }
    float LightPlaceZ() const { return float(LightPlace[2]); }
    float LightPlaceW() const { return float(LightPlace[3]); }
    void SetLightPlaceX(float value) { LightPlace[0] = value; }
    void SetLightPlaceY(float value) { LightPlace[1] = value; }
    void SetLightPlaceZ(float value) { LightPlace[2] = value; }
    void SetLightPlaceW(float value) { LightPlace[3] = value; }

    float SpotDirectX() const { return float(SpotDirect[0]); }
    float SpotDirectY() const { return float(SpotDirect[1]); }
    float SpotDirectZ() const { return float(SpotDirect[2]); }
    void SetSpotDirectX(float value) { SpotDirect[0] = value; }
    void SetSpotDirectY(float value) { SpotDirect[1] = value; }
    void SetSpotDirectZ(float value) { SpotDirect[2] = value; }

    TShade Shade() const { return shade_; }
    void SetShade(TShade value) { shade_ = value; }

  private:
    void SendPlacement() const;
    void SendColors() const;

    // Fields whose names the accessors above carry end in an underscore.
    double cutoff_ = 0.0;
    bool direction_ = false;
    bool enabled_ = false;
    bool position_ = false;
    bool spotLight_ = false;
    std::uint32_t LightNumber = 0;  // GL_LIGHT0 + n; 0 until Which is written
    // The light the last Apply addressed, 0 before the first: switched off when Which moves on.
    mutable std::uint32_t AppliedLightNumber = 0;
    std::array<double, 4> LightPlace{};
    std::array<double, 3> SpotDirect{};
    TShade shade_ = shFlat;
};
