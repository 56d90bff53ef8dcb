#include "lighting/MyMaterial.h"

namespace {

// With an exponent of 0 a specular colour would light every facing surface fully.
constexpr TColor4 kNoSpecular = {0.0f, 0.0f, 0.0f, 1.0f};

GLenum FaceOf(TFace face) {
    switch (face) {
        case faFront:
            return GL_FRONT;
        case faBack:
            return GL_BACK;
        default:
            return GL_FRONT_AND_BACK;
    }
}

}  // namespace

TMyMaterial::TMyMaterial(QObject* owner) : QObject(owner) {}

void TMyMaterial::Apply() const {
    if (!enabled_) {
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    // OpenGL rejects a negative exponent, which has no meaning anyway: it is sent as 0.
    const GLfloat shininess = mShine_ < 0.0f ? 0.0f : mShine_;
    glMaterialfv(FaceOf(aFace_), GL_AMBIENT, AmbientColor.data());
    glMaterialfv(FaceOf(dFace_), GL_DIFFUSE, DiffuseColor.data());
    const TColor4& specular = shininess == 0.0f ? kNoSpecular : SpecularColor;
    glMaterialfv(FaceOf(sFace_), GL_SPECULAR, specular.data());
    glMaterialfv(FaceOf(sFace_), GL_SHININESS, &shininess);
    glEnable(GL_COLOR_MATERIAL);
}
