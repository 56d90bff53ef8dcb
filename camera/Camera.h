#pragma once

#include <cstdint>

#include "camera/Util.h"
#include "platform/InputCodes.h"

// Angles are in degrees throughout, as OpenGL takes them; distances in scene units.
//
// Navigation steps. A key press turns by one step (degrees) or moves by one (scene units);
// the step is scaled by these, then by the camera's SpeedFactor, and negated when Inverted.
// While a button is held, each pixel of drag is this fraction of a step.
constexpr double kDragStepDivisor = 20.0;
// ALT (or Ctrl) held: steps this many times larger.
constexpr double kAltSpeedUp = 60.0;
// Wheel delta (120 a notch) per step: with the right button held the wheel turns about the
// screen axis (12 steps a notch), otherwise it moves along it (a third of a step a notch).
constexpr double kWheelTurnDivisor = 10.0;
constexpr double kWheelMoveDivisor = 360.0;
// Zooming toward a point: each notch (delta 120) takes the eye this share of the way there, scaled
// by the camera's SpeedFactor; the fast share with Alt (or Ctrl). Both below one, so the eye
// never reaches the point.
constexpr double kWheelZoomShare = 0.2;
constexpr double kWheelZoomFastShare = 0.6;

// Framing: a sphere fits the view with this much room around it (a factor on its radius).
constexpr double kFramingMargin = 1.05;

// The distance from which a sphere of this radius just fits a view with this vertical field of
// view (degrees) and aspect ratio (width / height), margin included. A view narrower than
// high fits the sphere into its horizontal field of view, else the sides would cut it off.
double FramingDistance(double radius, double fovYDegrees, double aspect);

// The axis a navigation step acts on; other numbers do nothing.
using TAxisNumber = std::uint8_t;
constexpr TAxisNumber AxisVertical = 1;    // turns about x, moves along y
constexpr TAxisNumber AxisHorizontal = 2;  // turns about y, moves along x
constexpr TAxisNumber AxisScreen = 3;      // turns about z, moves along z

// A camera matrix together with its inverse. Both are all zero until set.
class TCameraMatrix {
  public:
    TMatrix4 Matrix{};
    TMatrix4 Inverse{};

    void SetIdentity();
    // Stores m and its inverse; false when m is singular (Inverse then holds a partial result).
    bool SetMatrix(const TMatrix4& m);
};

// The camera of one view. M (ViewMatrix->Matrix) maps coordinates relative to the point of
// rotation P into eye coordinates; a frame draws with M * T(-P).
//
// Placing, turning and moving compose matrices on the OpenGL modelview stack and read the
// result back, so they need a current context (any); they leave the modelview matrix and the
// stack depth as they found them, with GL_MODELVIEW selected.
class TCamera {
  public:
    TCamera();
    ~TCamera();
    TCamera(const TCamera&) = delete;
    TCamera& operator=(const TCamera&) = delete;

    bool Valid = false;
    bool Inverted = false;
    bool AltLatch = false;
    bool ShiftLatch = false;
    bool RotateDrag = false;  // right button held
    bool MoveDrag = false;    // left button held
    double SpeedFactor = 1.0;
    std::int32_t LastMouseX = 0;
    std::int32_t MouseDeltaX = 0;
    std::int32_t LastMouseY = 0;
    std::int32_t MouseDeltaY = 0;
    double DragSumVertical = 0.0;    // downward positive
    double DragSumHorizontal = 0.0;  // rightward positive
    TVector3 PointOfRotation{0.0, 0.0, 0.0};
    TCameraMatrix* ViewMatrix = nullptr;  // owned
    // True: turning and moving act about the screen's axes; false: about the scene's.
    bool CameraAxes = true;

    // Placement; angles in degrees.
    void ResetMatrices();
    void PositionCamera(const TVector3& eye, const TVector3& pointOfRotation, const TVector3& up);
    void Offset(double dx, double dy, double dz);
    void Rotate(double ax, double ay, double az);
    // Rotate(-a2, -a1, -a3).
    void Turn(double a1, double a2, double a3);
    void Move(double dx, double dy, double dz);
    TMatrix4 MultiplyByView(const TMatrix4& m) const;
    void AlignScene();
    void SetPointOfRotation(const TVector3& p);
    // Moves the point of rotation to p and adjusts M by the same step, so that the picture
    // (drawn with M * T(-P)) stays as it is. Needs no context.
    void SetPointOfRotationInPlace(const TVector3& p);
    // Keeps the direction of view and looks at centre from this distance; the point of rotation
    // becomes centre. Needs no context.
    void LookAtFromDistance(const TVector3& centre, double distance);

    // Application to the current context; the first two do nothing unless Valid.
    void ApplyView() const;
    void ApplyViewAtEye() const;
    TVector3 GetCameraZAxis() const;
    TMatrix4 GetInverseMatrix() const;
    void ApplyInverseRotation() const;

    // Navigation.
    double StepSize() const;
    void RotateAboutAxis(TAxisNumber axis, double angle);
    void MoveAlongAxis(TAxisNumber axis, double distance);
    // True when the key was a camera command.
    bool HandleKeyDown(int key, TShiftState shift);
    bool HandleArrowKey(int key, TShiftState shift);
    void HandleKeyUp(TShiftState shift);
    void HandleMouseDown(TMouseButton button, int x, int y);
    void HandleMouseUp(TMouseButton button);
    // True when a drag was active.
    bool HandleMouseMove(int x, int y);
    bool HandleMouseWheel(int delta);
    // Moves the eye along its line to target, keeping the direction of view and the point of
    // rotation, so that target stays where it shows: a notch toward it takes a share of the
    // distance, one back gives it back. The eye stays at least minDistance from target. False
    // when nothing moved. Needs no context.
    bool ZoomToward(const TVector3& target, int delta, bool fast, double minDistance);
    // Where the eye is, in scene coordinates.
    TVector3 EyePosition() const;
    void CancelDrag();
    void ResetInputState();
};
