#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A model as the views draw it: triangle meshes with their own material, optionally colours per
// vertex and a texture, or clouds of points (a mesh without indices, never textured). Plain data,
// no OpenGL: the importing process fills it and hands it over as bytes.

// A file without a material of its own gets a soft highlight.
inline constexpr std::array<float, 4> kNeutralSpecular{0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr float kNeutralShininess = 24.0f;

// An axis with its direction: 1 = +X, 2 = +Y, 3 = +Z, the negative for the opposite way; 0 = none
// stated.
using TUpAxis = std::int32_t;

struct TModelTexture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;  // bottom row first, as OpenGL reads it
};

// What a cloud's points carry besides colours: bits of TModelMesh::pointKinds.
enum TPointKinds : std::uint8_t {
    kPointIntensity = 1,      // byte 0 of each point's attributes: intensity on 0-255
    kPointClasses = 2,        // byte 1: the LAS classification
    kColoursOfIntensity = 4,  // the colours are the intensity as grey, not the file's own
};
inline constexpr std::size_t kPointAttributeBytes = 4;

struct TModelMesh {
    std::vector<float> positions;                         // x, y, z per vertex
    std::vector<float> normals;                           // one per vertex, or empty
    std::vector<float> texCoords;                         // u, v per vertex, or empty
    std::vector<std::uint8_t> colours;                    // r, g, b, a per vertex, or empty
    std::vector<std::uint32_t> indices;                   // three per triangle; none: points
    std::array<float, 4> colour{0.8f, 0.8f, 0.8f, 1.0f};  // diffuse
    std::array<float, 4> specular = kNeutralSpecular;
    float shininess = kNeutralShininess;  // OpenGL's exponent, 0 to 128
    std::int32_t texture = -1;            // into TModel::textures
    // Of a cloud: kPointAttributeBytes per point where pointKinds names intensity or classes.
    std::vector<std::uint8_t> attributes;
    std::uint8_t pointKinds = 0;
    // The distinct places of the triangles' corners where the reader counted them as it joined
    // them; 0 where nobody did. Whatever drops triangles sets it back to 0.
    std::uint32_t places = 0;

    std::size_t VertexCount() const { return positions.size() / 3; }
    bool IsPoints() const { return indices.empty(); }
};

struct TModelBounds {
    std::array<double, 3> min{};
    std::array<double, 3> max{};
    bool empty = true;

    std::array<double, 3> Centre() const;
    double Radius() const;  // of the sphere around the box
};

struct TModel {
    std::vector<TModelMesh> meshes;
    std::vector<TModelTexture> textures;
    // What reading left out, for the import's warnings; not part of the answer.
    std::size_t droppedTriangles = 0;
    bool endsEarly = false;
    // The bounding box in the file's own units, before any fitting.
    TModelBounds sourceBounds;
    // The axis the file says is up, 0 where it says none.
    TUpAxis fileUp = 0;
    // The box of the positions as they are now, where the import knows it without a pass over
    // them; the answer carries it so that the window makes no such pass either.
    std::optional<TModelBounds> positionBounds;
    // The points of its clouds are in their seeded random order (ShuffleCloudPoints) already.
    bool pointsShuffled = false;

    std::size_t TriangleCount() const;
    // The vertices of the meshes without indices: each is a point drawn as one.
    std::size_t PointCount() const;
    TModelBounds Bounds() const;
};

// A model's arrays seen in place: in a TModel, or in the importer's answer read without a copy.
// `keepAlive` holds what the spans point into, where the view owns it.
struct TModelMeshView {
    std::span<const float> positions;
    std::span<const float> normals;
    std::span<const float> texCoords;
    std::span<const std::uint8_t> colours;
    std::span<const std::uint32_t> indices;
    std::array<float, 4> colour{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> specular = kNeutralSpecular;
    float shininess = kNeutralShininess;
    std::int32_t texture = -1;
    std::span<const std::uint8_t> attributes;
    std::uint8_t pointKinds = 0;
    std::uint32_t places = 0;  // as in TModelMesh

    std::size_t VertexCount() const { return positions.size() / 3; }
    bool IsPoints() const { return indices.empty(); }
};

struct TModelTextureView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

struct TModelView {
    std::vector<TModelMeshView> meshes;
    std::vector<TModelTextureView> textures;
    TModelBounds sourceBounds;
    TUpAxis fileUp = 0;
    std::shared_ptr<const void> keepAlive;
    // Bounds() known before: from the importer's answer, or worked out off the thread that draws.
    std::optional<TModelBounds> knownBounds;
    // PlaceCount() worked out before, for the same reason.
    std::optional<std::size_t> knownPlaces;

    std::size_t TriangleCount() const;
    std::size_t PointCount() const;
    TModelBounds Bounds() const;
    // The places the triangles' corners are at, each mesh's counted once however many vertices
    // (split for their normals or texture coordinates) lie there: the vertices a file gives.
    std::size_t PlaceCount() const;
};

// True when the box's centre lies more than a hundred times its size from the origin (survey data
// in UTM, say): in floats about the origin such a model would lose its detail and shake as the
// camera moves, so its import takes its coordinates relative to that centre.
bool FarFromOrigin(const TModelBounds& bounds);
// Moves the model by -`centre`, worked out in double precision.
void SubtractCentre(TModel& model, const std::array<double, 3>& centre);

// Beyond this a coordinate places nothing: damage, or a writer's stand-in for "none".
inline constexpr float kMaxModelCoordinate = 1e30f;
// False for NaN, infinities and coordinates beyond kMaxModelCoordinate.
bool UsableCoordinate(float value);
// Drops the triangles with a corner no coordinate can place; returns how many. The vertices stay,
// unused. Runs before normals are made: one such corner would spoil its neighbours' normals.
std::size_t DropUnplaceableTriangles(TModelMesh& mesh);
// A corner farther than this many times the size of the box around nearly all corners from that
// box is damage (a flipped byte), not shape: it would shrink the fitted model to nothing and
// spoil the clip planes.
inline constexpr double kFarCornerFactor = 1000.0;
// Drops the triangles with such a corner; returns how many. "Nearly all": without the thousandth
// of the corners that lie lowest, and the thousandth that lie highest, on each axis (at least one
// each). The vertices stay, unused.
// `all` is the box around every used corner: within it, nothing is far, and nothing is looked at.
std::size_t DropFarTriangles(TModel& model, const TModelBounds& all);
// True when some triangle has an area: a model of points, lines or slivers shows nothing.
bool HasArea(const TModelView& model);

// The model's arrays; the model must outlive the view.
TModelView ViewOf(const TModel& model);

// The wire cube's edge: a model scaled to fit shows inside it.
inline constexpr double kModelFitEdge = 20.0;

// Moves the model so its bounding box is centred on the origin and scales it uniformly so that the
// box's longest side is `edge` long. A model without extent is only moved.
void FitModel(TModel& model, double edge = kModelFitEdge);
// The same with the model's bounding box already known.
void FitModel(TModel& model, const TModelBounds& bounds, double edge = kModelFitEdge);

// The model as one block of bytes and back. Reading checks every count against what is left, so
// bytes from a broken importer give an error, never a wild allocation.
using TModelWriteFunction = std::function<bool(const void* data, std::size_t size)>;
bool SerializeModel(const TModel& model, const TModelWriteFunction& write);
std::vector<std::uint8_t> SerializeModel(const TModel& model);
std::optional<TModel> DeserializeModel(std::span<const std::uint8_t> bytes, std::string& error);
// The same checks, without copying the arrays: the view points into `bytes`, which must start at
// a multiple of four (as a mapping of the answer does) and outlive it.
std::optional<TModelView> ReadModelInPlace(std::span<const std::uint8_t> bytes, std::string& error);

// How the views show the model: its surface lit, the surface with its triangles' edges over it,
// or the edges alone.
enum class TModelDisplay { Shaded, ShadedWithEdges, Wireframe };

struct TPointColours;

struct TModelDrawOptions {
    TModelDisplay display = TModelDisplay::Shaded;
    // The model's axis that shows up in the views (the model is turned about the origin).
    TUpAxis up = 2;
    // A cloud's points, in pixels.
    float pointSize = 2.0f;
    // Colours in place of the clouds' own (model/PointColours.h), or null.
    std::shared_ptr<const TPointColours> pointColours;
    // While the model is cut open: its back faces in this colour, unlit and untextured, whatever
    // its own colours, so that the cut reads.
    std::optional<std::array<float, 4>> backColour;
};

// The turn that brings the axis `up` to +Y, as a column-major 4x4 matrix: a turn by right angles
// about the origin. 0 (none stated) is +Y.
std::array<double, 16> UpAxisTurn(TUpAxis up);
// The box around the turned box.
TModelBounds TurnedBounds(const TModelBounds& bounds, TUpAxis up);
