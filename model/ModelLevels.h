#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/Model.h"

// Coarser copies of a model, drawn while the camera moves. A level has vertices of its own (it
// draws without touching the full mesh's buffers) and keeps each mesh's material, vertex colours,
// texture coordinates and texture number; it holds no textures: they stay the full model's.

// Below this a model is always drawn whole: levels would not save a frame worth having.
inline constexpr std::size_t kSmallestModelWithLevels = 60000;
// The coarsest level holds about this many triangles.
inline constexpr std::size_t kCoarsestLevelTriangles = 16000;
// Each level has about this share of the triangles of the one finer than it.
inline constexpr double kLevelShare = 0.25;

// Puts the triangles of a mesh whose order wastes the vertex cache (a file that lists them at
// random draws at less than half the speed) into an order that reuses it. A mesh in a good order
// is left as it is: its frames stay the same to the pixel (the order decides between triangles
// of the same depth). A mesh of more than two million triangles keeps its order too: ordering it
// would hold up its first picture by seconds, and its frames at rest are drawn in parts anyway.
void OrderBadlyOrderedMeshes(TModel& model);

// How many triangles each level of a model of `triangles` may have, the finest first; none for a
// small model.
std::vector<std::size_t> LevelTriangleCounts(std::size_t triangles);

// The model with at most `triangles` triangles, shared among its meshes as they are large. `fast`
// clusters vertices on a grid instead of collapsing edges: a fraction of the time, seams and fine
// shape are lost.
TModel SimplifiedModel(const TModelView& model, std::size_t triangles, bool fast = false);

// All levels of the model, the finest first.
std::vector<TModel> MakeModelLevels(const TModelView& model);

// Makes a model's levels on a thread of its own: the coarsest first (made fast, so that a large
// model shows soon), then the finer ones. Destroying it stops after the level being made.
class TLevelMaker {
  public:
    explicit TLevelMaker(std::shared_ptr<const TModelView> model);
    TLevelMaker(const TLevelMaker&) = delete;
    TLevelMaker& operator=(const TLevelMaker&) = delete;
    ~TLevelMaker();

    // The levels made since the last call.
    std::vector<std::shared_ptr<const TModel>> Take();
    // Every level made and taken.
    bool Finished() const;

  private:
    void Make(const TModelView& model);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const TModel>> made_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
