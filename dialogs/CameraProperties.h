#pragma once

#include <array>
#include <functional>
#include <vector>

#include "dialogs/PropertyDialog.h"

class QLabel;
class QPushButton;
class TMyEdit;
class TUpDown;

using TDialogVector = std::array<double, 3>;

// One camera as the camera dialog shows it; matrices in OpenGL's column-major order.
struct TCameraState {
    TDialogVector eye{};
    TDialogVector pointOfRotation{};
    TDialogVector up{};
    std::array<double, 16> matrix{};
    std::array<double, 16> inverse{};
    bool cameraAxes = true;
    bool inverted = false;
    double speedFactor = 1.0;
    bool altLatch = false;
    bool shiftLatch = false;
};

// What the camera dialog shows and places: the cameras (left, then right; none before start-up
// made them) and the look-at placement of both, which raises for a placement it cannot make.
struct TEditedCameras {
    std::function<std::vector<TCameraState>()> read;
    std::function<void(const TDialogVector& eye, const TDialogVector& pointOfRotation,
                       const TDialogVector& up)>
        place;
};

// The modeless dialog that shows both cameras and places them by eye, point of rotation and up.
class TFCameraProperties : public TPropertyDialog {
    Q_OBJECT
  public:
    TFCameraProperties(TDialogHost host, TEditedCameras cameras);

    // Fills the fields from the left camera and shows both cameras.
    void FormActivate() override;
    // Reads every field first, then places both cameras and repaints; a field without a number
    // raises its error with the focus on that field, and nothing is placed.
    void btnApplyClick() override;
    // The fields back to the left camera's placement.
    void btnResetClick() override;
    // Writes what both cameras hold now into the two panes (after every render).
    void ShowCameras();

    // Eye, point of rotation, up; X, Y, Z each.
    std::array<TMyEdit*, 9> Fields{};
    std::array<TUpDown*, 9> Spins{};
    QLabel* lblLeft = nullptr;
    QLabel* lblRight = nullptr;
    QPushButton* btnEnde = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnApply = nullptr;

  private:
    QString Describe(const TCameraState& camera) const;
    // The fields show the left camera's placement; with `keepEdits`, not in fields the user
    // changed and has not applied yet, nor in the one they are in.
    void ShowPlacement(const TCameraState& left, bool keepEdits);

    TEditedCameras cameras_;
};

// The one camera dialog, created hidden by the program entry.
extern TFCameraProperties* FCameraProperties;
