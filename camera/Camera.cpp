/*
 * Keeps a view matrix M, its inverse and a point of rotation P, and turns key, drag and wheel
 * input into changes of them; ApplyView then draws the scene with M * T(-P). Input passes through
 * StepSize to RotateAboutAxis or MoveAlongAxis, and on to Rotate or Offset. These two and
 * PositionCamera use OpenGL's modelview stack as their calculator, so they need a current context
 * and leave the matrix mode at GL_MODELVIEW. Changes of M go through SetMatrix or SetIdentity,
 * which renew the inverse that the eye position and the screen's axes are read from.
 */
#include "camera/Camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// OpenGL hands the matrix out column by column, so the translation lies in elements 12 to 14; the
// code that indexes matrices by hand relies on this.
TMatrix4 ReadModelview() {
    TMatrix4 m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// Zero and NaN angles issue no rotation.
bool TurnsAtAll(double angle) {
    // A NaN angle passed on to glRotated would spread into the view matrix, and later turns, which
    // build on that matrix, could not get rid of it.
    return angle != 0.0 && !std::isnan(angle);
}

void RotateIfTurning(double angle, const TVector3& axis) {
    if (TurnsAtAll(angle)) {
        glRotated(angle, axis.x, axis.y, axis.z);
    }
}

// Wraps like the 32-bit registers the deltas are kept in, instead of overflowing.
std::int32_t WrappingDifference(std::int32_t a, std::int32_t b) {
    // The 64-bit difference cannot overflow; the cast then wraps it: 2147483647 - (-1) gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

// What an arrow or page key does: with Shift it turns about an axis, otherwise it moves the
// point of rotation along one scene axis.
struct TArrowKey {
    int key;
    TAxisNumber axis;
    double turnSign;
    // The member of the point of rotation that the key changes when Shift is up.
    double TVector3::*coordinate;
    double moveSign;
};

constexpr TArrowKey kArrowKeys[] = {
    {KeyUp, AxisVertical, -1.0, &TVector3::y, +1.0},
    {KeyDown, AxisVertical, +1.0, &TVector3::y, -1.0},
    {KeyLeft, AxisHorizontal, -1.0, &TVector3::x, -1.0},
    {KeyRight, AxisHorizontal, +1.0, &TVector3::x, +1.0},
    {KeyPageUp, AxisScreen, -1.0, &TVector3::z, -1.0},
    {KeyPageDown, AxisScreen, +1.0, &TVector3::z, +1.0},
};

const TArrowKey* FindArrowKey(int key) {
    for (const TArrowKey& arrow : kArrowKeys) {
        if (arrow.key == key) {
            return &arrow;
        }
    }
    return nullptr;
}

// One drag step with the right button: turns the camera.
void TurnByDrag(TCamera& camera, double dv, double dh) {
    if (camera.ShiftLatch) {
        if (dh + dv != 0) {
            camera.RotateAboutAxis(AxisScreen, camera.StepSize() * (dh + dv));
        }
        return;
    }
    if (dv != 0) {
        camera.RotateAboutAxis(AxisVertical, camera.StepSize() * dv);
    }
    if (dh != 0) {
        camera.RotateAboutAxis(AxisHorizontal, camera.StepSize() * dh);
    }
}

// One drag step with the left button: moves the camera.
void MoveByDrag(TCamera& camera, double dv, double dh) {
    if (camera.ShiftLatch) {
        if (dh + dv != 0) {
            camera.MoveAlongAxis(AxisScreen, camera.StepSize() * (dh + dv));
        }
        return;
    }
    if (dv != 0) {
        camera.MoveAlongAxis(AxisVertical, camera.StepSize() * dv);
    }
    if (dh != 0) {
        // The minus is here and not in the vertical case because mouse y grows downwards while the
        // view's y grows upwards. With CameraAxes on and Inverted off, the camera thus follows the
        // pointer both ways and the picture slides against it.
        camera.MoveAlongAxis(AxisHorizontal, -camera.StepSize() * dh);
    }
}

}  // namespace

void TCameraMatrix::SetIdentity() {
    Matrix = IdentityMatrix();
    Inverse = IdentityMatrix();
}

// Returns whether the inversion succeeded; Matrix has taken the new value in either case.
bool TCameraMatrix::SetMatrix(const TMatrix4& m) {
    Matrix = m;
    return InvertMatrix(m, Inverse);
}

TCamera::TCamera() : ViewMatrix(new TCameraMatrix) {}

TCamera::~TCamera() {
    delete ViewMatrix;
    ViewMatrix = nullptr;
}

void TCamera::ResetMatrices() {
    ViewMatrix->SetIdentity();
    Valid = true;
}

// The eye must differ from the point of rotation, and up must not be parallel to the line between
// them, or gluLookAt has no defined view.
void TCamera::PositionCamera(const TVector3& eye, const TVector3& pointOfRotation,
                             const TVector3& up) {
    const TVector3 direction = SubtractVectors(pointOfRotation, eye);
    const double distance = VectorLength(SubtractVectors(MakeVector(0, 0, 0), direction));
    ResetMatrices();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Looking from the origin along the direction gives a pure rotation; the distance is added by
    // Offset below. For eye (0, 30, -60) and P at the origin, the direction is (0, -30, 60) and
    // the distance about 67.08.
    gluLookAt(0, 0, 0, direction.x, direction.y, direction.z, up.x, up.y, up.z);
    const TMatrix4 lookAt = ReadModelview();
    glPopMatrix();
    ViewMatrix->SetMatrix(lookAt);
    Offset(0, 0, -distance);
    PointOfRotation = pointOfRotation;
}

void TCamera::Offset(double dx, double dy, double dz) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(dx, dy, dz);
    const TMatrix4 translation = ReadModelview();
    glPopMatrix();
    ViewMatrix->SetMatrix(MultiplyByView(translation));
}

// OpenGL multiplies each turn onto the right of M, which leaves M's translation column alone: the
// scene turns about P, and P keeps its place on screen.
void TCamera::Rotate(double ax, double ay, double az) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(ViewMatrix->Matrix.data());
    if (CameraAxes) {
        // The screen's axes in scene terms, as they were before this turn.
        const TMatrix4& inverse = ViewMatrix->Inverse;
        const TVector3 u = MatrixAxisX(inverse);
        const TVector3 v = MatrixAxisY(inverse);
        const TVector3 w = MatrixAxisZ(inverse);
        RotateIfTurning(ax, u);
        RotateIfTurning(ay, v);
        RotateIfTurning(az, w);
    } else {
        RotateIfTurning(ax, MakeVector(1, 0, 0));
        RotateIfTurning(ay, MakeVector(0, 1, 0));
        RotateIfTurning(az, MakeVector(0, 0, 1));
    }
    const TMatrix4 rotated = ReadModelview();
    glPopMatrix();
    ViewMatrix->SetMatrix(rotated);
}

// The first two angles swap places: a horizontal turn goes about the y axis and a vertical one
// about the x axis. The axis numbers thus name the direction of the drag, not the line turned
// about.
void TCamera::Turn(double a1, double a2, double a3) {
    Rotate(-a2, -a1, -a3);
}

void TCamera::Move(double dx, double dy, double dz) {
    Offset(dx, dy, dz);
}

// On the left of M a translation runs along the screen's axes, on the right along the scene's, so
// CameraAxes decides what a move means.
TMatrix4 TCamera::MultiplyByView(const TMatrix4& m) const {
    if (CameraAxes) {
        return MultiplyMatrices(m, ViewMatrix->Matrix);
    }
    return MultiplyMatrices(ViewMatrix->Matrix, m);
}

// Drops the rotation but keeps the translation, so P stays where it is on screen.
void TCamera::AlignScene() {
    const TVector3 translation = MatrixTranslation(ViewMatrix->Matrix);
    TMatrix4 aligned = IdentityMatrix();
    SetMatrixTranslation(aligned, translation);
    ViewMatrix->SetMatrix(aligned);
}

// M stays as it is, so the new point takes the old one's place on screen and the picture shifts.
// SetPointOfRotationInPlace changes the point without that shift.
void TCamera::SetPointOfRotation(const TVector3& p) {
    PointOfRotation = p;
}

void TCamera::SetPointOfRotationInPlace(const TVector3& p) {
    // M' = M * T(p - P): then M' * T(-p) = M * T(-P).
    const TVector3 d = SubtractVectors(p, PointOfRotation);
    TMatrix4 m = ViewMatrix->Matrix;
    for (int row = 0; row < 3; ++row) {
        // With no rotation, translation (0, 0, -10), P at the origin and p = (2, 0, 0), the
        // translation becomes (2, 0, -10); drawing with T(-p) brings it back to (0, 0, -10).
        m[12 + row] += m[row] * d.x + m[4 + row] * d.y + m[8 + row] * d.z;
    }
    ViewMatrix->SetMatrix(m);
    PointOfRotation = p;
}

void TCamera::LookAtFromDistance(const TVector3& centre, double distance) {
    // P sits straight ahead at this distance; the rotation stays.
    TMatrix4 m = ViewMatrix->Matrix;
    SetMatrixTranslation(m, MakeVector(0, 0, -distance));
    ViewMatrix->SetMatrix(m);
    PointOfRotation = centre;
}

double FramingDistance(double radius, double fovYDegrees, double aspect) {
    constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
    double halfTangent = std::tan(fovYDegrees * kDegreesToRadians / 2);
    if (aspect > 0 && aspect < 1) {
        // In a view taller than wide the horizontal angle is the narrower one and decides. For 60
        // degrees the sine is 0.5 and the distance 2 radii times the margin; at aspect 0.5 it
        // grows to about 3.6 radii.
        halfTangent *= aspect;
    }
    // The cone of half angle a touches the sphere at distance r / sin(a).
    const double sine = halfTangent / std::sqrt(1 + halfTangent * halfTangent);
    return radius * kFramingMargin / sine;
}

void TCamera::ApplyView() const {
    if (!Valid) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(ViewMatrix->Matrix.data());
    glTranslated(-PointOfRotation.x, -PointOfRotation.y, -PointOfRotation.z);
}

void TCamera::ApplyViewAtEye() const {
    if (!Valid) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(ViewMatrix->Matrix.data());
    // M takes the eye to the origin, so M * T(eye) has no translation left: what is drawn next
    // turns with the view but stays centred on the eye.
    const TVector3 eye = MatrixTranslation(ViewMatrix->Inverse);
    glTranslated(eye.x, eye.y, eye.z);
}

TVector3 TCamera::GetCameraZAxis() const {
    return MatrixAxisZ(ViewMatrix->Inverse);
}

TMatrix4 TCamera::GetInverseMatrix() const {
    return ViewMatrix->Inverse;
}

// Multiplies onto the current matrix, cancelling the view's rotation when ApplyView came before.
// It sets no matrix mode, so the caller's must be GL_MODELVIEW.
void TCamera::ApplyInverseRotation() const {
    TMatrix4 rotation = GetInverseMatrix();
    SetMatrixTranslation(rotation, MakeVector(0, 0, 0));
    rotation[15] = 1.0;
    glMultMatrixd(rotation.data());
}

// The divisor holds for as long as a button drags, so a wheel notch or a Shift+arrow turn during a
// drag is scaled down too.
double TCamera::StepSize() const {
    double step = 1.0;
    if (RotateDrag || MoveDrag) {
        step /= kDragStepDivisor;
    }
    if (AltLatch) {
        step *= kAltSpeedUp;
    }
    step *= SpeedFactor;
    return Inverted ? -step : step;
}

void TCamera::RotateAboutAxis(TAxisNumber axis, double angle) {
    switch (axis) {
        case AxisVertical:
            Turn(0, angle, 0);
            break;
        case AxisHorizontal:
            Turn(angle, 0, 0);
            break;
        case AxisScreen:
            Turn(0, 0, angle);
            break;
        default:
            break;
    }
}

void TCamera::MoveAlongAxis(TAxisNumber axis, double distance) {
    switch (axis) {
        case AxisVertical:
            Move(0, distance, 0);
            break;
        case AxisHorizontal:
            Move(distance, 0, 0);
            break;
        case AxisScreen:
            Move(0, 0, distance);
            break;
        default:
            break;
    }
}

bool TCamera::HandleKeyDown(int key, TShiftState shift) {
    // Latched for every key, command or not; only a key release clears a latch.
    AltLatch = AltLatch || (shift & ssAlt) != 0;
    ShiftLatch = ShiftLatch || (shift & ssShift) != 0;
    switch (key) {
        case KeyPageUp:
        case KeyPageDown:
        case KeyLeft:
        case KeyUp:
        case KeyRight:
        case KeyDown:
            return HandleArrowKey(key, shift);
        case Key0:
            SetPointOfRotation(MakeVector(0, 0, 0));
            return true;
        case KeyA:
            AlignScene();
            return true;
        case KeyI:
            Inverted = !Inverted;
            return true;
        case KeyU:
            CameraAxes = !CameraAxes;
            return true;
        default:
            return false;
    }
}

bool TCamera::HandleArrowKey(int key, TShiftState shift) {
    const TArrowKey* arrow = FindArrowKey(key);
    if (arrow == nullptr) {
        return false;
    }
    // This event's Shift decides, not the latch.
    if ((shift & ssShift) != 0) {
        RotateAboutAxis(arrow->axis, arrow->turnSign * StepSize());
        return true;
    }
    // Inverted keeps the speed factor, so the slower view stays slower.
    const double k = Inverted ? -SpeedFactor : SpeedFactor;
    // Only SpeedFactor and Inverted count here, not Alt or a drag: at SpeedFactor 0.5 KeyLeft
    // changes x by -0.5, or by +0.5 when inverted.
    TVector3 p = PointOfRotation;
    p.*(arrow->coordinate) += arrow->moveSign * k;
    SetPointOfRotation(p);
    return true;
}

// Looks at the modifiers still held, not at which key was released, so letting go of an arrow key
// while Shift is down keeps the Shift latch.
void TCamera::HandleKeyUp(TShiftState shift) {
    if ((shift & ssAlt) == 0) {
        AltLatch = false;
    }
    if ((shift & ssShift) == 0) {
        ShiftLatch = false;
    }
}

void TCamera::HandleMouseDown(TMouseButton button, int x, int y) {
    if (button == TMouseButton::mbRight) {
        RotateDrag = true;
    } else if (button == TMouseButton::mbLeft) {
        MoveDrag = true;
    }
    // Stored for any button, so that the first move of a drag is measured from the press and not
    // from an older position.
    LastMouseX = x;
    LastMouseY = y;
}

void TCamera::HandleMouseUp(TMouseButton button) {
    if (button == TMouseButton::mbRight) {
        RotateDrag = false;
    } else if (button == TMouseButton::mbLeft) {
        MoveDrag = false;
    }
}

bool TCamera::HandleMouseMove(int x, int y) {
    if (!RotateDrag && !MoveDrag) {
        return false;
    }
    // The deltas are old minus new and the sums subtract them, so a move from x 100 to 103 gives
    // delta -3 and sum +3. With both buttons down the step turns and moves.
    MouseDeltaX = WrappingDifference(LastMouseX, x);
    MouseDeltaY = WrappingDifference(LastMouseY, y);
    DragSumVertical -= MouseDeltaY;
    DragSumHorizontal -= MouseDeltaX;
    LastMouseX = x;
    LastMouseY = y;
    if (RotateDrag) {
        TurnByDrag(*this, DragSumVertical, DragSumHorizontal);
    }
    if (MoveDrag) {
        MoveByDrag(*this, DragSumVertical, DragSumHorizontal);
    }
    DragSumVertical = 0;
    DragSumHorizontal = 0;
    return true;
}

bool TCamera::HandleMouseWheel(int delta) {
    if (RotateDrag) {
        RotateAboutAxis(AxisScreen, StepSize() * (double(delta) / kWheelTurnDivisor));
    } else {
        MoveAlongAxis(AxisScreen, StepSize() * (double(delta) / kWheelMoveDivisor));
    }
    return true;
}

TVector3 TCamera::EyePosition() const {
    const TVector3 relative = MatrixTranslation(ViewMatrix->Inverse);
    return MakeVector(PointOfRotation.x + relative.x, PointOfRotation.y + relative.y,
                      PointOfRotation.z + relative.z);
}

// Moves the eye along the line to the target, so the target keeps its place on screen; P and the
// rotation stay. Returns false when the view was left unchanged.
bool TCamera::ZoomToward(const TVector3& target, int delta, bool fast, double minDistance) {
    const TVector3 toTarget = SubtractVectors(target, EyePosition());
    const double distance = VectorLength(toTarget);
    // The cap keeps 1 - share above zero at high speed factors, so the power below stays positive
    // and the eye cannot pass the target.
    const double share =
        std::min((fast ? kWheelZoomFastShare : kWheelZoomShare) * SpeedFactor, 0.9);
    double notches = double(delta) / 120.0;
    if (Inverted) {
        notches = -notches;
    }
    // The negated comparisons also catch NaN, which a plain distance <= 0 would let through.
    if (!(distance > 0) || !std::isfinite(distance) || notches == 0 || !(share > 0)) {
        return false;
    }
    // With share 0.1 and distance 100, one notch in leaves 90 and one notch out gives about 111.1;
    // in and then out returns to the start.
    double remaining = distance * std::pow(1.0 - share, notches);
    if (notches > 0) {
        // The inner minimum keeps an eye already closer than minDistance from being pushed back:
        // at distance 5 with minimum 10, remaining is 5 and the call returns false below.
        remaining = std::max(remaining, std::min(distance, minDistance));
    }
    if (!std::isfinite(remaining) || remaining == distance) {
        return false;
    }
    // The eye moves by v: M' = M * T(-v), drawn with M' * T(-P).
    const double k = 1.0 - remaining / distance;
    const TVector3 v = MakeVector(toTarget.x * k, toTarget.y * k, toTarget.z * k);
    TMatrix4 m = ViewMatrix->Matrix;
    for (int row = 0; row < 3; ++row) {
        m[12 + row] -= m[row] * v.x + m[4 + row] * v.y + m[8 + row] * v.z;
    }
    ViewMatrix->SetMatrix(m);
    return true;
}

void TCamera::CancelDrag() {
    RotateDrag = false;
    MoveDrag = false;
}

// Unlike CancelDrag this also drops the latches, which otherwise stay set until a key release
// arrives.
void TCamera::ResetInputState() {
    RotateDrag = false;
    MoveDrag = false;
    AltLatch = false;
    ShiftLatch = false;
}
