// Draws models with fixed-function OpenGL, reading vertices, colours and indices from the
// program's own memory at every draw; only textures become GL objects. MakeModelArrays turns a
// model into spans with counts and bounds, and keeps alive what they point into. BeginUpload takes
// those arrays, then UploadSlice makes one texture per call until it returns true. DrawPart then
// draws them, in one go or in parts, with a cursor that carries the mesh, pass and item from one
// call to the next. A GL context has to be current for making, freeing and drawing.
#define GL_GLEXT_PROTOTYPES 1
#include "model/ModelBuffers.h"

#include "model/PointSplat.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// Shares of the default lights (ambient, diffuse and specular at full strength) that a surface
// takes: enough light that the shape reads, with highlights that stay small.
constexpr float kAmbientShare = 0.2f;
// Applied in two places that have to agree: Scaled uses it on a mesh's single colour,
// ScaledColours on colours per vertex.
constexpr float kDiffuseShare = 0.72f;
// Smaller points look the same square or round.
constexpr float kLeastRoundPointSize = TPointSplat::kLeastRoundPointSize;

// The caller owns the returned name and has to delete it. Nothing is left bound to GL_TEXTURE_2D
// afterwards.
GLuint MakeTexture(const TModelTextureView& texture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The rows follow one another without padding. This setting is global to the context and stays
    // in force after the return.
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

// Alpha is passed through unscaled, so a share dims a colour without making it more transparent.
std::array<float, 4> Scaled(const std::array<float, 4>& colour, float share) {
    return {colour[0] * share, colour[1] * share, colour[2] * share, colour[3]};
}

// Lit on both faces, the back faces take the back material: the colour alone, as emission.
void MarkBackFaces(const std::array<float, 4>& colour) {
    // With no ambient, diffuse or specular response the lights add nothing, and emission alone is
    // left. This works only under the two-sided lighting that DrawPart switches on; otherwise back
    // faces would take the front material.
    const std::array<float, 4> black{0, 0, 0, 1};
    glMaterialfv(GL_BACK, GL_AMBIENT, black.data());
    glMaterialfv(GL_BACK, GL_DIFFUSE, black.data());
    glMaterialfv(GL_BACK, GL_SPECULAR, black.data());
    glMaterialfv(GL_BACK, GL_EMISSION, colour.data());
}

// Copies the spans, not the data behind them, and works out bounds and counts once so that drawing
// needn't.
std::shared_ptr<const TModelArrays> ArraysOf(const TModelView& model,
                                             std::shared_ptr<const void> keepAlive) {
    auto arrays = std::make_shared<TModelArrays>();
    arrays->meshes = model.meshes;
    // One slot per mesh, under the mesh's own index. A slot stays empty where the mesh keeps its
    // original colours.
    arrays->scaledColours.resize(model.meshes.size());
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        // Unlit points show their colours as they are.
        const bool unlitPoints = model.meshes[m].IsPoints() && model.meshes[m].normals.empty();
        // Vertex colours reach the lit material directly through GL_COLOR_MATERIAL, so the diffuse
        // share has to be in the bytes beforehand.
        if (!model.meshes[m].colours.empty() && !unlitPoints) {
            arrays->scaledColours[m] = ScaledColours(model.meshes[m].colours);
            // The span now points into the vector owned by the same TModelArrays, so both live
            // equally long.
            arrays->meshes[m].colours = arrays->scaledColours[m];
        }
    }
    arrays->textures = model.textures;
    arrays->bounds = model.Bounds();
    arrays->triangles = model.TriangleCount();
    arrays->points = model.PointCount();
    arrays->keepAlive = std::move(keepAlive);
    return arrays;
}

}  // namespace

std::vector<std::uint8_t> ScaledColours(std::span<const std::uint8_t> colours) {
    std::vector<std::uint8_t> scaled(colours.begin(), colours.end());
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        // Bytes 3, 7, 11 and so on are alpha and stay as they are. Of the others, 100 becomes 72
        // and 255 becomes 184 (183.6 rounded).
        if (i % 4 != 3) {
            scaled[i] = std::uint8_t(std::lround(scaled[i] * kDiffuseShare));
        }
    }
    return scaled;
}

std::shared_ptr<const TModelArrays> MakeModelArrays(std::shared_ptr<const TModelView> model) {
    // The reference outlives the move below: moving the pointer hands on ownership but leaves the
    // view where it is.
    const TModelView& view = *model;
    return ArraysOf(view, std::move(model));
}

std::shared_ptr<const TModelArrays> MakeModelArrays(std::shared_ptr<const TModel> model) {
    // This view may die at the return, since its spans point into the TModel, which the result
    // keeps alive.
    const TModelView view = ViewOf(*model);
    return ArraysOf(view, std::move(model));
}

// Takes the first `share` of each cloud's points and leaves triangle meshes whole. The share must
// lie between 0 and 1, as a larger one would reach past the ends of the spans. The leading points
// resemble the whole cloud only if their order is already random.
std::shared_ptr<const TModelArrays> CloudPrefix(std::shared_ptr<const TModelArrays> arrays,
                                                double share) {
    auto prefix = std::make_shared<TModelArrays>();
    prefix->meshes = arrays->meshes;
    prefix->textures = arrays->textures;
    // The bounds stay those of the whole model, though fewer points are drawn.
    prefix->bounds = arrays->bounds;
    prefix->triangles = arrays->triangles;
    for (TModelMeshView& mesh : prefix->meshes) {
        if (!mesh.IsPoints()) {
            continue;
        }
        // Rounds down: a share of 0.25 of 1001 points gives 250, and of 3 points none. Every array
        // below is cut to this same count, so the entries of a point stay together.
        const std::size_t points = std::size_t(double(mesh.VertexCount()) * share);
        mesh.positions = mesh.positions.first(points * 3);
        mesh.normals = mesh.normals.empty() ? mesh.normals : mesh.normals.first(points * 3);
        mesh.colours = mesh.colours.empty() ? mesh.colours : mesh.colours.first(points * 4);
        mesh.attributes = mesh.attributes.empty()
                              ? mesh.attributes
                              : mesh.attributes.first(points * kPointAttributeBytes);
        prefix->points += points;
    }
    // Holds the full arrays, not just their keepAlive, because scaled colours may lie in their
    // scaledColours. It comes last since the move empties `arrays`.
    prefix->keepAlive = std::move(arrays);
    return prefix;
}

TModelBuffers::~TModelBuffers() {
    Free();
}

void TModelBuffers::Free() {
    // With no textures there is no GL call, so an object that never made one can be freed without
    // a context.
    if (!textures_.empty()) {
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
    }
    textures_.clear();
    // It may have pointed at another object's textures, which aren't deleted here.
    texturesUsed_ = &textures_;
    texturesWanted_ = 0;
    texturesMade_ = 0;
    arrays_.reset();
}

bool TModelBuffers::Upload(std::shared_ptr<const TModelArrays> arrays) {
    if (!BeginUpload(std::move(arrays))) {
        return false;
    }
    // UploadSlice also returns true when it gives up, so the end of this loop doesn't mean
    // success; the result comes from Uploaded().
    while (!UploadSlice()) {
    }
    return Uploaded();
}

// Makes no textures itself. With `texturesOf`, that object's textures are used and none are made
// here, so it has to outlive this one or the next Free.
bool TModelBuffers::BeginUpload(std::shared_ptr<const TModelArrays> arrays,
                                const TModelBuffers* texturesOf) {
    // Runs before the check, so a refused model still clears the one held before.
    Free();
    if (arrays == nullptr || (arrays->triangles == 0 && arrays->points == 0)) {
        return false;
    }
    arrays_ = std::move(arrays);
    if (texturesOf != nullptr) {
        texturesUsed_ = &texturesOf->textures_;
    } else {
        texturesWanted_ = arrays_->textures.size();
    }
    return true;
}

// True means there is nothing more to do, whether finished, failed or never begun. With three
// textures the calls return false, false, true; with none, the first returns true.
bool TModelBuffers::UploadSlice() {
    if (arrays_ == nullptr) {
        return true;
    }
    if (texturesMade_ < texturesWanted_) {
        // Clears errors left by earlier GL calls, so that the check below sees this texture's
        // alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        // Stored before the error check, so that Free deletes this name too if the upload failed.
        textures_.push_back(MakeTexture(arrays_->textures[texturesMade_++]));
        // Out of memory in the driver: draw nothing rather than part of it.
        if (glGetError() != GL_NO_ERROR) {
            Free();
            return true;
        }
    }
    return texturesMade_ == texturesWanted_;
}

// Returns 0 for a mesh to be drawn untextured. The index is checked against the textures actually
// in use, which may be another object's.
GLuint TModelBuffers::TextureOf(const TModelMeshView& mesh) const {
    const bool textured = mesh.texture >= 0 && std::size_t(mesh.texture) < texturesUsed_->size() &&
                          !mesh.texCoords.empty();
    return textured ? (*texturesUsed_)[std::size_t(mesh.texture)] : 0;
}

void TModelBuffers::Draw(const TModelDrawOptions& options, TPointSplat* splat) const {
    TModelDrawCursor cursor;
    // An empty `enough` makes DrawPart draw everything in this single call.
    DrawPart(options, cursor, {}, splat);
}

// Reads arrays_ without a check, so it may be called only while arrays are held.
bool TModelBuffers::HasUnlitPoints() const {
    return std::any_of(
        arrays_->meshes.begin(), arrays_->meshes.end(),
        [](const TModelMeshView& mesh) { return mesh.IsPoints() && mesh.normals.empty(); });
}

// Returns true once everything is drawn, or at once if nothing is uploaded. Otherwise the caller
// calls again with the same cursor and options: the cursor's pass and item count only have meaning
// for the same meshes and display mode.
bool TModelBuffers::DrawPart(const TModelDrawOptions& options, TModelDrawCursor& cursor,
                             const std::function<bool()>& enough, TPointSplat* splat) const {
    if (!Uploaded()) {
        return true;
    }
    // Each call sets up and restores its own state, so other drawing may come between two parts of
    // a frame.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT |
                 GL_POLYGON_BIT | GL_LINE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(UpAxisTurn(options.up).data());
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Normals are brought back to unit length after the matrix, so a scaled view doesn't change
    // the brightness.
    glEnable(GL_NORMALIZE);
    // Restores the array pointers too, so none into this model's memory stays behind after the
    // call.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    const bool starting = cursor.mesh == 0 && cursor.pass == 0 && cursor.triangle == 0;
    if (splat != nullptr && starting) {
        // The matrices now current, the up axis's turn among them, place every part's points.
        if (!HasUnlitPoints() || !splat->Begin(options.pointSize)) {
            splat = nullptr;
        }
    }
    // A later call doesn't begin again: Begun() tells it whether the first one did. Without
    // splatting, the points go through DrawPoints.
    const bool splatting = splat != nullptr && splat->Begun();
    // A frame in one piece draws each pass of a mesh in one call.
    const bool whole = !enough;
    // Pass 0 is the surface and pass 1 the edges: Shaded runs 0 alone, ShadedWithEdges 0 then 1,
    // Wireframe 1 alone.
    const int firstPass = options.display == TModelDisplay::Wireframe ? 1 : 0;
    const int lastPass = options.display == TModelDisplay::Shaded ? 0 : 1;
    bool stopped = false;
    while (cursor.mesh < arrays_->meshes.size() && !stopped) {
        const TModelMeshView& mesh = arrays_->meshes[cursor.mesh];
        // A cloud has its points alone, in every way of showing.
        const bool points = mesh.IsPoints();
        const std::size_t items = points ? mesh.VertexCount() : mesh.indices.size() / 3;
        const int meshLastPass = points ? 0 : lastPass;
        cursor.pass = points ? cursor.pass : std::max(cursor.pass, firstPass);
        // Steps to the next pass, or past the last one to the next mesh. With ShadedWithEdges and
        // 10 triangles, item 10 of pass 0 leads to pass 1, item 0, and item 10 of pass 1 to the
        // next mesh. A mesh with no items is passed over the same way, without a draw call.
        if (cursor.pass > meshLastPass || cursor.triangle >= items) {
            cursor = {cursor.mesh + (cursor.pass >= meshLastPass ? 1 : 0),
                      cursor.pass >= meshLastPass ? 0 : cursor.pass + 1, 0};
            continue;
        }
        const bool splatted = points && splatting && mesh.normals.empty();
        const std::size_t part = splatted ? kPartSplatPoints
                                 : points ? kPartPoints
                                          : kPartTriangles;
        const std::size_t count = whole ? items : std::min(part, items - cursor.triangle);
        if (splatted) {
            splat->Add(WithPointColours(mesh, options, cursor.mesh), cursor.triangle, count);
        } else if (points) {
            DrawPoints(WithPointColours(mesh, options, cursor.mesh), options.pointSize,
                       cursor.triangle, count);
        } else if (cursor.pass == 0) {
            DrawSurface(mesh, options, cursor.triangle, count);
        } else {
            DrawEdges(mesh, options.display == TModelDisplay::Wireframe, cursor.triangle, count);
        }
        cursor.triangle += count;
        // Asked only after a part is drawn, so every call gets further even if the time is already
        // up.
        stopped = !whole && enough();
    }
    // If the stop comes right after the last item, the cursor still names the last mesh; the next
    // call moves it on, draws nothing and returns true.
    const bool done = cursor.mesh >= arrays_->meshes.size();
    if (done && splatting) {
        splat->Finish();
    }
    glPopClientAttrib();
    glPopMatrix();
    glPopAttrib();
    return done;
}

// Arrays that a mesh lacks are switched off explicitly, since the mesh before may have left them
// on. Texture coordinates are left to the callers. The pointers are plain memory addresses, so no
// GL_ARRAY_BUFFER may be bound.
void TModelBuffers::BindArrays(const TModelMeshView& mesh, bool withColours) const {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
    if (!mesh.normals.empty()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (withColours && !mesh.colours.empty()) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, mesh.colours.data());
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

void TModelBuffers::DrawTriangles(const TModelMeshView& mesh, std::size_t first,
                                  std::size_t count) const {
    // `first` and `count` are in triangles: a start at triangle 100 reads from index 300.
    glDrawElements(GL_TRIANGLES, GLsizei(count * 3), GL_UNSIGNED_INT,
                   mesh.indices.data() + first * 3);
}

void TModelBuffers::DrawSurface(const TModelMeshView& mesh, const TModelDrawOptions& options,
                                std::size_t first, std::size_t count) const {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The mesh's own material; vertex colours, where it has them, give the diffuse colour.
    const std::array<float, 4> ambient = Scaled(mesh.colour, kAmbientShare);
    const std::array<float, 4> diffuse = Scaled(mesh.colour, kDiffuseShare);
    // OpenGL rejects exponents outside 0 to 128 and would keep the previous mesh's.
    const float shininess = std::clamp(mesh.shininess, 0.0f, 128.0f);
    // Off before the material is set: while it is on, the tracked diffuse follows the current
    // colour and ignores glMaterialfv.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, mesh.specular.data());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    const std::array<float, 4> black{0, 0, 0, 1};
    // Clears the emission that MarkBackFaces may have set for an earlier mesh.
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black.data());
    if (options.backColour) {
        MarkBackFaces(*options.backColour);
    }
    // Unlit (the light switched off), the colour shows as it is.
    glColor4fv(mesh.colour.data());
    if (!mesh.colours.empty()) {
        // Chosen before enabling, as enabling copies the current colour into whichever material is
        // tracked. With a back colour only the front is tracked, or vertex colours would replace
        // the black back diffuse.
        glColorMaterial(options.backColour ? GL_FRONT : GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    BindArrays(mesh, true);
    const GLuint texture = TextureOf(mesh);
    if (texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The texture multiplies the lit colour, so shading stays visible on it.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
    } else {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (texture != 0 && options.backColour) {
        // The texture would tint the back faces: they take a pass of their own without it.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        DrawTriangles(mesh, first, count);
        glCullFace(GL_FRONT);
        glDisable(GL_TEXTURE_2D);
    }
    DrawTriangles(mesh, first, count);
    glDisable(GL_COLOR_MATERIAL);
}

TModelMeshView TModelBuffers::WithPointColours(const TModelMeshView& mesh,
                                               const TModelDrawOptions& options,
                                               std::size_t index) {
    // Falls back to the mesh's own colours if the replacements are missing or too short: 1000
    // points need 4000 bytes. Longer lists pass, so colours made for a whole cloud also fit its
    // CloudPrefix.
    if (options.pointColours == nullptr || index >= options.pointColours->meshes.size() ||
        options.pointColours->meshes[index].size() < mesh.VertexCount() * 4) {
        return mesh;
    }
    TModelMeshView coloured = mesh;
    // Only a span is set, so the options' colours have to live until the draw is done.
    coloured.colours = options.pointColours->meshes[index];
    return coloured;
}

void TModelBuffers::DrawPoints(const TModelMeshView& mesh, float size, std::size_t first,
                               std::size_t count) const {
    // The alpha test's function belongs to GL_COLOR_BUFFER_BIT, and the point size and smoothing
    // to GL_POINT_BIT; both are changed below.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LIGHTING_BIT |
                 GL_COLOR_BUFFER_BIT);
    glPointSize(size);
    if (size >= kLeastRoundPointSize) {
        // Round without blending: the smooth point's coverage, cut at a half, keeps the depth
        // test and the order of drawing out of it.
        glEnable(GL_POINT_SMOOTH);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
    }
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (mesh.normals.empty()) {
        glDisable(GL_LIGHTING);
    } else {
        const std::array<float, 4> ambient = Scaled(mesh.colour, kAmbientShare);
        const std::array<float, 4> black{0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
        // Lit points get ambient and diffuse light but no highlight.
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black.data());
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    // Used by points without colours of their own: shown as it is when unlit, taken as the diffuse
    // material when lit.
    glColor4fv(mesh.colour.data());
    BindArrays(mesh, true);
    glDrawArrays(GL_POINTS, GLint(first), GLsizei(count));
    glPopAttrib();
}

// Edges over the surface are dark on a light mesh and light on a dark one; alone, they take the
// mesh's colours, unlit.
void TModelBuffers::DrawEdges(const TModelMeshView& mesh, bool alone, std::size_t first,
                              std::size_t count) const {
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
        // A brightness weighted by how strongly the eye takes each channel. The default 0.8 grey
        // gives 0.8, so dark edges; pure blue gives only 0.11, so light ones.
        const float light = 0.3f * mesh.colour[0] + 0.59f * mesh.colour[1] + 0.11f * mesh.colour[2];
        const float grey = light > 0.35f ? 0.1f : 0.75f;
        glColor4f(grey, grey, grey, 1.0f);
    }
    // Over the surface the vertex colours stay off, or they would override the grey chosen above.
    BindArrays(mesh, alone);
    DrawTriangles(mesh, first, count);
    glPopAttrib();
}
