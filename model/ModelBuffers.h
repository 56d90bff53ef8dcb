#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

#include "model/Model.h"

// One view's OpenGL objects for a model: a vertex buffer per array and an index buffer per mesh,
// and the textures. They belong to the context that was current when they were made; it must be
// current again when they are drawn or destroyed.
class TModelBuffers {
  public:
    TModelBuffers() = default;
    TModelBuffers(const TModelBuffers&) = delete;
    TModelBuffers& operator=(const TModelBuffers&) = delete;
    ~TModelBuffers();

    // False when OpenGL could not take the data (the buffers made so far are freed).
    bool Upload(const TModelView& model);
    // One draw call per mesh (two with edges), lit by the current lights with the mesh's own
    // material: the scene's material is left as it is. Lit on both faces: open meshes show no
    // black backs.
    void Draw(const TModelDrawOptions& options = {}) const;
    bool Empty() const { return meshes_.empty(); }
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
    void Free();
    void BindArrays(const TMeshBuffers& mesh, bool withColours) const;
    void DrawSurface(const TMeshBuffers& mesh) const;
    void DrawEdges(const TMeshBuffers& mesh, bool alone) const;

    std::vector<TMeshBuffers> meshes_;
    std::vector<GLuint> textures_;
    TModelBounds bounds_;
};
