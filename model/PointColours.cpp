#include "model/PointColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "model/ModelBuffers.h"

namespace {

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
    switch (colouring) {
        case TPointColouring::Own:
            return HasOwnColours(mesh);
        case TPointColouring::Intensity:
            return (mesh.pointKinds & kColoursOfIntensity) != 0;
        default:
            return false;
    }
}

struct THeightScale {
    int axis = 1;
    float sign = 1;
    float low = 0;
    float span = 1;
};

THeightScale HeightScale(const TModelBounds& bounds, TUpAxis up) {
    THeightScale scale;
    scale.axis = up == 0 ? 1 : std::abs(up) - 1;
    scale.sign = up < 0 ? -1.0f : 1.0f;
    const auto axis = std::size_t(scale.axis);
    const double a = bounds.min[axis] * scale.sign;
    const double b = bounds.max[axis] * scale.sign;
    scale.low = float(std::min(a, b));
    scale.span = std::max(float(std::abs(b - a)), 1e-20f);
    return scale;
}

std::array<std::uint8_t, 3> PointColour(const TModelMeshView& mesh, std::size_t point,
                                        TPointColouring colouring, const THeightScale& height) {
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
    const float z = mesh.positions[point * 3 + std::size_t(height.axis)] * height.sign;
    return RampColour((z - height.low) / height.span);
}

void ColourRange(const TModelMeshView& mesh, TPointColouring colouring, const THeightScale& height,
                 std::size_t first, std::size_t last, std::uint8_t* out) {
    for (std::size_t i = first; i < last; ++i) {
        const std::array<std::uint8_t, 3> colour = PointColour(mesh, i, colouring, height);
        std::copy(colour.begin(), colour.end(), out + i * 4);
        out[i * 4 + 3] = 255;
    }
}

// Two threads: a large cloud's colours are the only work the window waits for here.
std::vector<std::uint8_t> MeshColours(const TModelMeshView& mesh, TPointColouring colouring,
                                      const THeightScale& height) {
    const std::size_t count = mesh.VertexCount();
    std::vector<std::uint8_t> colours(count * 4);
    const std::size_t half = count / 2;
    std::thread second([&] { ColourRange(mesh, colouring, height, half, count, colours.data()); });
    ColourRange(mesh, colouring, height, 0, half, colours.data());
    second.join();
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
    return colourings.empty() ? TPointColouring::Own : colourings.front();
}

std::shared_ptr<const TPointColours> MakePointColours(const TModelArrays& arrays,
                                                      TPointColouring colouring, TUpAxis up) {
    auto colours = std::make_shared<TPointColours>();
    colours->meshes.resize(arrays.meshes.size());
    const THeightScale height = HeightScale(arrays.bounds, up);
    bool any = false;
    for (std::size_t m = 0; m < arrays.meshes.size(); ++m) {
        const TModelMeshView& mesh = arrays.meshes[m];
        if (mesh.IsPoints() && !ShownByOwnColours(mesh, colouring)) {
            colours->meshes[m] = MeshColours(mesh, colouring, height);
            any = true;
        }
    }
    return any ? colours : nullptr;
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
    const float at = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) * 4.0f : 0.0f;
    const std::size_t low = std::min(std::size_t(at), std::size_t(3));
    const float t = at - float(low);
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t c = 0; c < 3; ++c) {
        colour[c] =
            std::uint8_t(std::lround(kStops[low][c] + (kStops[low + 1][c] - kStops[low][c]) * t));
    }
    return colour;
}
