#include "model/ModelRenderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>

namespace {

// A moving frame this far over the budget twice in a row takes the next coarser level; never a
// finer one until the camera rests, so that the picture does not flicker between levels.
constexpr double kOverBudget = 1.5;
constexpr int kFramesOverBeforeCoarser = 2;
// How much a new measurement counts against the ones before.
constexpr double kMeasureWeight = 0.5;

double Blend(double old, double measured) {
    return old + kMeasureWeight * (measured - old);
}

}  // namespace

bool TModelRenderer::BeginUpload(std::shared_ptr<const TModelView> model) {
    model_ = std::move(model);
    failed_ = !full_.BeginUpload(*model_);
    return !failed_;
}

void TModelRenderer::AddLevel(std::shared_ptr<const TModel> level) {
    TLevel added;
    added.view = ViewOf(*level);
    added.model = std::move(level);
    added.buffers = std::make_unique<TModelBuffers>();
    levels_.push_back(std::move(added));
}

bool TModelRenderer::UploadSlice(std::size_t bytes) {
    if (failed_) {
        return true;
    }
    if (!full_.Uploaded()) {
        failed_ = full_.UploadSlice(bytes) && !full_.Uploaded();
        return failed_;
    }
    while (levelsIn_ < levels_.size()) {
        TLevel& level = levels_[levelsIn_];
        if (level.buffers->Empty() && !level.buffers->BeginUpload(level.view, &full_)) {
            levels_.erase(levels_.begin() + std::ptrdiff_t(levelsIn_));
            continue;
        }
        if (!level.buffers->UploadSlice(bytes)) {
            return false;
        }
        if (!level.buffers->Uploaded()) {
            // The driver had no room: moving frames do without it.
            levels_.erase(levels_.begin() + std::ptrdiff_t(levelsIn_));
            continue;
        }
        // Kept finest first among the levels in.
        std::sort(levels_.begin(), levels_.begin() + std::ptrdiff_t(levelsIn_ + 1),
                  [](const TLevel& a, const TLevel& b) {
                      return a.buffers->TriangleCount() > b.buffers->TriangleCount();
                  });
        ++levelsIn_;
        return levelsIn_ == levels_.size();
    }
    return true;
}

std::vector<std::size_t> TModelRenderer::LevelTriangles() const {
    std::vector<std::size_t> triangles;
    for (std::size_t i = 0; i < levelsIn_; ++i) {
        triangles.push_back(levels_[i].buffers->TriangleCount());
    }
    return triangles;
}

const TModelBuffers* TModelRenderer::FinestWithin(double triangles) const {
    if (double(full_.TriangleCount()) <= triangles || levelsIn_ == 0) {
        return &full_;
    }
    for (std::size_t i = 0; i < levelsIn_; ++i) {
        if (double(levels_[i].buffers->TriangleCount()) <= triangles) {
            return levels_[i].buffers.get();
        }
    }
    return levels_[levelsIn_ - 1].buffers.get();
}

const TModelBuffers* TModelRenderer::CoarserThan(const TModelBuffers* level) const {
    for (std::size_t i = 0; i < levelsIn_; ++i) {
        if (levels_[i].buffers->TriangleCount() < level->TriangleCount()) {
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
        const double modelBudgetMs = std::max(0.0, budgetMs_ - otherMs_);
        moving_ = FinestWithin(modelBudgetMs * 1e6 / nsPerTriangle_);
        framesOver_ = 0;
    } else if (framesOver_ >= kFramesOverBeforeCoarser) {
        moving_ = CoarserThan(moving_);
        framesOver_ = 0;
    }
    return *moving_;
}

void TModelRenderer::Draw(const TModelDrawOptions& options, bool moving) {
    const TModelBuffers& chosen = Choose(moving);
    drawnTriangles_ = chosen.Uploaded() ? chosen.TriangleCount() : 0;
    if (levels_.empty()) {
        chosen.Draw(options);
        return;
    }
    // Timed alone: what was drawn before is finished first.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    chosen.Draw(options);
    glFinish();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    Measure(took.count(), drawnTriangles_);
}

void TModelRenderer::Measure(double milliseconds, std::size_t triangles) {
    modelMs_ = milliseconds;
    // Too few triangles to tell their cost from the draw's own.
    if (triangles >= 1000) {
        nsPerTriangle_ = Blend(nsPerTriangle_, milliseconds * 1e6 / double(triangles));
    }
}

void TModelRenderer::SetFrameBudget(double milliseconds) {
    budgetMs_ = milliseconds;
    moving_ = nullptr;
}

void TModelRenderer::FrameTook(double milliseconds) {
    if (levels_.empty()) {
        return;
    }
    otherMs_ = Blend(otherMs_, std::max(0.0, milliseconds - modelMs_));
    if (wasMoving_) {
        framesOver_ = milliseconds > budgetMs_ * kOverBudget ? framesOver_ + 1 : 0;
    }
}
