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

constexpr std::uint32_t kNoVertex = ~0u;

template <typename T>
GLuint MakeBuffer(GLenum target, std::span<const T> data) {
    if (data.empty()) {
        return 0;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(data.size_bytes()), data.data(), GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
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
    sources_.clear();
    sourceTextures_.clear();
    localOf_ = {};
    triangles_ = 0;
    points_ = 0;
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

bool TModelBuffers::BeginUpload(const TModelView& model, const TModelBuffers* texturesOf,
                                std::size_t pieceBytes) {
    // A triangle's three indices and, in a mesh of shared corners, about half a vertex.
    const std::size_t pieceIndices =
        std::max<std::size_t>(1, std::min(pieceBytes, kLargestPieceBytes) / 24) * 3;
    Free();
    while (glGetError() != GL_NO_ERROR) {
    }
    if (texturesOf == nullptr) {
        for (const TModelTextureView& texture : model.textures) {
            textures_.push_back(MakeTexture(texture));
        }
    }
    const std::vector<GLuint>& textures = texturesOf != nullptr ? texturesOf->textures_ : textures_;
    sources_ = model.meshes;
    for (std::size_t m = 0; m < sources_.size(); ++m) {
        const TModelMeshView& source = sources_[m];
        const bool textured = source.texture >= 0 &&
                              std::size_t(source.texture) < textures.size() &&
                              !source.texCoords.empty();
        sourceTextures_.push_back(textured ? textures[std::size_t(source.texture)] : 0);
        for (std::size_t first = 0; first < source.indices.size(); first += pieceIndices) {
            pending_.push_back({m, first, std::min(pieceIndices, source.indices.size() - first)});
        }
        // Position and colour: 16 bytes a point.
        const std::size_t piecePoints =
            std::max<std::size_t>(1, std::min(pieceBytes, kLargestPieceBytes) / 16);
        const std::size_t points = source.IsPoints() ? source.VertexCount() : 0;
        for (std::size_t first = 0; first < points; first += piecePoints) {
            pending_.push_back({m, 0, 0, first, std::min(piecePoints, points - first)});
        }
    }
    // Out of memory in the driver: draw nothing rather than part of it.
    if (glGetError() != GL_NO_ERROR || pending_.empty()) {
        Free();
        return false;
    }
    bounds_ = model.Bounds();
    triangles_ = model.TriangleCount();
    points_ = model.PointCount();
    return true;
}

bool TModelBuffers::UploadSlice(std::size_t bytes) {
    std::size_t done = 0;
    while (nextPending_ < pending_.size() && done < bytes) {
        done += UploadPiece(pending_[nextPending_++]);
    }
    if (glGetError() != GL_NO_ERROR) {
        Free();
        return true;
    }
    if (nextPending_ == pending_.size()) {
        sources_.clear();
        localOf_ = {};
        return true;
    }
    return false;
}

std::size_t TModelBuffers::UploadPoints(const TPiece& piece) {
    const TModelMeshView& source = sources_[piece.mesh];
    TMeshBuffers mesh;
    mesh.colour = source.colour;
    mesh.pointCount = GLsizei(piece.pointCount);
    const auto part = [&piece](auto values, std::size_t per) {
        return values.empty() ? values
                              : values.subspan(piece.firstPoint * per, piece.pointCount * per);
    };
    mesh.positions = MakeBuffer(GL_ARRAY_BUFFER, part(source.positions, 3));
    mesh.normals = MakeBuffer(GL_ARRAY_BUFFER, part(source.normals, 3));
    // Unlit points show their colours as they are; lit ones take the diffuse share.
    const std::vector<std::uint8_t> colours =
        source.normals.empty() ? std::vector<std::uint8_t>(part(source.colours, 4).begin(),
                                                           part(source.colours, 4).end())
                               : ScaledColours(part(source.colours, 4));
    mesh.colours = MakeBuffer(GL_ARRAY_BUFFER, std::span<const std::uint8_t>(colours));
    meshes_.push_back(mesh);
    return piece.pointCount * (12 + (mesh.normals != 0 ? 12 : 0) + (mesh.colours != 0 ? 4 : 0));
}

std::size_t TModelBuffers::UploadPiece(const TPiece& piece) {
    if (piece.pointCount > 0) {
        return UploadPoints(piece);
    }
    const TModelMeshView& source = sources_[piece.mesh];
    TMeshBuffers mesh;
    mesh.colour = source.colour;
    mesh.specular = source.specular;
    mesh.shininess = source.shininess;
    mesh.texture = sourceTextures_[piece.mesh];
    mesh.indexCount = GLsizei(piece.indexCount);
    std::size_t bytes = 0;
    const auto make = [&bytes](GLenum target, auto data) {
        bytes += data.size_bytes();
        return MakeBuffer(target, data);
    };
    const auto fill = [&](const TModelMeshView& from) {
        mesh.positions = make(GL_ARRAY_BUFFER, from.positions);
        mesh.normals = make(GL_ARRAY_BUFFER, from.normals);
        mesh.texCoords = make(GL_ARRAY_BUFFER, from.texCoords);
        const std::vector<std::uint8_t> colours = ScaledColours(from.colours);
        mesh.colours = make(GL_ARRAY_BUFFER, std::span<const std::uint8_t>(colours));
        mesh.indices = make(GL_ELEMENT_ARRAY_BUFFER, from.indices);
    };
    if (piece.indexCount == source.indices.size()) {
        fill(source);
    } else {
        const TModelMesh own = PieceOf(source, piece);
        fill({own.positions, own.normals, own.texCoords, own.colours, own.indices});
    }
    meshes_.push_back(mesh);
    return bytes;
}

// The piece's triangles with vertices of their own, numbered as the triangles first use them.
TModelMesh TModelBuffers::PieceOf(const TModelMeshView& source, const TPiece& piece) {
    const std::size_t vertices = source.positions.size() / 3;
    if (localOf_.size() < vertices) {
        localOf_.resize(vertices, kNoVertex);
    }
    TModelMesh own;
    own.indices.resize(piece.indexCount);
    std::vector<std::uint32_t> used;
    for (std::size_t i = 0; i < piece.indexCount; ++i) {
        const std::uint32_t vertex = source.indices[piece.firstIndex + i];
        if (localOf_[vertex] == kNoVertex) {
            localOf_[vertex] = std::uint32_t(used.size());
            used.push_back(vertex);
        }
        own.indices[i] = localOf_[vertex];
    }
    const auto gather = [&used](const auto& from, std::size_t per, auto& to) {
        if (from.empty()) {
            return;
        }
        to.resize(used.size() * per);
        for (std::size_t v = 0; v < used.size(); ++v) {
            std::copy_n(&from[std::size_t(used[v]) * per], per, &to[v * per]);
        }
    };
    gather(source.positions, 3, own.positions);
    gather(source.normals, 3, own.normals);
    gather(source.texCoords, 2, own.texCoords);
    gather(source.colours, 4, own.colours);
    for (const std::uint32_t vertex : used) {
        localOf_[vertex] = kNoVertex;
    }
    return own;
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
        if (mesh.pointCount > 0) {
            DrawPoints(mesh);
            continue;
        }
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

void TModelBuffers::DrawPoints(const TMeshBuffers& mesh) const {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LIGHTING_BIT);
    glPointSize(kPointSize);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (mesh.normals == 0) {
        glDisable(GL_LIGHTING);
    } else {
        const std::array<float, 4> ambient = Scaled(mesh.colour, kAmbientShare);
        const std::array<float, 4> black{0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black.data());
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    glColor4fv(mesh.colour.data());
    BindArrays(mesh, true);
    glDrawArrays(GL_POINTS, 0, mesh.pointCount);
    glPopAttrib();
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
