/*
 * Keeps up to two picked points in the coordinates of the model's file, derives distance and texts
 * from them, and draws them with a line and a label. TModelPlacement converts between file and
 * scene, so the measured value does not depend on how the model is scaled or turned for display.
 * The label and the longer text take their decimals from the same distance and therefore agree.
 * TShiftClick works apart from this: it follows one press and tells a click from a drag by
 * movement and time.
 */
#include "app/Measure.h"

#include <GL/gl.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "scene/MyFont.h"

namespace {

// Amber: no object of the scene, nor the cut's inside, has it.
constexpr std::array<float, 4> kMeasureColour{1.0f, 0.8f, 0.0f, 1.0f};
constexpr float kMeasureLineWidth = 2.0f;
constexpr float kMeasurePointSize = 7.0f;
// About how far the start placement's eye is from the labels: the text beside the line
// shows as large as they do from there, however near or far the line is.
constexpr double kLabelDistance = 55.0;
// Above the line by about half a label's height.
constexpr double kTextLift = 0.8;

double LongestSide(const TModelBounds& bounds) {
    double longest = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        longest = std::max(longest, bounds.max[axis] - bounds.min[axis]);
    }
    return longest;
}

void Vertex(const TVector3& p) {
    glVertex3d(p.x, p.y, p.z);
}

// Extruded glyphs seen from the front without the depth test: their back faces would cover
// their fronts, their front faces never do.
void DrawLabel(const QString& text, const TVector3& at, TCamera** cameraRef, TMyFont* font) {
    const TCamera& camera = **cameraRef;
    const TMatrix4& m = camera.ViewMatrix->Matrix;
    // The size grows with the distance from the eye, which cancels the shrinking by perspective: 1
    // at 55 units, 2 at 110.
    const double size = VectorLength(SubtractVectors(at, camera.EyePosition())) / kLabelDistance;
    // A label exactly at the eye has size 0 and cannot be drawn; the negated comparison also
    // catches NaN.
    if (!(size > 0) || !std::isfinite(size)) {
        return;
    }
    // Elements 1, 5 and 9 are the second row of the column-major view matrix, the camera's up
    // direction in the scene, so the text is lifted upward on the screen however the camera is
    // rolled.
    const TVector3 lifted =
        MakeVector(at.x + m[1] * kTextLift * size, at.y + m[5] * kTextLift * size,
                   at.z + m[9] * kTextLift * size);
    // The caller's glPushAttrib covers the culling state, so it is not put back here; the font's
    // colour is no GL attribute and must be restored by hand.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const TColor4 colour = font->Color();
    font->SetColor({kMeasureColour[0], kMeasureColour[1], kMeasureColour[2], kMeasureColour[3]});
    font->DrawText(CodesOfText(text).constData(), lifted, cameraRef, size);
    font->SetColor(colour);
}

}  // namespace

TModelPlacement::TModelPlacement(const TModelBounds& source, const TModelBounds& drawn, TUpAxis up)
    : turn_(UpAxisTurn(up)) {
    if (source.empty || drawn.empty) {
        return;
    }
    const double from = LongestSide(source);
    const double to = LongestSide(drawn);
    // Both lengths must be above zero: ToScene would otherwise get a scale from a division by
    // zero, and ToFile divides by the scale. A file side of 2 drawn 10 long gives 5.
    if (from > 0 && to > 0 && std::isfinite(from) && std::isfinite(to)) {
        scale_ = to / from;
    }
    sourceCentre_ = source.Centre();
    drawnCentre_ = drawn.Centre();
}

TVector3 TModelPlacement::ToScene(const TFilePoint& point) const {
    TFilePoint d{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The turn follows the move to the drawn centre, so it goes about the scene's origin and
        // not about the model's centre. With source centre 10, scale 5 and drawn centre 0, a
        // coordinate of 11 becomes 5 before the turn.
        d[i] = (point[i] - sourceCentre_[i]) * scale_ + drawnCentre_[i];
    }
    const auto& t = turn_;
    return MakeVector(t[0] * d[0] + t[4] * d[1] + t[8] * d[2],
                      t[1] * d[0] + t[5] * d[1] + t[9] * d[2],
                      t[2] * d[0] + t[6] * d[1] + t[10] * d[2]);
}

TFilePoint TModelPlacement::ToFile(const TVector3& point) const {
    // The turn by right angles is undone by its transpose.
    const auto& t = turn_;
    const TFilePoint d{t[0] * point.x + t[1] * point.y + t[2] * point.z,
                       t[4] * point.x + t[5] * point.y + t[6] * point.z,
                       t[8] * point.x + t[9] * point.y + t[10] * point.z};
    TFilePoint file{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The steps of ToScene in reverse order: 5 / 5 + 10 gives back 11.
        file[i] = (d[i] - drawnCentre_[i]) / scale_ + sourceCentre_[i];
    }
    return file;
}

void TMeasure::Pick(const TFilePoint& point) {
    // A second point is only ever set after a first; once both are there, the next pick starts
    // over.
    if (first_ && !second_) {
        second_ = point;
        return;
    }
    first_ = point;
    second_.reset();
}

void TMeasure::Clear() {
    first_.reset();
    second_.reset();
}

TFilePoint TMeasure::Delta() const {
    // An incomplete measure has a zero difference, so Distance gives 0 instead of reading an empty
    // optional.
    if (!Complete()) {
        return {};
    }
    return {(*second_)[0] - (*first_)[0], (*second_)[1] - (*first_)[1],
            (*second_)[2] - (*first_)[2]};
}

double TMeasure::Distance() const {
    const TFilePoint d = Delta();
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

int MeasureDecimals(double distance) {
    if (!(distance > 0) || !std::isfinite(distance)) {
        return 2;
    }
    // Keeps about four significant digits: 12.34 gets 2 decimals, 0.05 gets 5, and 12345 would get
    // -1, which the clamp raises to 0.
    return std::clamp(3 - int(std::floor(std::log10(distance))), 0, 12);
}

QString MeasureNumber(double value, int decimals) {
    // A value that rounds to nothing shows no minus sign.
    if (std::abs(value) < std::pow(10.0, -decimals) / 2) {
        // With two decimals, -0.004 lies below the limit of 0.005 and is shown as zero.
        value = 0.0;
    }
    // QString::number writes a point in any locale, so the replacement alone decides the decimal
    // sign.
    return QString::number(value, 'f', decimals)
        .replace('.', QCoreApplication::translate("TMeasure", ",", "decimal sign"));
}

QString MeasureLabel(const TMeasure& measure) {
    const double distance = measure.Distance();
    return MeasureNumber(distance, MeasureDecimals(distance));
}

QString MeasureText(const TMeasure& measure) {
    if (!measure.Complete()) {
        return {};
    }
    // The differences use the decimals of the distance, not their own, so that the four numbers
    // can be compared.
    const int decimals = MeasureDecimals(measure.Distance());
    const TFilePoint d = measure.Delta();
    return QCoreApplication::translate("TMeasure", "Abstand %1 (dx %2, dy %3, dz %4)")
        .arg(MeasureLabel(measure), MeasureNumber(d[0], decimals), MeasureNumber(d[1], decimals),
             MeasureNumber(d[2], decimals));
}

void DrawMeasure(const TMeasure& measure, const TModelPlacement& placement, TCamera** cameraRef,
                 TMyFont* font) {
    const TCamera* camera = cameraRef != nullptr ? *cameraRef : nullptr;
    if (measure.Empty() || camera == nullptr || !camera->Valid) {
        return;
    }
    const TVector3 a = placement.ToScene(*measure.First());
    const TVector3 b = measure.Complete() ? placement.ToScene(*measure.Second()) : a;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
    camera->ApplyView();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Without the depth test the measure stays visible through the model, and without depth writes
    // it hides nothing drawn later.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColor4fv(kMeasureColour.data());
    glPointSize(kMeasurePointSize);
    glBegin(GL_POINTS);
    Vertex(a);
    if (measure.Complete()) {
        Vertex(b);
    }
    glEnd();
    if (measure.Complete()) {
        glLineWidth(kMeasureLineWidth);
        glBegin(GL_LINES);
        Vertex(a);
        Vertex(b);
        glEnd();
    }
    // The label starts from the caller's state again and saves its own set, which includes the
    // polygon bit for the culling in DrawLabel.
    glPopAttrib();
    if (measure.Complete() && font != nullptr) {
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        DrawLabel(MeasureLabel(measure),
                  MakeVector((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), cameraRef, font);
        glPopAttrib();
    }
}

void TShiftClick::Press(const QObject* view, int x, int y) {
    // The view is only compared, never dereferenced.
    view_ = view;
    at_ = QPoint(x, y);
    since_.start();
}

bool TShiftClick::Within(int x, int y) const {
    const int dx = x - at_.x();
    const int dy = y - at_.y();
    return dx * dx + dy * dy <= kSlopPixels * kSlopPixels && since_.elapsed() <= kClickMs;
}

bool TShiftClick::Holds(const QObject* view, int x, int y) {
    if (view_ == nullptr || view != view_) {
        return false;
    }
    if (!Within(x, y)) {
        // Forgetting the view makes this final: moving back to the start does not turn a drag into
        // a click again.
        view_ = nullptr;  // a drag from now on
        return false;
    }
    return true;
}

std::optional<QPoint> TShiftClick::Release(const QObject* view, int x, int y) {
    const bool click = view_ != nullptr && view == view_ && Within(x, y);
    // The press is used up whatever the outcome, so a second release without a new press yields
    // nothing.
    view_ = nullptr;
    if (!click) {
        return std::nullopt;
    }
    // The place of the press is returned, not that of the release, so a small slip of the mouse
    // does not shift the picked point.
    return at_;
}
