// Measuring between two points picked on what is drawn, and the plane that cuts the model open.
#include <QCoreApplication>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelBuffers.h"
#include "model/ModelRenderer.h"
#include "platform/Panel.h"

// A left press with shift held, over a panel while a model is shown, is noted in shiftClick_, and
// a left release that it accepts becomes a pick. The pick goes from panel pixels to a scene point
// and through ShownModelPlacement into file coordinates, the form measure_ keeps; drawing hands
// over the same placement to get back. The cut is separate: CycleSectionPlane steps the mode, and
// SectionPlane derives the plane from a camera on each call, so no stored plane has to follow the
// camera.
void TForm1::NoteMeasurePress(QObject* sender, TMouseButton button, TShiftState shift, int x,
                              int y) {
    const bool view = sender == Panel1 || sender == Panel2;
    if (view && button == TMouseButton::mbLeft && (shift & ssShift) != 0 && ModelShown()) {
        shiftClick_.Press(sender, x, y);
    } else {
        shiftClick_.Cancel();
    }
}

bool TForm1::HoldForMeasureClick(QObject* sender, int x, int y) {
    return shiftClick_.Holds(sender, x, y);
}

void TForm1::FinishMeasureClick(QObject* sender, TMouseButton button, int x, int y) {
    if (button != TMouseButton::mbLeft) {
        return;
    }
    if (const std::optional<QPoint> at = shiftClick_.Release(sender, x, y)) {
        PickMeasurePoint(qobject_cast<TPanel*>(sender), at->x(), at->y());
    }
}

bool TForm1::PickMeasurePoint(TPanel* panel, int x, int y) {
    if (!ModelShown() || panel == nullptr) {
        return false;
    }
    // As a double click picks: on the full model, and the picture stays the full one.
    const bool full = ModelLevelShown() || PartialFramePending();
    if (full) {
        DrawWholeFrame();
    }
    const std::optional<TVector3> point = ScenePointAt(panel, x, y);
    if (!point) {
        return false;
    }
    measure_.Pick(ShownModelPlacement().ToFile(*point));
    UpdateInfoLine();
    // The first whole frame was drawn before measure_ took the point, so a second one is needed to
    // show it.
    if (full) {
        DrawWholeFrame();
    } else {
        RequestRender();
    }
    return true;
}

bool TForm1::ClearMeasure() {
    if (measure_.Empty()) {
        return false;
    }
    measure_.Clear();
    UpdateInfoLine();
    RequestRender();
    return true;
}

TModelPlacement TForm1::ShownModelPlacement() const {
    // The left view's arrays serve for both, since ShowModel uploads the same ones to each; the
    // right view steps in where the left has no model.
    const TModelRenderer* view =
        ViewLeft.model != nullptr ? ViewLeft.model.get() : ViewRight.model.get();
    if (model_ == nullptr || view == nullptr || view->FullArrays() == nullptr) {
        return {};
    }
    return {model_->sourceBounds, view->FullArrays()->bounds, modelOptions_.up};
}

void TForm1::DrawMeasureIn(TMyFont* font, TCamera** cameraRef) {
    if (!measure_.Empty() && ModelShown()) {
        DrawMeasure(measure_, ShownModelPlacement(), cameraRef, font);
    }
}

void TForm1::CycleSectionPlane() {
    if (!ModelShown()) {
        ShowModeNotice(QCoreApplication::translate("TSectionPlane", "kein Modell zum Schneiden"));
        return;
    }
    sectionMode_ = NextSectionMode(sectionMode_);
    if (sectionMode_ == TSectionMode::Off) {
        modelOptions_.backColour.reset();
    } else {
        modelOptions_.backColour = kSectionBackColour;
    }
    ShowModeNotice(SectionModeText(sectionMode_));
    RequestRender();
}

std::optional<TPlane> TForm1::SectionPlane() const {
    // One camera gives the plane for both views, the left while it is valid, so both cut the model
    // at the same place.
    const TCamera* camera = CameraLeft != nullptr && CameraLeft->Valid ? CameraLeft : CameraRight;
    if (camera == nullptr || !camera->Valid) {
        return std::nullopt;
    }
    return SectionPlaneOf(sectionMode_, *camera);
}
