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
    TModelBuffers() = default;
    TModelBuffers(const TModelBuffers&) = delete;
    TModelBuffers& operator=(const TModelBuffers&) = delete;
    ~TModelBuffers();

    // False when OpenGL could not take the data (the buffers made so far are freed).
    bool Upload(const TModelView& model);
    // Makes the buffers and textures empty; UploadSlice fills them a slice at a time, so that a
    // large model never holds up the window for long. The model's arrays must stay until the last
    // slice is in. A level takes the textures of the full model's buffers, `texturesOf`, which
    // must outlive it.
    bool BeginUpload(const TModelView& model, const TModelBuffers* texturesOf = nullptr);
    // Copies up to about `bytes` more; true when all is in (or it failed: then nothing is left).
    bool UploadSlice(std::size_t bytes);
    bool Uploaded() const { return pending_.empty() && !meshes_.empty(); }
    // One draw call per mesh (two with edges), lit by the current lights with the mesh's own
    // material: the scene's material is left as it is. Lit on both faces: open meshes show no
    // black backs.
    void Draw(const TModelDrawOptions& options = {}) const;
    bool Empty() const { return meshes_.empty(); }
    std::size_t TriangleCount() const { return triangles_; }
    // The model's bounding box as drawn with `up`.
    TModelBounds Bounds(TUpAxis up) const { return TurnedBounds(bounds_, up); }

  private:
    struct TMeshBuffers {
        GLuint positions = 0, normals = 0, texCoords = 0, colours = 0, indices = 0;
        GLsizei indexCount = 0;
        GLuint texture = 0;
        std::array<float, 4> colour{};
        std::array<float, 4> specular{};
        float shininess = 0;
    };
    // What is still to go into a buffer.
    struct TPendingCopy {
        GLenum target = 0;
        GLuint buffer = 0;
        std::span<const std::uint8_t> bytes;
        std::size_t done = 0;
    };
    void Free();
    GLuint MakeEmptyBuffer(GLenum target, std::span<const std::uint8_t> bytes);
    void BindArrays(const TMeshBuffers& mesh, bool withColours) const;
    void DrawSurface(const TMeshBuffers& mesh) const;
    void DrawEdges(const TMeshBuffers& mesh, bool alone) const;

    std::vector<TMeshBuffers> meshes_;
    std::vector<GLuint> textures_;
    TModelBounds bounds_;
    std::size_t triangles_ = 0;
    std::vector<TPendingCopy> pending_;
    std::size_t nextPending_ = 0;
    // The vertex colours as drawn, until they are in their buffers.
    std::vector<std::vector<std::uint8_t>> scaledColours_;
};
