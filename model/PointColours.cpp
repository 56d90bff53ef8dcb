/*
 * Works out which colourings a model's point clouds allow and makes the colour bytes for the one
 * chosen. PointColourings lists the choices; MakePointColours then fills an array for a cloud
 * whose own colours do not already show the choice, its points split between two threads. A point
 * without the data asked for falls back to its height on the blue-to-red ramp. TPointColourMaker
 * runs this on a further thread and hands the result over under a mutex, while an atomic stop
 * flag, polled during the work, cuts it short.
 */
#include "model/PointColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>

#include "model/ModelBuffers.h"

namespace {

// Grey made from intensity does not count, so such a cloud is listed under Intensity and not under
// Own as well.
bool HasOwnColours(const TModelMeshView& mesh) {
    return !mesh.colours.empty() && (mesh.pointKinds & kColoursOfIntensity) == 0;
}

bool AnyCloud(const TModelArrays& arrays, bool (*test)(const TModelMeshView&)) {
    return std::any_of(
        arrays.meshes.begin(), arrays.meshes.end(),
        [test](const TModelMeshView& mesh) { return mesh.IsPoints() && test(mesh); });
}

// Where the mesh's own colours already are the colouring asked for.
bool ShownByOwnColours(const TModelMeshView& mesh, TPointColouring colouring) {
    // False makes MakePointColours build an array. Own gives false for a cloud with no colours of
    // its own, which then gets the height ramp.
    switch (colouring) {
        case TPointColouring::Own:
            return HasOwnColours(mesh);
        case TPointColouring::Intensity:
            return (mesh.pointKinds & kColoursOfIntensity) != 0;
        default:
            return false;
    }
}

// Heights are multiplied by sign before low and span apply, so a larger value is higher even where
// the up axis points to negative coordinates.
struct THeightScale {
    int axis = 1;
    float sign = 1;
    float low = 0;
    float span = 1;
};

THeightScale HeightScale(const TModelBounds& bounds, TUpAxis up) {
    THeightScale scale;
    // 0 counts as y; otherwise 1, 2 and 3 stand for x, y and z, negative where that axis points
    // down. With up = -3 and z from 2 to 10, the axis is 2, low is -10 and span is 8, so a point
    // at z = 2 gets (-2 + 10) / 8 = 1, the top of the ramp.
    scale.axis = up == 0 ? 1 : std::abs(up) - 1;
    scale.sign = up < 0 ? -1.0f : 1.0f;
    const auto axis = std::size_t(scale.axis);
    const double a = bounds.min[axis] * scale.sign;
    const double b = bounds.max[axis] * scale.sign;
    scale.low = float(std::min(a, b));
    // The floor keeps a flat cloud from dividing by zero.
    scale.span = std::max(float(std::abs(b - a)), 1e-20f);
    return scale;
}

std::array<std::uint8_t, 3> PointColour(const TModelMeshView& mesh, std::size_t point,
                                        TPointColouring colouring, const THeightScale& height) {
    // Each point's record holds its intensity in byte 0 and its class in byte 1; pointKinds tells
    // which of them are filled.
    const std::uint8_t* attributes =
        mesh.attributes.empty() ? nullptr : &mesh.attributes[point * kPointAttributeBytes];
    switch (colouring) {
        case TPointColouring::Own:
            if (HasOwnColours(mesh)) {
                return {mesh.colours[point * 4], mesh.colours[point * 4 + 1],
                        mesh.colours[point * 4 + 2]};
            }
            break;
        case TPointColouring::Intensity:
            if (attributes != nullptr && (mesh.pointKinds & kPointIntensity) != 0) {
                return {attributes[0], attributes[0], attributes[0]};
            }
            break;
        case TPointColouring::Classes:
            if (attributes != nullptr && (mesh.pointKinds & kPointClasses) != 0) {
                return ClassColour(attributes[1]);
            }
            break;
        case TPointColouring::Height:
            break;
    }
    // Reached by Height and by each case above whose data this mesh lacks, so clouds of one model
    // may differ in what they hold.
    const float z = mesh.positions[point * 3 + std::size_t(height.axis)] * height.sign;
    return RampColour((z - height.low) / height.span);
}

// How many points are coloured between two looks at the stop flag: a stop is seen within a
// millisecond or so.
constexpr std::size_t kPointsBetweenStops = 65536;

// Relaxed order is enough: the flag only asks for an end, and the results pass between threads by
// join and mutex.
bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Writes at the point's index in the whole mesh, so two threads can fill disjoint ranges of one
// buffer without a lock. A stop leaves the rest of the range unwritten.
void ColourRange(const TModelMeshView& mesh, TPointColouring colouring, const THeightScale& height,
                 std::size_t first, std::size_t last, std::uint8_t* out,
                 const std::atomic<bool>* stop) {
    // The step is capped at what remains, so start ends exactly on last: 100000 points go as 65536
    // and then 34464.
    for (std::size_t start = first; start < last && !Stopped(stop);
         start += std::min(kPointsBetweenStops, last - start)) {
        const std::size_t end = start + std::min(kPointsBetweenStops, last - start);
        for (std::size_t i = start; i < end; ++i) {
            const std::array<std::uint8_t, 3> colour = PointColour(mesh, i, colouring, height);
            std::copy(colour.begin(), colour.end(), out + i * 4);
            out[i * 4 + 3] = 255;
        }
    }
}

// Two threads: the colours of a large cloud are wanted soon after the key that asked for them.
std::vector<std::uint8_t> MeshColours(const TModelMeshView& mesh, TPointColouring colouring,
                                      const THeightScale& height, const std::atomic<bool>* stop) {
    const std::size_t count = mesh.VertexCount();
    std::vector<std::uint8_t> colours(count * 4);
    // An odd count gives the second thread the extra point: of 5 points, 2 are coloured here and 3
    // there.
    const std::size_t half = count / 2;
    std::thread second(
        [&] { ColourRange(mesh, colouring, height, half, count, colours.data(), stop); });
    ColourRange(mesh, colouring, height, 0, half, colours.data(), stop);
    // The thread refers to this function's locals, so it must end before the buffer is read or the
    // function returns.
    second.join();
    // Either half may have been cut short, so the whole buffer is dropped.
    if (Stopped(stop)) {
        return {};
    }
    // Lit points take their colour as diffuse colour, as meshes do.
    return mesh.normals.empty() ? colours : ScaledColours(colours);
}

}  // namespace

std::vector<TPointColouring> PointColourings(const TModelArrays& arrays) {
    std::vector<TPointColouring> colourings;
    if (arrays.points == 0) {
        return colourings;
    }
    if (AnyCloud(arrays, HasOwnColours)) {
        colourings.push_back(TPointColouring::Own);
    }
    if (AnyCloud(arrays, [](const TModelMeshView& mesh) {
            return (mesh.pointKinds & kPointIntensity) != 0;
        })) {
        colourings.push_back(TPointColouring::Intensity);
    }
    // Needs nothing but positions, so every model with points has at least this colouring.
    colourings.push_back(TPointColouring::Height);
    if (AnyCloud(arrays, [](const TModelMeshView& mesh) {
            return (mesh.pointKinds & kPointClasses) != 0;
        })) {
        colourings.push_back(TPointColouring::Classes);
    }
    return colourings;
}

TPointColouring FirstPointColouring(const TModelArrays& arrays) {
    const std::vector<TPointColouring> colourings = PointColourings(arrays);
    // Relies on the order in which PointColourings adds its entries. Own stands in only for a
    // model without points.
    return colourings.empty() ? TPointColouring::Own : colourings.front();
}

std::shared_ptr<const TPointColours> MakePointColours(const TModelArrays& arrays,
                                                      TPointColouring colouring, TUpAxis up,
                                                      const std::atomic<bool>* stop) {
    auto colours = std::make_shared<TPointColours>();
    // Indexed like arrays.meshes; meshes that need no new colours keep an empty entry.
    colours->meshes.resize(arrays.meshes.size());
    // One scale from the whole model's bounds, so equal heights get equal colours across its
    // clouds.
    const THeightScale height = HeightScale(arrays.bounds, up);
    bool any = false;
    for (std::size_t m = 0; m < arrays.meshes.size(); ++m) {
        const TModelMeshView& mesh = arrays.meshes[m];
        if (mesh.IsPoints() && !ShownByOwnColours(mesh, colouring)) {
            colours->meshes[m] = MeshColours(mesh, colouring, height, stop);
            any = true;
        }
        // A stopped mesh comes back empty, which would otherwise read as a cloud showing its own
        // colours.
        if (Stopped(stop)) {
            return nullptr;
        }
    }
    return any ? colours : nullptr;
}

TPointColourMaker::TPointColourMaker(std::shared_ptr<const TModelArrays> arrays,
                                     TPointColouring colouring, TUpAxis up,
                                     std::function<void()> done)
    : arrays_(std::move(arrays)), colouring_(colouring), up_(up) {
    // The thread reads the arrays through arrays_, which outlives it: the last reference to a
    // model is never dropped there.
    thread_ = std::thread([this, done = std::move(done)] {
        std::shared_ptr<const TPointColours> colours =
            MakePointColours(*arrays_, colouring_, up_, &stop_);
        // Null from a stop looks the same as null for own colours, so the flag is checked before
        // anything is published.
        if (stop_) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            colours_ = std::move(colours);
            finished_ = true;
        }
        // Called after the lock is released, so done may call Finished or Colours. It must not
        // destroy the maker, whose destructor joins this very thread.
        if (done) {
            done();
        }
    });
}

TPointColourMaker::~TPointColourMaker() {
    // Set before the join, which would otherwise wait for the whole cloud.
    stop_ = true;
    thread_.join();
}

bool TPointColourMaker::Finished() const {
    const std::lock_guard lock(mutex_);
    // Kept apart from colours_ because null is also a valid finished result.
    return finished_;
}

std::shared_ptr<const TPointColours> TPointColourMaker::Colours() const {
    const std::lock_guard lock(mutex_);
    return colours_;
}

std::array<std::uint8_t, 3> ClassColour(std::uint8_t classification) {
    static constexpr std::array<std::array<std::uint8_t, 3>, 19> kClasses{{
        {170, 170, 170},  // 0 never classified
        {200, 200, 200},  // 1 unclassified
        {150, 100, 50},   // 2 ground
        {170, 220, 110},  // 3 low vegetation
        {80, 180, 60},    // 4 medium vegetation
        {20, 120, 30},    // 5 high vegetation
        {230, 90, 50},    // 6 building
        {230, 40, 200},   // 7 low point (noise)
        {250, 220, 60},   // 8 model key point
        {40, 110, 230},   // 9 water
        {120, 70, 150},   // 10 rail
        {90, 90, 100},    // 11 road surface
        {240, 180, 200},  // 12 overlap
        {250, 240, 150},  // 13 wire guard
        {250, 200, 0},    // 14 wire conductor
        {200, 40, 40},    // 15 transmission tower
        {250, 150, 60},   // 16 wire connector
        {150, 150, 220},  // 17 bridge deck
        {255, 0, 255},    // 18 high noise
    }};
    if (classification < kClasses.size()) {
        return kClasses[classification];
    }
    // Classes of the user's own: colours that differ from one to the next.
    return RampColour(float((classification * 37) % 101) / 100.0f);
}

std::array<std::uint8_t, 3> RampColour(float share) {
    static constexpr std::array<std::array<float, 3>, 5> kStops{
        {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}}};
    // NaN and both infinities become 0, blue; the four gaps between the five stops make the factor
    // 4.
    const float at = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) * 4.0f : 0.0f;
    // Capped at 3 so that a share of 1 blends fully to the last stop instead of reading past it. A
    // share of 0.375 gives at = 1.5, halfway from cyan to green: {0, 255, 128}.
    const std::size_t low = std::min(std::size_t(at), std::size_t(3));
    const float t = at - float(low);
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t c = 0; c < 3; ++c) {
        colour[c] =
            std::uint8_t(std::lround(kStops[low][c] + (kStops[low + 1][c] - kStops[low][c]) * t));
    }
    return colour;
}
