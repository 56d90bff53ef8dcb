#include "model/ModelRenderer.h"

#include <algorithm>
#include <iterator>

namespace {

// A moving frame this far over the budget twice in a row takes the next coarser level; never a
// finer one until the camera rests, so that the picture does not flicker between levels.
constexpr double kOverBudget = 1.5;
constexpr int kFramesOverBeforeCoarser = 2;
// How much a new measurement counts against the ones before.
constexpr double kMeasureWeight = 0.5;
// The cost of an unlit point until a draw is measured, placed by the processor
// (model/PointSplat.h).
constexpr double kUnmeasuredNsPerSplatPoint = 60.0;

double Blend(double old, double measured) {
    return old + kMeasureWeight * (measured - old);
}

}  // namespace

bool TModelRenderer::BeginUpload(std::shared_ptr<const TModelArrays> model) {
    const bool splatted =
        model != nullptr && model->triangles == 0 &&
        std::all_of(model->meshes.begin(), model->meshes.end(),
                    [](const TModelMeshView& mesh) { return mesh.normals.empty(); });
    unmeasuredNsPerItem_ = splatted ? kUnmeasuredNsPerSplatPoint : kUnmeasuredNsPerTriangle;
    failed_ = !full_.BeginUpload(std::move(model));
    return !failed_;
}

void TModelRenderer::AddLevel(std::shared_ptr<const TModelArrays> level) {
    TLevel added;
    added.arrays = std::move(level);
    added.buffers = std::make_unique<TModelBuffers>();
    levels_.push_back(std::move(added));
}

bool TModelRenderer::UploadSlice() {
    if (failed_) {
        return true;
    }
    if (!full_.Uploaded()) {
        failed_ = full_.UploadSlice() && !full_.Uploaded();
        return failed_;
    }
    while (levelsIn_ < levels_.size()) {
        TLevel& level = levels_[levelsIn_];
        if (!level.buffers->BeginUpload(std::move(level.arrays), &full_)) {
            levels_.erase(levels_.begin() + std::ptrdiff_t(levelsIn_));
            continue;
        }
        // Kept finest first among the levels in.
        std::sort(levels_.begin(), levels_.begin() + std::ptrdiff_t(levelsIn_ + 1),
                  [](const TLevel& a, const TLevel& b) {
                      return a.buffers->ItemCount() > b.buffers->ItemCount();
                  });
        ++levelsIn_;
        return levelsIn_ == levels_.size();
    }
    return true;
}

std::vector<std::size_t> TModelRenderer::LevelTriangles() const {
    std::vector<std::size_t> triangles;
    for (std::size_t i = 0; i < levelsIn_; ++i) {
        triangles.push_back(levels_[i].buffers->ItemCount());
    }
    return triangles;
}

// A frame costs about a fixed part (the rest of the scene) and a part per triangle: the line
// through the two measured counts nearest to `triangles`. With one count measured, the unmeasured
// cost per triangle gives the slope.
double TModelRenderer::PredictedMs(std::size_t triangles) const {
    const double unmeasuredSlope = unmeasuredNsPerItem_ / 1e6;
    if (costMs_.empty()) {
        return double(triangles) * unmeasuredSlope;
    }
    auto above = costMs_.lower_bound(triangles);
    if (above != costMs_.end() && above->first == triangles) {
        return above->second;
    }
    if (costMs_.size() == 1) {
        const auto& [count, ms] = *costMs_.begin();
        return std::max(0.0, ms + (double(triangles) - double(count)) * unmeasuredSlope);
    }
    if (above == costMs_.end()) {
        --above;
    }
    if (above == costMs_.begin()) {
        ++above;
    }
    const auto below = std::prev(above);
    // Noise can tilt the line the wrong way: a triangle never costs nothing.
    const double slope =
        std::max(unmeasuredSlope / 100,
                 (above->second - below->second) / (double(above->first) - double(below->first)));
    return std::max(0.0, below->second + slope * (double(triangles) - double(below->first)));
}

const TModelBuffers* TModelRenderer::FinestWithin(double milliseconds) const {
    if (levelsIn_ == 0 || PredictedMs(full_.ItemCount()) <= milliseconds) {
        return &full_;
    }
    for (std::size_t i = 0; i < levelsIn_; ++i) {
        if (PredictedMs(levels_[i].buffers->ItemCount()) <= milliseconds) {
            return levels_[i].buffers.get();
        }
    }
    return levels_[levelsIn_ - 1].buffers.get();
}

const TModelBuffers* TModelRenderer::CoarserThan(const TModelBuffers* level) const {
    for (std::size_t i = 0; i < levelsIn_; ++i) {
        if (levels_[i].buffers->ItemCount() < level->ItemCount()) {
            return levels_[i].buffers.get();
        }
    }
    return level;
}

const TModelBuffers& TModelRenderer::Choose(bool moving) {
    const bool started = moving && !wasMoving_;
    wasMoving_ = moving;
    if (!moving) {
        moving_ = nullptr;
        return full_;
    }
    if (started || moving_ == nullptr) {
        moving_ = FinestWithin(budgetMs_);
        framesOver_ = 0;
    } else if (framesOver_ >= kFramesOverBeforeCoarser) {
        moving_ = CoarserThan(moving_);
        framesOver_ = 0;
    }
    return *moving_;
}

void TModelRenderer::Draw(const TModelDrawOptions& options, bool moving) {
    const TModelBuffers& chosen = Choose(moving);
    drawnTriangles_ = chosen.Uploaded() ? chosen.ItemCount() : 0;
    chosen.Draw(options, splat_.get());
}

void TModelRenderer::BeginFullFrame() {
    Choose(false);
    fullCursor_ = {};
}

bool TModelRenderer::DrawFullPart(const TModelDrawOptions& options,
                                  const std::function<bool()>& enough) {
    const bool done = full_.DrawPart(options, fullCursor_, enough, splat_.get());
    if (done) {
        drawnTriangles_ = full_.Uploaded() ? full_.ItemCount() : 0;
    }
    return done;
}

void TModelRenderer::SetFrameBudget(double milliseconds) {
    budgetMs_ = milliseconds;
    moving_ = nullptr;
}

// The whole frame, not the model's draw alone: timing that would need the drawing finished
// before the model as well, which costs a pass over the view's tiles.
void TModelRenderer::FrameTook(double milliseconds) {
    if (levels_.empty()) {
        return;
    }
    const auto [at, added] = costMs_.try_emplace(drawnTriangles_, milliseconds);
    if (!added) {
        at->second = Blend(at->second, milliseconds);
    }
    if (wasMoving_) {
        framesOver_ = milliseconds > budgetMs_ * kOverBudget ? framesOver_ + 1 : 0;
    }
}
