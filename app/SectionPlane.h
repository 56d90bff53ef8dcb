#pragma once

#include <QString>

#include <array>
#include <optional>

class TCamera;

// The plane that cuts the model open, through the left camera's point of rotation: across the
// scene's X, Y or Z (the axes of the model as it shows, turned), or facing the camera.
enum class TSectionMode { Off, AcrossX, AcrossY, AcrossZ, FacingCamera };

// Q's order: off, X, Y, Z, facing the camera, off again.
TSectionMode NextSectionMode(TSectionMode mode);
// The mode's name, in the user's language, as its notice shows it.
QString SectionModeText(TSectionMode mode);

// A plane as glClipPlane takes it, in scene coordinates: what lies where a x + b y + c z + d < 0
// is cut away.
using TPlane = std::array<double, 4>;

// The plane through the camera's point of rotation: the model's part on the positive side of an
// axis plane is cut away, and of the facing plane the part between the camera and it. None when
// off.
std::optional<TPlane> SectionPlaneOf(TSectionMode mode, const TCamera& camera);

// Where the model is cut open, its inside shows its back faces: in this colour, whatever the
// model's own.
inline constexpr std::array<float, 4> kSectionBackColour{0.9f, 0.45f, 0.1f, 1.0f};

// Cuts what is drawn while it lives (a view's context current); `camera` is the view's, whose
// modelview the plane is taken under. Nothing without a plane.
class TSectionCut {
  public:
    TSectionCut(const std::optional<TPlane>& plane, const TCamera* camera);
    ~TSectionCut();
    TSectionCut(const TSectionCut&) = delete;
    TSectionCut& operator=(const TSectionCut&) = delete;

  private:
    bool on_ = false;
};
