#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QString>

#include <array>
#include <optional>

#include "camera/Util.h"
#include "model/Model.h"

class QObject;
class TCamera;
class TMyFont;

// A point in the model file's own coordinates and units.
using TFilePoint = std::array<double, 3>;

// Where the file's coordinates show in the scene: the model is moved and scaled into the wire
// cube (unless its units are kept, or a cloud only moved to its centre), then turned so that its
// up axis shows up.
class TModelPlacement {
  public:
    TModelPlacement() = default;
    // `source`: the model's box in the file's units; `drawn`: the same box as the views' arrays
    // hold it, before the turn.
    TModelPlacement(const TModelBounds& source, const TModelBounds& drawn, TUpAxis up);
    TVector3 ToScene(const TFilePoint& point) const;
    TFilePoint ToFile(const TVector3& point) const;

  private:
    double scale_ = 1.0;  // scene units a file unit
    TFilePoint sourceCentre_{};
    TFilePoint drawnCentre_{};
    std::array<double, 16> turn_ = UpAxisTurn(0);
};

// Up to two points picked on what is drawn, kept in the file's coordinates, so that the measure
// stays on the model when it is turned or read again. A third pick starts a new measure.
class TMeasure {
  public:
    void Pick(const TFilePoint& point);
    void Clear();
    bool Empty() const { return !first_; }
    bool Complete() const { return second_.has_value(); }
    const std::optional<TFilePoint>& First() const { return first_; }
    const std::optional<TFilePoint>& Second() const { return second_; }
    // From the first point to the second, in the file's axes and units; zero until complete.
    TFilePoint Delta() const;
    double Distance() const;

  private:
    std::optional<TFilePoint> first_;
    std::optional<TFilePoint> second_;
};

// Four significant digits of the distance: the decimals every number of a measure shows.
int MeasureDecimals(double distance);
// A number with the language's decimal sign.
QString MeasureNumber(double value, int decimals);
// The distance alone, as it stands beside the line.
QString MeasureLabel(const TMeasure& measure);
// The info line's part, with the distance along each of the file's axes; empty until complete.
QString MeasureText(const TMeasure& measure);

// Draws the measure into the current view: its points and the line between them over whatever
// is drawn, and the distance beside the line in the view's font, facing the camera at about the
// size a label shows at from the start placement. Leaves the depth buffer as it was, so that a
// pick reads through it.
void DrawMeasure(const TMeasure& measure, const TModelPlacement& placement, TCamera** cameraRef,
                 TMyFont* font);

// A press of the left button with Shift: released within a few pixels and a moment, a click
// that picks a point; farther or longer, the drag it began. Until that is decided, the press
// holds the pointer's moves back from the cameras, which then catch up in one step.
class TShiftClick {
  public:
    static constexpr int kSlopPixels = 3;
    static constexpr int kClickMs = 300;

    void Press(const QObject* view, int x, int y);
    void Cancel() { view_ = nullptr; }
    // True while a move at (x, y) of `view` is still held back.
    bool Holds(const QObject* view, int x, int y);
    // Where the press was, when this release makes it a click.
    std::optional<QPoint> Release(const QObject* view, int x, int y);

  private:
    bool Within(int x, int y) const;

    const QObject* view_ = nullptr;
    QPoint at_;
    QElapsedTimer since_;
};
