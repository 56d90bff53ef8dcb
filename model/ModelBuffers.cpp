#define GL_GLEXT_PROTOTYPES 1
#include "model/ModelBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

namespace {

template <typename T>
GLuint MakeBuffer(GLenum target, std::span<const T> data) {
    if (data.empty()) {
        return 0;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

GLuint MakeTexture(const TModelTextureView& texture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, texture.width, texture.height, GL_RGBA,
                      GL_UNSIGNED_BYTE, texture.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

}  // namespace

TModelBuffers::~TModelBuffers() {
    Free();
}

void TModelBuffers::Free() {
    for (const TMeshBuffers& mesh : meshes_) {
        const GLuint buffers[] = {mesh.positions, mesh.normals, mesh.texCoords, mesh.indices};
        glDeleteBuffers(4, buffers);
    }
    meshes_.clear();
    if (!textures_.empty()) {
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
    }
    textures_.clear();
}

bool TModelBuffers::Upload(const TModelView& model) {
    Free();
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const TModelTextureView& texture : model.textures) {
        textures_.push_back(MakeTexture(texture));
    }
    for (const TModelMeshView& source : model.meshes) {
        TMeshBuffers mesh;
        mesh.positions = MakeBuffer(GL_ARRAY_BUFFER, source.positions);
        mesh.normals = MakeBuffer(GL_ARRAY_BUFFER, source.normals);
        mesh.texCoords = MakeBuffer(GL_ARRAY_BUFFER, source.texCoords);
        mesh.indices = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, source.indices);
        mesh.indexCount = GLsizei(source.indices.size());
        mesh.colour = source.colour;
        if (source.texture >= 0 && !source.texCoords.empty()) {
            mesh.texture = textures_[std::size_t(source.texture)];
        }
        meshes_.push_back(mesh);
    }
    // Out of memory in the driver: draw nothing rather than part of it.
    if (glGetError() != GL_NO_ERROR) {
        Free();
        return false;
    }
    return true;
}

void TModelBuffers::Draw() const {
    if (meshes_.empty()) {
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_NORMALIZE);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (const TMeshBuffers& mesh : meshes_) {
        DrawMesh(mesh);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void TModelBuffers::DrawMesh(const TMeshBuffers& mesh) const {
    glColor4fv(mesh.colour.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.positions);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if (mesh.normals != 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.normals);
        glNormalPointer(GL_FLOAT, 0, nullptr);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (mesh.texture != 0 && mesh.texCoords != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mesh.texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.texCoords);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    } else {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}
