/*
 * Builds the property dialogs and gives them callbacks that reach into the form, which they
 * capture by reference. The light and material dialogs get the address of the form's pointer and a
 * reset to the defaults. The camera dialog reads copies of both cameras' state, and its input is
 * checked before both cameras are placed.
 */
#include "app/PropertyDialogs.h"

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "platform/Errors.h"

namespace {

TDialogHost HostOf(TForm1& form) {
    return {&form, [&form] { form.FormPaint(); }};
}

TDialogVector ToDialog(const TVector3& v) {
    return {v.x, v.y, v.z};
}

TVector3 FromDialog(const TDialogVector& v) {
    return MakeVector(v[0], v[1], v[2]);
}

// Copies the camera's values, so the result stays valid after the camera has moved or gone. With
// the point of rotation at (1, 2, 3) and an offset of (0, 0, 10), the eye is (1, 2, 13).
TCameraState StateOf(const TCamera& camera) {
    TCameraState state;
    const TMatrix4& inverse = camera.ViewMatrix->Inverse;
    // The inverse's translation is the eye relative to the point of rotation.
    const TVector3 offset = MatrixTranslation(inverse);
    const TVector3& p = camera.PointOfRotation;
    state.eye = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
    state.pointOfRotation = ToDialog(p);
    // The inverse leads from camera to scene, so its Y axis is the camera's up direction in the
    // scene.
    state.up = ToDialog(MatrixAxisY(inverse));
    state.matrix = camera.ViewMatrix->Matrix;
    state.inverse = inverse;
    state.cameraAxes = camera.CameraAxes;
    state.inverted = camera.Inverted;
    state.speedFactor = camera.SpeedFactor;
    state.altLatch = camera.AltLatch;
    state.shiftLatch = camera.ShiftLatch;
    return state;
}

}  // namespace

std::unique_ptr<TFLightProperties> CreateLightProperties(TForm1& form) {
    // The pointer's address is passed, not its value: the form empties that field when it frees
    // the light.
    return std::make_unique<TFLightProperties>(
        HostOf(form),
        TEditedLight{&form.LightLeft, [&form] { form.SetLightDefaults(form.LightRefLeft); }});
}

std::unique_ptr<TFMaterialProperties> CreateMaterialProperties(TForm1& form) {
    return std::make_unique<TFMaterialProperties>(
        HostOf(form), TEditedMaterial{&form.MaterialLeft,
                                      [&form] { form.SetMaterialDefaults(form.MaterialRefLeft); }});
}

std::unique_ptr<TFCameraProperties> CreateCameraProperties(TForm1& form) {
    TEditedCameras cameras;
    cameras.read = [&form] {
        std::vector<TCameraState> states;
        for (const TCamera* camera : {form.CameraLeft, form.CameraRight}) {
            // A camera not made yet, or already freed, is left out, so the list may hold fewer
            // than two states, the left one first.
            if (camera != nullptr) {
                states.push_back(StateOf(*camera));
            }
        }
        return states;
    };
    cameras.place = [&form](const TDialogVector& eye, const TDialogVector& point,
                            const TDialogVector& up) {
        const TCameraPlacement placement{FromDialog(eye), FromDialog(point), FromDialog(up)};
        // The failing cases have no break and count on Raise not returning; otherwise a refused
        // placement would go on to PlaceCameras.
        switch (CheckPlacement(placement)) {
            case TPlacementProblem::EyeAtPoint:
                Raise(TFCameraProperties::tr("Auge und Drehpunkt dürfen nicht gleich sein."));
            case TPlacementProblem::UpAlongView:
                Raise(TFCameraProperties::tr(
                    "Oben darf nicht null sein und nicht in Blickrichtung zeigen."));
            case TPlacementProblem::None:
                break;
        }
        form.PlaceCameras(placement);
    };
    return std::make_unique<TFCameraProperties>(HostOf(form), std::move(cameras));
}
