#pragma once

#include <QObject>

#include "lighting/OGLinclude.h"

// The surface reflectance a view's scene is lit with; Apply hands it to OpenGL and switches
// colour tracking on, so the scene's drawing colours act as ambient and diffuse reflectance.
// Every property has a getter named like the property and a setter "Set" + that name.
class TMyMaterial : public QObject, public TLitColors {
    Q_OBJECT
    Q_PROPERTY(float SpecularRed READ SpecularRed WRITE SetSpecularRed)
    Q_PROPERTY(float SpecularGreen READ SpecularGreen WRITE SetSpecularGreen)
    Q_PROPERTY(float SpecularBlue READ SpecularBlue WRITE SetSpecularBlue)
    Q_PROPERTY(float SpecularAlpha READ SpecularAlpha WRITE SetSpecularAlpha)
    Q_PROPERTY(float AmbientRed READ AmbientRed WRITE SetAmbientRed)
    Q_PROPERTY(float AmbientGreen READ AmbientGreen WRITE SetAmbientGreen)
    Q_PROPERTY(float AmbientBlue READ AmbientBlue WRITE SetAmbientBlue)
    Q_PROPERTY(float AmbientAlpha READ AmbientAlpha WRITE SetAmbientAlpha)
    Q_PROPERTY(float DiffuseRed READ DiffuseRed WRITE SetDiffuseRed)
    Q_PROPERTY(float DiffuseGreen READ DiffuseGreen WRITE SetDiffuseGreen)
    Q_PROPERTY(float DiffuseBlue READ DiffuseBlue WRITE SetDiffuseBlue)
    Q_PROPERTY(float DiffuseAlpha READ DiffuseAlpha WRITE SetDiffuseAlpha)
    Q_PROPERTY(TFace aFace READ aFace WRITE SetaFace)
    Q_PROPERTY(TFace dFace READ dFace WRITE SetdFace)
    Q_PROPERTY(TFace sFace READ sFace WRITE SetsFace)
    Q_PROPERTY(float mShine READ mShine WRITE SetmShine)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

  public:
    // Every field starts at zero; the owner gives the defaults right after construction.
    explicit TMyMaterial(QObject* owner);

    // Issues the material's OpenGL calls to the current context.
    void Apply() const;

    TFace aFace() const { return aFace_; }
    TFace dFace() const { return dFace_; }
    TFace sFace() const { return sFace_; }
    void SetaFace(TFace face) { aFace_ = face; }
    void SetdFace(TFace face) { dFace_ = face; }
    void SetsFace(TFace face) { sFace_ = face; }

    // The stored exponent; Apply sends a negative one as 0, which OpenGL accepts.
    float mShine() const { return mShine_; }
    void SetmShine(float value) { mShine_ = value; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

  private:
    // Fields whose names the accessors above carry end in an underscore.
    TFace sFace_ = faFront;
    TFace dFace_ = faFront;
    TFace aFace_ = faFront;
    float mShine_ = 0.0f;
    bool enabled_ = false;
};
