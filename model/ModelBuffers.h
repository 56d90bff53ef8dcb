#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "model/Model.h"

// One view's OpenGL objects for a model: a vertex buffer per array and an index buffer per mesh,
// and the textures. They belong to the context that was current when they were made; it must be
// current again when they are filled, drawn or destroyed.
class TModelBuffers {
  public:
    // A larger mesh goes into buffers piece by piece, so that no step of an upload fills a huge
    // buffer (a new buffer's memory costs its first touch, which takes long on some machines).
    static constexpr std::size_t kLargestPieceBytes = std::size_t(8) << 20;
    static constexpr float kPointSize = 2.0f;

    TModelBuffers() = default;
    TModelBuffers(const TModelBuffers&) = delete;
    TModelBuffers& operator=(const TModelBuffers&) = delete;
    ~TModelBuffers();

    // False when OpenGL could not take the data (the buffers made so far are freed).
    bool Upload(const TModelView& model);
    // Makes the textures; UploadSlice makes the buffers a slice at a time, so that a large model
    // never holds up the window for long. A mesh goes in pieces of about `pieceBytes`. The model's
    // arrays must stay until the last slice is in. A level takes the textures of the full model's
    // buffers, `texturesOf`, which must outlive it.
    bool BeginUpload(const TModelView& model, const TModelBuffers* texturesOf = nullptr,
                     std::size_t pieceBytes = kLargestPieceBytes);
    // Copies up to about `bytes` more; true when all is in (or it failed: then nothing is left).
    bool UploadSlice(std::size_t bytes);
    bool Uploaded() const { return !meshes_.empty() && nextPending_ == pending_.size(); }
    // One draw call per mesh (two with edges), lit by the current lights with the mesh's own
    // material: the scene's material is left as it is. Lit on both faces: open meshes show no
    // black backs.
    void Draw(const TModelDrawOptions& options = {}) const;
    bool Empty() const { return meshes_.empty() && pending_.empty(); }
    std::size_t TriangleCount() const { return triangles_; }
    std::size_t PointCount() const { return points_; }
    // The model's bounding box as drawn with `up`.
    TModelBounds Bounds(TUpAxis up) const { return TurnedBounds(bounds_, up); }

  private:
    struct TMeshBuffers {
        GLuint positions = 0, normals = 0, texCoords = 0, colours = 0, indices = 0;
        GLsizei indexCount = 0;
        GLsizei pointCount = 0;  // a cloud's piece: drawn as points, without indices
        GLuint texture = 0;
        std::array<float, 4> colour{};
        std::array<float, 4> specular{};
        float shininess = 0;
    };
    // A run of a mesh's triangles with buffers of their own; of a cloud, a run of its points.
    struct TPiece {
        std::size_t mesh = 0;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
        std::size_t firstPoint = 0;
        std::size_t pointCount = 0;
    };
    void Free();
    // Returns the bytes it put into buffers.
    std::size_t UploadPiece(const TPiece& piece);
    TModelMesh PieceOf(const TModelMeshView& source, const TPiece& piece);
    void BindArrays(const TMeshBuffers& mesh, bool withColours) const;
    std::size_t UploadPoints(const TPiece& piece);
    void DrawSurface(const TMeshBuffers& mesh) const;
    void DrawPoints(const TMeshBuffers& mesh) const;
    void DrawEdges(const TMeshBuffers& mesh, bool alone) const;

    std::vector<TMeshBuffers> meshes_;
    std::vector<GLuint> textures_;
    TModelBounds bounds_;
    std::size_t triangles_ = 0;
    std::size_t points_ = 0;
    // Until the upload is through: the meshes' arrays, their textures, the pieces to go.
    std::vector<TModelMeshView> sources_;
    std::vector<GLuint> sourceTextures_;
    std::vector<TPiece> pending_;
    std::size_t nextPending_ = 0;
    // A piece's numbers of the mesh's vertices, while it is made.
    std::vector<std::uint32_t> localOf_;
};
