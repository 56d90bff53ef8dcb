#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "model/Model.h"
#include "model/PointColours.h"

class TPointSplat;

// The model's arrays as every view draws them: straight from memory (OpenGL's client-side
// arrays), so that both views draw one copy and nothing is uploaded. Plain memory, no OpenGL.
struct TModelArrays {
    // The colours of `meshes` point into `scaledColours`: vertex colours act as diffuse colour
    // and take the diffuse share once, here.
    std::vector<TModelMeshView> meshes;
    std::vector<std::vector<std::uint8_t>> scaledColours;
    std::vector<TModelTextureView> textures;
    TModelBounds bounds;
    std::size_t triangles = 0;
    std::size_t points = 0;
    // What the arrays point into.
    std::shared_ptr<const void> keepAlive;
};

// Vertex colours act as diffuse colour only where lit: they take the diffuse share once, here.
std::vector<std::uint8_t> ScaledColours(std::span<const std::uint8_t> colours);

std::shared_ptr<const TModelArrays> MakeModelArrays(std::shared_ptr<const TModelView> model);
std::shared_ptr<const TModelArrays> MakeModelArrays(std::shared_ptr<const TModel> model);
// The first `share` of each cloud's points, no copy: the points come in a random order, so this
// is an even sample of the cloud, a level for moving frames. Meshes of triangles stay whole.
std::shared_ptr<const TModelArrays> CloudPrefix(std::shared_ptr<const TModelArrays> arrays,
                                                double share);

// Where a frame drawn in parts goes on: a mesh, its surface or its edges, a triangle (of a
// cloud, a point).
struct TModelDrawCursor {
    std::size_t mesh = 0;
    int pass = 0;
    std::size_t triangle = 0;
};

// One view's OpenGL objects for a model: its textures, made in the view's context, which must be
// current again when they are made, drawn or destroyed. The arrays are shared.
class TModelBuffers {
  public:
    // The triangles of one draw call of a frame drawn in parts; of a cloud, the points.
    static constexpr std::size_t kPartTriangles = 32768;
    static constexpr std::size_t kPartPoints = 32768;
    // Points placed by the processor cost some fifty times less.
    static constexpr std::size_t kPartSplatPoints = 1 << 20;

    TModelBuffers() = default;
    TModelBuffers(const TModelBuffers&) = delete;
    TModelBuffers& operator=(const TModelBuffers&) = delete;
    ~TModelBuffers();

    // False when OpenGL could not take the textures.
    bool Upload(std::shared_ptr<const TModelArrays> arrays);
    // Takes the arrays; UploadSlice makes the textures one at a time, so that a model with large
    // ones never holds up the window for long. A level takes the textures of the full model's
    // buffers, `texturesOf`, which must outlive it.
    bool BeginUpload(std::shared_ptr<const TModelArrays> arrays,
                     const TModelBuffers* texturesOf = nullptr);
    // One texture more; true when all is in (or it failed: then nothing is left).
    bool UploadSlice();
    bool Uploaded() const { return arrays_ != nullptr && texturesMade_ == texturesWanted_; }
    // One draw call per mesh (two with edges), lit by the current lights with the mesh's own
    // material: the scene's material is left as it is. Lit on both faces: open meshes show no
    // black backs.
    // With `splat`, unlit points are drawn by it (model/PointSplat.h).
    void Draw(const TModelDrawOptions& options = {}, TPointSplat* splat = nullptr) const;
    // The same, from `cursor` on, a part of kPartTriangles at a time until `enough` says so
    // after a part (without `enough`, all at once); the parts together draw the very pixels of
    // Draw. True when all is drawn.
    bool DrawPart(const TModelDrawOptions& options, TModelDrawCursor& cursor,
                  const std::function<bool()>& enough, TPointSplat* splat = nullptr) const;
    const TModelArrays* Arrays() const { return arrays_.get(); }
    const std::shared_ptr<const TModelArrays>& SharedArrays() const { return arrays_; }
    std::size_t TriangleCount() const { return arrays_ != nullptr ? arrays_->triangles : 0; }
    std::size_t PointCount() const { return arrays_ != nullptr ? arrays_->points : 0; }
    // What a frame's cost follows: triangles and points alike.
    std::size_t ItemCount() const { return TriangleCount() + PointCount(); }
    // The model's bounding box as drawn with `up`.
    TModelBounds Bounds(TUpAxis up) const {
        return TurnedBounds(arrays_ != nullptr ? arrays_->bounds : TModelBounds{}, up);
    }

  private:
    void Free();
    bool HasUnlitPoints() const;
    GLuint TextureOf(const TModelMeshView& mesh) const;
    void BindArrays(const TModelMeshView& mesh, bool withColours) const;
    void DrawTriangles(const TModelMeshView& mesh, std::size_t first, std::size_t count) const;
    void DrawSurface(const TModelMeshView& mesh, const TModelDrawOptions& options,
                     std::size_t first, std::size_t count) const;
    static TModelMeshView WithPointColours(const TModelMeshView& mesh,
                                           const TModelDrawOptions& options, std::size_t index);
    void DrawPoints(const TModelMeshView& mesh, float size, std::size_t first,
                    std::size_t count) const;
    void DrawEdges(const TModelMeshView& mesh, bool alone, std::size_t first,
                   std::size_t count) const;

    std::shared_ptr<const TModelArrays> arrays_;
    std::vector<GLuint> textures_;
    const std::vector<GLuint>* texturesUsed_ = &textures_;
    std::size_t texturesWanted_ = 0;
    std::size_t texturesMade_ = 0;
};
