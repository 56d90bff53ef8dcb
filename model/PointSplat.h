#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Model.h"

// Unlit points drawn by the processor, into a picture of the view's own, then put into the frame
// with their depth in one draw: software OpenGL sets up every point as a primitive, some fifty
// times the cost of placing it here. The picture follows OpenGL's rules for points: the current
// matrices, viewport, depth range and user clip planes, squares of the point size, round from
// kLeastRoundPointSize on, the nearer point winning. One per view: its shader and textures belong
// to the context that was current when it was made, which must be current again for every call
// and when it is destroyed.
class TPointSplat {
  public:
    static constexpr float kLeastRoundPointSize = 3.0f;

    TPointSplat() = default;
    TPointSplat(const TPointSplat&) = delete;
    TPointSplat& operator=(const TPointSplat&) = delete;
    ~TPointSplat();

    // Starts a picture with the current matrices and viewport. False when the driver has no
    // shader for it: the points are then OpenGL's to draw.
    bool Begin(float pointSize);
    // Points [first, first + count) of `mesh`, coloured by its colours or else by its colour.
    void Add(const TModelMeshView& mesh, std::size_t first, std::size_t count);
    // Puts the picture into the frame, depth tested against what the frame holds.
    void Finish();
    bool Begun() const { return begun_; }

  private:
    struct TPixelRange {
        int left = 0;
        int bottom = 0;
        int right = -1;  // inclusive
        int top = -1;
    };
    // A point placed on the view: its window coordinates and its key.
    struct TPlaced {
        float x;
        float y;
        std::uint64_t key;
    };
    struct TLayer {
        // Per pixel the nearest point's depth (24 bits) above its colour; all ones is empty.
        std::vector<std::uint64_t> keys;
        TPixelRange touched;
        // A run of points placed, then in the order of the tiles of the view they fall in: the
        // points come in a random order, and a tile's pixels stay in the cache while its points
        // are plotted.
        std::vector<TPlaced> placed;
        std::vector<TPlaced> byTile;
        std::vector<std::uint32_t> tileStarts;
    };

    bool Prepare();
    void Clear(TLayer& layer) const;
    // Inside every user clip plane.
    bool Kept(const float* position) const;
    void AddRange(const TModelMeshView& mesh, std::size_t first, std::size_t last,
                  TLayer& layer) const;
    void Place(const TModelMeshView& mesh, std::size_t first, std::size_t last,
               TLayer& layer) const;
    void SortByTile(TLayer& layer) const;
    void Plot(TLayer& layer) const;
    void PlotRound(std::uint64_t* keys, const TPlaced& point) const;
    void PlotSquare(std::uint64_t* keys, const TPlaced& point) const;
    TPixelRange Merge();
    void Upload(const TPixelRange& range);
    void DrawRange(const TPixelRange& range) const;
    void Free();

    std::array<float, 16> clip_{};  // object to clip coordinates
    std::array<float, 16> eye_{};   // object to eye coordinates, for the clip planes
    std::vector<std::array<float, 4>> planes_;
    std::array<GLint, 4> viewport_{};
    double nearDepth_ = 0;
    double farDepth_ = 1;
    float size_ = 1;
    bool begun_ = false;
    std::array<TLayer, 2> layers_;
    std::vector<std::uint32_t> colours_;
    std::vector<std::uint32_t> depths_;
    GLuint program_ = 0;
    GLuint colourTexture_ = 0;
    GLuint depthTexture_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool failed_ = false;
};
