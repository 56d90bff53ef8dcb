/*
 * Turns the stored light settings into OpenGL state. The setters change fields only; Apply then
 * switches off a previously applied light, sets the enables, and sends placement, colours and
 * shade model. OpenGL keeps light parameters between calls, so features that are off are sent as
 * zeros or as the no-spot cut-off instead of being left out.
 */
#include "lighting/MyLight.h"

namespace {

constexpr std::uint8_t kHighestLight = 7;
// OpenGL reads a cut-off of 180 as "no spot".
constexpr GLfloat kNoSpotCutoff = 180.0f;

}  // namespace

TMyLight::TMyLight(QObject* owner) : QObject(owner) {}

std::uint8_t TMyLight::Which() const {
    // GL_LIGHT0 itself and the initial 0 both fall through to 0, so a result of 0 does not prove
    // that a light was selected.
    if (LightNumber > GL_LIGHT0 && LightNumber <= GL_LIGHT0 + kHighestLight) {
        return std::uint8_t(LightNumber - GL_LIGHT0);
    }
    return 0;
}

void TMyLight::SetWhich(std::uint8_t n) {
    LightNumber = GL_LIGHT0 + (n <= kHighestLight ? n : 0);
}

void TMyLight::Apply() const {
    if (AppliedLightNumber != 0 && AppliedLightNumber != LightNumber) {
        glDisable(AppliedLightNumber);
    }
    // Recorded before the enabled check, so a light applied while disabled is remembered too.
    AppliedLightNumber = LightNumber;
    if (!enabled_) {
        glDisable(LightNumber);
        // Ends lighting for the whole context, not just for this light.
        glDisable(GL_LIGHTING);
        return;
    }
    glEnable(GL_LIGHTING);
    glEnable(LightNumber);
    SendPlacement();
    SendColors();
    glShadeModel(shade_ == shSmooth ? GL_SMOOTH : GL_FLAT);
}

void TMyLight::SendPlacement() const {
    GLfloat place[4] = {0, 0, 0, 0};
    if (position_) {
        for (int i = 0; i < 4; ++i) {
            place[i] = GLfloat(LightPlace[i]);
        }
    }
    glLightfv(LightNumber, GL_POSITION, place);

    GLfloat direction[3] = {0, 0, 0};
    if (direction_) {
        for (int i = 0; i < 3; ++i) {
            direction[i] = GLfloat(SpotDirect[i]);
        }
    }
    glLightfv(LightNumber, GL_SPOT_DIRECTION, direction);

    glLightf(LightNumber, GL_SPOT_CUTOFF, spotLight_ ? GLfloat(cutoff_) : kNoSpotCutoff);
}

void TMyLight::SendColors() const {
    glLightfv(LightNumber, GL_AMBIENT, AmbientColor.data());
    glLightfv(LightNumber, GL_DIFFUSE, DiffuseColor.data());
    glLightfv(LightNumber, GL_SPECULAR, SpecularColor.data());
}
