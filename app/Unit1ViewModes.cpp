// How the user looks at the model: the scene's objects hidden, the background, the help texts
// folded away, the mouse mapping, the standard views and the orthographic projection. Each mode
// key says its new state in the notice line.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QKeyEvent>
#include <QLabel>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelRenderer.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "scene/MySkyBox.h"
#include "scene/ScreenQuad.h"

namespace {

// Where the views, the radio group and the labels stand in the designed window; folded, the
// views reach down to the radio group, which sits just above the info line.
constexpr QRect kPanel1{0, 0, 330, 465};
constexpr QRect kPanel2{330, 0, 331, 465};
constexpr QRect kRadioGroup{0, 472, 329, 33};
constexpr int kFoldedGain = 112;

// The gradient's colours: a light grey-blue at the top, a dark grey at the foot.
constexpr GLfloat kGradientTop[3] = {0.62f, 0.66f, 0.74f};
constexpr GLfloat kGradientFoot[3] = {0.13f, 0.14f, 0.17f};

struct TSidePlacement {
    TViewSide side;
    TVector3 toEye;
    TVector3 up;
    const char* name;
};

// Up is +Y for the sides around; from above, the back (-Z) is up on the screen, from below the
// front, as Blender has them.
const TSidePlacement kSides[] = {
    {TViewSide::Front, {0, 0, 1}, {0, 1, 0}, QT_TRANSLATE_NOOP("TForm1", "Ansicht: vorn")},
    {TViewSide::Back, {0, 0, -1}, {0, 1, 0}, QT_TRANSLATE_NOOP("TForm1", "Ansicht: hinten")},
    {TViewSide::Right, {1, 0, 0}, {0, 1, 0}, QT_TRANSLATE_NOOP("TForm1", "Ansicht: rechts")},
    {TViewSide::Left, {-1, 0, 0}, {0, 1, 0}, QT_TRANSLATE_NOOP("TForm1", "Ansicht: links")},
    {TViewSide::Top, {0, 1, 0}, {0, 0, -1}, QT_TRANSLATE_NOOP("TForm1", "Ansicht: oben")},
    {TViewSide::Bottom, {0, -1, 0}, {0, 0, 1}, QT_TRANSLATE_NOOP("TForm1", "Ansicht: unten")},
};

const TSidePlacement& PlacementOf(TViewSide side) {
    for (const TSidePlacement& placement : kSides) {
        if (placement.side == side) {
            return placement;
        }
    }
    return kSides[0];
}

// A full-view quad behind everything: no depth written, so a pick there finds nothing, as on
// the sky.
void DrawGradient() {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    DrawScreenQuad(kGradientFoot, kGradientTop);
    glPopAttrib();
}

}  // namespace

// --- the model alone ---

void TForm1::SetModelOnly(bool only) {
    if (only == modelOnly_) {
        return;
    }
    modelOnly_ = only;
    RequestRender();
}

void TForm1::ToggleModelOnly() {
    if (model_ == nullptr) {
        ShowModeNotice(tr("kein Modell offen: die Szene bleibt"));
        return;
    }
    SetModelOnly(!modelOnly_);
    ShowModeNotice(modelOnly_ ? tr("nur das Modell") : tr("Modell mit Szene"));
}

// --- the background ---

void TForm1::SetBackground(const TBackground& background) {
    if (background == background_) {
        return;
    }
    background_ = background;
    SettingsChanged();
    RequestRender();
}

void TForm1::CycleBackground() {
    TBackground next = background_;
    switch (background_.kind) {
        case TBackground::TKind::Sky:
            next.kind = TBackground::TKind::Plain;
            break;
        case TBackground::TKind::Plain:
            next.kind = TBackground::TKind::Gradient;
            break;
        case TBackground::TKind::Gradient:
            next.kind = TBackground::TKind::Sky;
            break;
    }
    SetBackground(next);
    switch (next.kind) {
        case TBackground::TKind::Sky:
            ShowModeNotice(tr("Hintergrund: Himmel"));
            break;
        case TBackground::TKind::Plain:
            ShowModeNotice(tr("Hintergrund: einfarbig"));
            break;
        case TBackground::TKind::Gradient:
            ShowModeNotice(tr("Hintergrund: Verlauf"));
            break;
    }
}

void TForm1::ClearColour() const {
    if (background_.kind == TBackground::TKind::Plain) {
        const QColor& c = background_.colour;
        glClearColor(GLfloat(c.redF()), GLfloat(c.greenF()), GLfloat(c.blueF()), 0);
    } else {
        // OpenGL clamps the 130 to 1: full green, where no sky box could be loaded.
        glClearColor(0, 130, 0, 0);
    }
}

void TForm1::DrawBackground(TSkyBox* skyBox, TCamera** cameraRef) {
    switch (background_.kind) {
        case TBackground::TKind::Sky:
            if (skyBox != nullptr) {
                UseClipPlanes(cameraRef, false);
                skyBox->Draw(cameraRef);
            }
            break;
        case TBackground::TKind::Gradient:
            DrawGradient();
            break;
        case TBackground::TKind::Plain:
            break;  // the clear colour is the background
    }
}

// --- the help texts folded away ---

void TForm1::SetHelpFolded(bool folded) {
    if (folded == helpFolded_) {
        return;
    }
    helpFolded_ = folded;
    LayoutHelp();
    SettingsChanged();
}

void TForm1::LayoutHelp() {
    const int gain = helpFolded_ ? kFoldedGain : 0;
    for (QLabel* label : HelpLabels()) {
        label->setVisible(!helpFolded_);
    }
    anchors_.Redesign(Panel1, kPanel1.adjusted(0, 0, 0, gain), size());
    anchors_.Redesign(Panel2, kPanel2.adjusted(0, 0, 0, gain), size());
    anchors_.Redesign(RGLightBeforeRotation, kRadioGroup.translated(0, gain), size());
    // The views' new height; a window below the new least size grows to it.
    setMinimumSize(MinimumClientSize());
    anchors_.Apply(size());
    FormResize();
}

// --- the mouse mapping ---

void TForm1::SetMouseMapping(TMouseMapping mapping) {
    if (mapping == mouseMapping_) {
        return;
    }
    mouseMapping_ = mapping;
    SettingsChanged();
}

// What the cameras take the button for: they know only the designed mapping.
TMouseButton TForm1::MappedButton(TMouseButton button) const {
    if (mouseMapping_ == TMouseMapping::Twincam) {
        return button;
    }
    return button == TMouseButton::mbLeft ? TMouseButton::mbRight : TMouseButton::mbLeft;
}

// --- settings ---

TViewSettings TForm1::ViewSettings() const {
    TViewSettings settings;
    settings.mouse = mouseMapping_;
    settings.background = background_;
    settings.helpFolded = helpFolded_;
    return settings;
}

void TForm1::UseViewSettings(const TViewSettings& settings) {
    const bool remember = std::exchange(rememberSettings_, false);
    SetMouseMapping(settings.mouse);
    SetBackground(settings.background);
    SetHelpFolded(settings.helpFolded);
    rememberSettings_ = remember;
}

void TForm1::SettingsChanged() {
    if (rememberSettings_) {
        SaveViewSettings(ViewSettings());
    }
}

// --- standard views ---

bool TForm1::StandardViewKey(const QKeyEvent& event) {
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    std::optional<TViewSide> side;
    bool projection = false;
    // With NumLock off the keypad's 1, 3, 7 and 5 come as End, Page Down, Home and Clear; the
    // main block's keys keep their meaning.
    switch (event.key()) {
        case Qt::Key_1:
            side = TViewSide::Front;
            break;
        case Qt::Key_3:
            side = TViewSide::Right;
            break;
        case Qt::Key_7:
            side = TViewSide::Top;
            break;
        case Qt::Key_5:
            projection = true;
            break;
        case Qt::Key_End:
            side = keypad ? std::optional(TViewSide::Front) : std::nullopt;
            break;
        case Qt::Key_PageDown:
            side = keypad ? std::optional(TViewSide::Right) : std::nullopt;
            break;
        case Qt::Key_Home:
            side = keypad ? std::optional(TViewSide::Top) : std::nullopt;
            break;
        case Qt::Key_Clear:
            projection = keypad;
            break;
        default:
            break;
    }
    if (projection) {
        SetOrthographic(!orthographic_);
        ShowModeNotice(orthographic_ ? tr("orthografisch") : tr("perspektivisch"));
        return true;
    }
    if (!side) {
        return false;
    }
    if ((event.modifiers() & Qt::ControlModifier) != 0) {
        side = OppositeSide(*side);
    }
    ShowSide(*side);
    ShowModeNotice(tr(PlacementOf(*side).name));
    return true;
}

void TForm1::ShowSide(TViewSide side) {
    std::array<double, 3> centre{0, 0, 0};
    double radius = CubeHalfSize * std::sqrt(3.0);
    if (const std::optional<TModelBounds> shown = ShownModelBounds()) {
        centre = shown->Centre();
        radius = shown->Radius();
    }
    if (!(radius > 0) || !std::isfinite(radius)) {
        return;
    }
    const TSidePlacement& placement = PlacementOf(side);
    const auto place = [&](TCamera* camera, double aspect) {
        if (camera == nullptr) {
            return;
        }
        const double distance = FramingDistance(radius, FovY, aspect > 0 ? aspect : 1.0);
        const TVector3 at = MakeVector(centre[0], centre[1], centre[2]);
        const TVector3 eye =
            MakeVector(at.x + placement.toEye.x * distance, at.y + placement.toEye.y * distance,
                       at.z + placement.toEye.z * distance);
        camera->PositionCamera(eye, at, placement.up);
    };
    // Placing composes matrices on a context's stack; any context will do.
    MakeCurrentIfBuilt(DCLeft, RCLeft);
    place(CameraLeft, AspectLeft);
    place(CameraRight, AspectRight);
    RequestRender();
}

void TForm1::SetStartView(std::optional<TViewSide> side) {
    startView_ = side;
}

// --- the orthographic projection ---

void TForm1::SetOrthographic(bool orthographic) {
    if (orthographic == orthographic_) {
        return;
    }
    orthographic_ = orthographic;
    if (!orthographic_ && model_ == nullptr) {
        // Without a model the frames keep the projection set at resize.
        SetupProjection(DCLeft, RCLeft, AspectLeft, Panel1);
        SetupProjection(DCRight, RCRight, AspectRight, Panel2);
    }
    RequestRender();
}

void TForm1::LoadProjection(TCamera** cameraRef, bool fitted) {
    const double aspect = cameraRef == CameraRefLeft ? AspectLeft : AspectRight;
    const auto [zNear, zFar] = fitted ? ClipPlanes(**cameraRef) : std::pair{ZNear, ZFar};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (orthographic_ && fitted) {
        const double half =
            OrthographicDepth(**cameraRef) * std::tan(FovY / 2 * std::numbers::pi / 180);
        glOrtho(-half * aspect, half * aspect, -half, half, zNear, zFar);
    } else {
        gluPerspective(FovY, aspect, zNear, zFar);
    }
    glMatrixMode(GL_MODELVIEW);
}

// As large as the perspective view shows the plane through the model's centre (else the
// cube's): the wheel and F, which move the eye, change the size, and a double click, which moves
// only the point of rotation, does not.
double TForm1::OrthographicDepth(const TCamera& camera) const {
    std::array<double, 3> centre{0, 0, 0};
    if (const std::optional<TModelBounds> shown = ShownModelBounds()) {
        centre = shown->Centre();
    }
    const TMatrix4& m = camera.ViewMatrix->Matrix;
    const TVector3& p = camera.PointOfRotation;
    const double dx = centre[0] - p.x, dy = centre[1] - p.y, dz = centre[2] - p.z;
    const double depth = std::abs(m[2] * dx + m[6] * dy + m[10] * dz + m[14]);
    // Past the centre the view keeps the least size the wheel leaves.
    const double least = NearPlaneWithin();
    return std::isfinite(depth) && depth > least ? depth : least;
}

// --- feedback ---

void TForm1::SayDirection() {
    const bool inverted = CameraLeft != nullptr && CameraLeft->Inverted;
    ShowModeNotice(inverted ? tr("Mausrad umgekehrt") : tr("Mausrad wieder normal"));
}
