#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/Model.h"

struct TModelArrays;

// Ways a cloud's points can be coloured, in the order key C cycles them.
enum class TPointColouring { Own, Intensity, Height, Classes };

// Colours that stand in for the clouds' own while drawing: per mesh, four bytes a point, or
// empty where the mesh's own colours already show the colouring.
struct TPointColours {
    std::vector<std::vector<std::uint8_t>> meshes;
};

// The colourings the clouds' data allow, in cycling order; empty for a model without points.
std::vector<TPointColouring> PointColourings(const TModelArrays& arrays);
// What a cloud shows first: the file's colours, else its intensity, else its height.
TPointColouring FirstPointColouring(const TModelArrays& arrays);
// The colours for `colouring`, height taken along the axis `up` (as TModelDrawOptions::up);
// null where every cloud's own colours show it, or once `stop` is set.
std::shared_ptr<const TPointColours> MakePointColours(const TModelArrays& arrays,
                                                      TPointColouring colouring, TUpAxis up,
                                                      const std::atomic<bool>* stop = nullptr);

// Makes the colours on a thread of its own, so that a large cloud's never hold up the window.
// `done` runs on that thread once they are made, never after a stop. Destroying the maker stops
// the thread and waits for it, which takes a few thousand points' time.
class TPointColourMaker {
  public:
    TPointColourMaker(std::shared_ptr<const TModelArrays> arrays, TPointColouring colouring,
                      TUpAxis up, std::function<void()> done);
    TPointColourMaker(const TPointColourMaker&) = delete;
    TPointColourMaker& operator=(const TPointColourMaker&) = delete;
    ~TPointColourMaker();

    bool Finished() const;
    // Once finished: the colours, null where the clouds' own show the colouring.
    std::shared_ptr<const TPointColours> Colours() const;
    const TModelArrays* Arrays() const { return arrays_.get(); }
    TPointColouring Colouring() const { return colouring_; }
    TUpAxis Up() const { return up_; }

  private:
    const std::shared_ptr<const TModelArrays> arrays_;
    const TPointColouring colouring_;
    const TUpAxis up_;
    mutable std::mutex mutex_;
    std::shared_ptr<const TPointColours> colours_;
    bool finished_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The colour of a class as lidar viewers show them (ground brown, vegetation green, ...).
std::array<std::uint8_t, 3> ClassColour(std::uint8_t classification);
// Blue through cyan, green and yellow to red for 0 to 1.
std::array<std::uint8_t, 3> RampColour(float share);
