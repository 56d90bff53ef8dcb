// The scene both views draw: wire cube, axes with pointed ends, the cross at the point of
// rotation and the labels.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QByteArray>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/EyeDome.h"
#include "scene/MyFont.h"
#include "scene/MySkyBox.h"

namespace {

// The shaft runs from -20 to +20 on its axis and each tip adds 2, so a finished axis reaches from
// -22 to +22.
constexpr double kAxisLength = 40.0;
constexpr double kAxisRadius = 0.5;
constexpr double kTipLength = 2.0;
constexpr double kHalfAxis = kAxisLength / 2;
constexpr double kLabelOffset = 2.0;
// Passed to gluCylinder as its divisions around and along the z axis: 36 slices make steps of 10
// degrees.
constexpr int kSlices = 36;
constexpr int kStacks = 36;

constexpr TColor4 kRed{1, 0, 0, 1};
constexpr TColor4 kYellow{1, 1, 0, 1};
constexpr TColor4 kMagenta{1, 0, 1, 1};
constexpr TColor4 kBlue{0, 0, 1, 1};
constexpr TColor4 kPink{1, 0, 0.5f, 1};
constexpr TColor4 kDarkRed{0.5f, 0, 0, 1};

// Sets current GL state, so the colour holds for the vertices and quadrics that follow until the
// next call.
void SetColor(const TColor4& c) {
    glColor4fv(c.data());
}

void Vertex(double x, double y, double z) {
    glVertex3f(GLfloat(x), GLfloat(y), GLfloat(z));
}

// Two edges of one colour, given as their three corners a-b and b-c.
void EdgePair(const TColor4& color, const TVector3& a, const TVector3& b, const TVector3& c) {
    // GL_LINES takes vertices two by two, so the shared corner b is sent twice; sent once, it
    // would shift the pairing of every later edge. The caller has glBegin open.
    SetColor(color);
    Vertex(a.x, a.y, a.z);
    Vertex(b.x, b.y, b.z);
    Vertex(b.x, b.y, b.z);
    Vertex(c.x, c.y, c.z);
}

// Edge groups 5 and 6 join the two faces and do not share a corner.
void JoiningEdges(const TColor4& color, double x, double y1, double y2) {
    const double h = CubeHalfSize;
    SetColor(color);
    Vertex(x, y1, +h);
    Vertex(x, y1, -h);
    Vertex(x, y2, +h);
    Vertex(x, y2, -h);
}

// Four edge pairs give the 8 edges of the faces at z = +h and z = -h, and the two joining groups
// give the 4 between them. The line width is set first because GL rejects that call between
// glBegin and glEnd.
void DrawWireCube() {
    const double h = CubeHalfSize;
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    EdgePair(kRed, {-h, -h, +h}, {-h, +h, +h}, {+h, +h, +h});
    EdgePair(kYellow, {+h, +h, +h}, {+h, -h, +h}, {-h, -h, +h});
    EdgePair(kMagenta, {-h, -h, -h}, {-h, +h, -h}, {+h, +h, -h});
    EdgePair(kBlue, {+h, +h, -h}, {+h, -h, -h}, {-h, -h, -h});
    JoiningEdges(kPink, -h, -h, +h);
    JoiningEdges(kDarkRed, +h, +h, -h);
    glEnd();
}

// The angle is in degrees, about the vector (x, y, z), as glRotated takes it.
struct TRotation {
    double angle, x, y, z;
};

struct TQuadricPiece {
    TColor4 color;
    TRotation rotation;  // angle 0: none
    double shift;        // along the local z axis, after the rotation
    double baseRadius, topRadius, height;
};

// Blue lies along z, red along y, magenta along x. A tip with base radius 0 starts at local -22
// and widens to 0.5 at -20, where the shaft begins. Turned 180 degrees about x, the same tip
// points to z = +22. The last piece needs no turn of its own: it starts at +20 with radius 0.5 and
// narrows to 0 at x = +22.
const TQuadricPiece kPieces[] = {
    {kBlue, {0, 0, 0, 0}, -kHalfAxis, kAxisRadius, kAxisRadius, kAxisLength},
    {kBlue, {0, 0, 0, 0}, -kHalfAxis - kTipLength, 0, kAxisRadius, kTipLength},
    {kBlue, {180, 1, 0, 0}, -kHalfAxis - kTipLength, 0, kAxisRadius, kTipLength},
    {kRed, {90, 1, 0, 0}, -kHalfAxis, kAxisRadius, kAxisRadius, kAxisLength},
    {kRed, {90, 1, 0, 0}, -kHalfAxis - kTipLength, 0, kAxisRadius, kTipLength},
    {kRed, {270, 1, 0, 0}, -kHalfAxis - kTipLength, 0, kAxisRadius, kTipLength},
    {kMagenta, {90, 0, 1, 0}, -kHalfAxis, kAxisRadius, kAxisRadius, kAxisLength},
    {kMagenta, {90, 0, 1, 0}, -kHalfAxis - kTipLength, 0, kAxisRadius, kTipLength},
    {kMagenta, {90, 0, 1, 0}, +kHalfAxis, kAxisRadius, 0, kTipLength},
};

void DrawQuadricPiece(GLUquadric* quadric, const TQuadricPiece& piece) {
    glPushMatrix();
    SetColor(piece.color);
    // An unturned piece has a zero vector as its axis, which gives no direction to rotate about.
    if (piece.rotation.angle != 0) {
        glRotated(piece.rotation.angle, piece.rotation.x, piece.rotation.y, piece.rotation.z);
    }
    // Issued after the rotation, the shift follows the turned axis: with 90 degrees about x, local
    // -22 lands at y = +22. Swapped, the pieces would move along the scene's z instead.
    glTranslated(0, 0, piece.shift);
    gluCylinder(quadric, piece.baseRadius, piece.topRadius, piece.height, kSlices, kStacks);
    glPopMatrix();
}

// Three lines of length 40 centred on p and parallel to the scene's axes, in the same colours as
// the axes drawn from kPieces.
void DrawCross(const TVector3& p) {
    glLineWidth(5.0f);
    glBegin(GL_LINES);
    SetColor(kMagenta);
    Vertex(p.x - kHalfAxis, p.y, p.z);
    Vertex(p.x + kHalfAxis, p.y, p.z);
    SetColor(kRed);
    Vertex(p.x, p.y - kHalfAxis, p.z);
    Vertex(p.x, p.y + kHalfAxis, p.z);
    SetColor(kBlue);
    Vertex(p.x, p.y, p.z - kHalfAxis);
    Vertex(p.x, p.y, p.z + kHalfAxis);
    glEnd();
}

// The names of the three axes through a point, each a little off its axis.
void DrawAxisLabels(TMyFont* font, const TVector3& p, const std::array<QByteArray, 3>& labels,
                    TCamera** cameraRef) {
    if (font == nullptr) {
        return;  // the view's start-up ended before its font was made
    }
    // The order X, Y, Z must match AxisLabels. For p at the origin the texts stand at (-20, 2, 0),
    // (2, 20, 0) and (2, 2, -20).
    font->DrawText(labels[0].constData(), {p.x - kHalfAxis, p.y + kLabelOffset, p.z}, cameraRef);
    font->DrawText(labels[1].constData(), {p.x + kLabelOffset, p.y + kHalfAxis, p.z}, cameraRef);
    font->DrawText(labels[2].constData(), {p.x + kLabelOffset, p.y + kLabelOffset, p.z - kHalfAxis},
                   cameraRef);
}

}  // namespace

// Draws in one go what the frame code calls as separate steps to put the model on another thread
// or spread it over several turns. Neither clears the buffers nor applies the camera; BeginFrame
// does both itself.
void TForm1::DrawScene(TSkyBox* skyBox, TCamera** cameraRef, TMyFont* font) {
    DrawSceneBeforeModel(skyBox, cameraRef);
    DrawModel(cameraRef);
    DrawSceneAfterModel(font, cameraRef);
}

void TForm1::DrawSceneBeforeModel(TSkyBox* skyBox, TCamera** cameraRef) {
    DrawBackground(skyBox, cameraRef);
    // Has to follow the background, since the sky switches the clip planes to its own setting
    // before it draws.
    UseClipPlanes(cameraRef, true);
    if (!SceneHidden()) {
        DrawWireCube();
        if (Quadric != nullptr) {
            for (const TQuadricPiece& piece : kPieces) {
                DrawQuadricPiece(Quadric, piece);
            }
        }
        // Relies on the camera being there: BeginFrame returns before this point when it is null
        // or not valid.
        DrawCross((*cameraRef)->PointOfRotation);
    }
    // Runs between the scene's objects and the model; Shade follows in DrawSceneAfterModel once
    // the model is drawn. The object is made on first use, one for each view, and kept for later
    // frames.
    if (ShowsUnlitPoints()) {
        TSceneView& view = ViewOfCamera(cameraRef);
        if (view.eyeDome == nullptr) {
            view.eyeDome = std::make_unique<TEyeDome>();
        }
        view.eyeDome->KeepSceneDepth();
    }
}

void TForm1::DrawSceneAfterModel(TMyFont* font, TCamera** cameraRef) {
    TSceneView& view = ViewOfCamera(cameraRef);
    if (ShowsUnlitPoints() && view.eyeDome != nullptr) {
        view.eyeDome->Shade();
    }
    // Comes before the test for a hidden scene, so it is called with the model shown alone too,
    // and after the shading.
    DrawMeasureIn(font, cameraRef);
    if (SceneHidden()) {
        return;
    }
    const TCamera& camera = **cameraRef;
    const TVector3 p = camera.PointOfRotation;
    DrawAxisLabels(font, p, AxisLabels(false), cameraRef);
    const TVector3& now = camera.PointOfRotation;
    // An exact comparison: only a point of rotation at the origin itself leaves out the second set
    // of labels, while (0, 0.001, 0) already brings it.
    if (now.x == 0.0 && now.y == 0.0 && now.z == 0.0) {
        return;
    }
    DrawAxisLabels(font, camera.GetCameraZAxis(), AxisLabels(true), cameraRef);
}

// Translated at each call, so the texts follow the language in use. With false the first one is
// made from "X (Rotationsachse)", with true from "X (Objekt)", before translation.
std::array<QByteArray, 3> TForm1::AxisLabels(bool object) {
    const QString kind = object ? tr("Objekt") : tr("Rotationsachse");
    return {CodesOfText("X (" + kind + ")"), CodesOfText("Y (" + kind + ")"),
            CodesOfText("Z (" + kind + ")")};
}

// Joins all six labels from the same source the drawing uses, so a changed or translated text is
// covered here as well. Repeated characters stay in the result.
QByteArray TForm1::LabelCharacters() {
    QByteArray characters;
    for (const bool object : {false, true}) {
        for (const QByteArray& label : AxisLabels(object)) {
            characters += label;
        }
    }
    return characters;
}
