#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/ModelBuffers.h"
#include "model/PointSplat.h"

// What one view owns of the model: its textures in the view's context, the coarser levels (their
// arrays shared with the other view), and the cost of its frames. A frame drawn while the camera
// moves shows the finest level whose triangles fit the view's share of the frame budget, as
// measured on this machine and window; a frame at rest shows the full mesh. The view's context must
// be current for every call but the counts.
class TModelRenderer {
  public:
    // Starts the full mesh's way in: its textures, a slice at a time.
    bool BeginUpload(std::shared_ptr<const TModelArrays> model);
    // Queues a level behind what is queued; it draws once it is in.
    void AddLevel(std::shared_ptr<const TModelArrays> level);
    // One slice more; true when everything queued is in.
    bool UploadSlice();
    bool LevelsWaiting() const { return levelsIn_ < levels_.size(); }
    bool FullUploaded() const { return full_.Uploaded(); }
    bool Failed() const { return failed_; }

    // `moving`: the camera moved since the last frame.
    void Draw(const TModelDrawOptions& options, bool moving);
    // The full mesh of a frame at rest drawn in parts: Begin, then parts until one returns true.
    // The parts draw the very pixels of Draw at rest.
    void BeginFullFrame();
    bool DrawFullPart(const TModelDrawOptions& options, const std::function<bool()>& enough);
    // The view's whole frame took this long: what the model leaves of the budget.
    void FrameTook(double milliseconds);
    // Takes effect at once, also in a motion that goes on.
    void SetFrameBudget(double milliseconds);

    // Triangles, and points of a cloud, which cost about as much.
    std::size_t FullTriangles() const { return full_.ItemCount(); }
    // The full mesh's arrays, which every view's renderer draws.
    const TModelArrays* FullArrays() const { return full_.Arrays(); }
    const std::shared_ptr<const TModelArrays>& SharedFullArrays() const {
        return full_.SharedArrays();
    }
    // The triangles of the frame on screen: of the last Draw, or of a full frame drawn in parts
    // once complete.
    std::size_t DrawnTriangles() const { return drawnTriangles_; }
    bool DrewLevel() const { return drawnTriangles_ != 0 && drawnTriangles_ < FullTriangles(); }
    // The levels in, the finest first, with their triangles.
    std::vector<std::size_t> LevelTriangles() const;
    TModelBounds Bounds(TUpAxis up) const { return full_.Bounds(up); }

  private:
    struct TLevel {
        std::shared_ptr<const TModelArrays> arrays;
        std::unique_ptr<TModelBuffers> buffers;
    };
    const TModelBuffers& Choose(bool moving);
    double PredictedMs(std::size_t triangles) const;
    const TModelBuffers* FinestWithin(double milliseconds) const;
    const TModelBuffers* CoarserThan(const TModelBuffers* level) const;

    TModelBuffers full_;
    TModelDrawCursor fullCursor_;
    // Finest first; the ones still uploading at the end.
    std::vector<TLevel> levels_;
    std::size_t levelsIn_ = 0;
    bool failed_ = false;

    // Software OpenGL's cost of a triangle until a draw is measured.
    static constexpr double kUnmeasuredNsPerTriangle = 100.0;

    double budgetMs_ = 33.0 / 2;
    double unmeasuredNsPerItem_ = kUnmeasuredNsPerTriangle;
    // What a frame of the view with so many of the model's triangles took, blended over the
    // frames measured.
    std::map<std::size_t, double> costMs_;
    bool wasMoving_ = false;
    const TModelBuffers* moving_ = nullptr;
    int framesOver_ = 0;
    std::size_t drawnTriangles_ = 0;
    // Draws the view's unlit points, moving or at rest.
    std::unique_ptr<TPointSplat> splat_ = std::make_unique<TPointSplat>();
};
