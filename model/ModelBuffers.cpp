#define GL_GLEXT_PROTOTYPES 1
#include "model/ModelBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// Shares of the default lights (ambient, diffuse and specular at full strength) that a surface
// takes: enough light that the shape reads, with highlights that stay small.
constexpr float kAmbientShare = 0.2f;
constexpr float kDiffuseShare = 0.72f;

template <typename T>
std::span<const std::uint8_t> BytesOf(std::span<const T> data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size() * sizeof(T)};
}

// Vertex colours act as diffuse colour only: they take the diffuse share here.
std::vector<std::uint8_t> ScaledColours(std::span<const std::uint8_t> colours) {
    std::vector<std::uint8_t> scaled(colours.begin(), colours.end());
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        if (i % 4 != 3) {
            scaled[i] = std::uint8_t(std::lround(scaled[i] * kDiffuseShare));
        }
    }
    return scaled;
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

std::array<float, 4> Scaled(const std::array<float, 4>& colour, float share) {
    return {colour[0] * share, colour[1] * share, colour[2] * share, colour[3]};
}

}  // namespace

TModelBuffers::~TModelBuffers() {
    Free();
}

void TModelBuffers::Free() {
    for (const TMeshBuffers& mesh : meshes_) {
        const GLuint buffers[] = {mesh.positions, mesh.normals, mesh.texCoords, mesh.colours,
                                  mesh.indices};
        glDeleteBuffers(5, buffers);
    }
    meshes_.clear();
    pending_.clear();
    nextPending_ = 0;
    scaledColours_.clear();
    triangles_ = 0;
    if (!textures_.empty()) {
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
    }
    textures_.clear();
}

bool TModelBuffers::Upload(const TModelView& model) {
    if (!BeginUpload(model)) {
        return false;
    }
    UploadSlice(SIZE_MAX);
    return Uploaded();
}

GLuint TModelBuffers::MakeEmptyBuffer(GLenum target, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return 0;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(bytes.size()), nullptr, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    pending_.push_back({target, buffer, bytes, 0});
    return buffer;
}

bool TModelBuffers::BeginUpload(const TModelView& model, const TModelBuffers* texturesOf) {
    Free();
    while (glGetError() != GL_NO_ERROR) {
    }
    if (texturesOf == nullptr) {
        for (const TModelTextureView& texture : model.textures) {
            textures_.push_back(MakeTexture(texture));
        }
    }
    const std::vector<GLuint>& textures = texturesOf != nullptr ? texturesOf->textures_ : textures_;
    scaledColours_.reserve(model.meshes.size());
    for (const TModelMeshView& source : model.meshes) {
        TMeshBuffers mesh;
        mesh.positions = MakeEmptyBuffer(GL_ARRAY_BUFFER, BytesOf(source.positions));
        mesh.normals = MakeEmptyBuffer(GL_ARRAY_BUFFER, BytesOf(source.normals));
        mesh.texCoords = MakeEmptyBuffer(GL_ARRAY_BUFFER, BytesOf(source.texCoords));
        scaledColours_.push_back(ScaledColours(source.colours));
        mesh.colours = MakeEmptyBuffer(
            GL_ARRAY_BUFFER, BytesOf(std::span<const std::uint8_t>(scaledColours_.back())));
        mesh.indices = MakeEmptyBuffer(GL_ELEMENT_ARRAY_BUFFER, BytesOf(source.indices));
        mesh.indexCount = GLsizei(source.indices.size());
        mesh.colour = source.colour;
        mesh.specular = source.specular;
        mesh.shininess = source.shininess;
        if (source.texture >= 0 && std::size_t(source.texture) < textures.size() &&
            !source.texCoords.empty()) {
            mesh.texture = textures[std::size_t(source.texture)];
        }
        meshes_.push_back(mesh);
    }
    // Out of memory in the driver: draw nothing rather than part of it.
    if (glGetError() != GL_NO_ERROR) {
        Free();
        return false;
    }
    bounds_ = model.Bounds();
    triangles_ = model.TriangleCount();
    return true;
}

bool TModelBuffers::UploadSlice(std::size_t bytes) {
    std::size_t left = bytes;
    while (nextPending_ < pending_.size() && left > 0) {
        TPendingCopy& copy = pending_[nextPending_];
        const std::size_t size = std::min(left, copy.bytes.size() - copy.done);
        glBindBuffer(copy.target, copy.buffer);
        glBufferSubData(copy.target, GLintptr(copy.done), GLsizeiptr(size),
                        copy.bytes.data() + copy.done);
        glBindBuffer(copy.target, 0);
        copy.done += size;
        left -= size;
        if (copy.done == copy.bytes.size()) {
            ++nextPending_;
        }
    }
    if (glGetError() != GL_NO_ERROR) {
        Free();
        return true;
    }
    if (nextPending_ == pending_.size()) {
        pending_.clear();
        nextPending_ = 0;
        scaledColours_.clear();
    }
    return pending_.empty();
}

void TModelBuffers::Draw(const TModelDrawOptions& options) const {
    if (!Uploaded()) {
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT |
                 GL_POLYGON_BIT | GL_LINE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(UpAxisTurn(options.up).data());
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_NORMALIZE);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (const TMeshBuffers& mesh : meshes_) {
        if (options.display != TModelDisplay::Wireframe) {
            DrawSurface(mesh);
        }
        if (options.display != TModelDisplay::Shaded) {
            DrawEdges(mesh, options.display == TModelDisplay::Wireframe);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopMatrix();
    glPopAttrib();
}

void TModelBuffers::BindArrays(const TMeshBuffers& mesh, bool withColours) const {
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
    if (withColours && mesh.colours != 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.colours);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
}

void TModelBuffers::DrawSurface(const TMeshBuffers& mesh) const {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The mesh's own material; vertex colours, where it has them, give the diffuse colour.
    const std::array<float, 4> ambient = Scaled(mesh.colour, kAmbientShare);
    const std::array<float, 4> diffuse = Scaled(mesh.colour, kDiffuseShare);
    const float shininess = std::clamp(mesh.shininess, 0.0f, 128.0f);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, mesh.specular.data());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    const std::array<float, 4> black{0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black.data());
    // Unlit (the light switched off), the colour shows as it is.
    glColor4fv(mesh.colour.data());
    if (mesh.colours != 0) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    BindArrays(mesh, true);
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
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_COLOR_MATERIAL);
}

// Edges over the surface are dark on a light mesh and light on a dark one; alone, they take the
// mesh's colours, unlit.
void TModelBuffers::DrawEdges(const TMeshBuffers& mesh, bool alone) const {
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (!alone) {
        // Pulled a little toward the eye, so they win the depth test over their own faces
        // everywhere; the faces keep their true depth, which a double click or the wheel reads.
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(-1.0f, -1.0f);
    }
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (alone) {
        glColor4fv(mesh.colour.data());
    } else {
        const float light = 0.3f * mesh.colour[0] + 0.59f * mesh.colour[1] + 0.11f * mesh.colour[2];
        const float grey = light > 0.35f ? 0.1f : 0.75f;
        glColor4f(grey, grey, grey, 1.0f);
    }
    BindArrays(mesh, alone);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    glPopAttrib();
}
