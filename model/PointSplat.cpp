// Works out on the processor which pixels each point covers, keeps for each pixel the smallest key
// of depth and colour, and puts the result into the frame with one textured draw. Begin reads the
// OpenGL state, any number of Add calls follow, and Finish ends the picture. Add splits a large
// range between two threads, each with a layer of its own, in runs that are placed, sorted by tile
// and plotted. Finish merges the layers over the pixels touched. The smallest key comes out the
// same in any order, so neither sorting nor splitting changes the picture.
#define GL_GLEXT_PROTOTYPES 1
#include "model/PointSplat.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/PointCloud.h"
#include "model/ScreenShader.h"
#include "scene/ScreenQuad.h"

namespace {

// Greater than the key of any point, whose depth part is at most 0xffffff, so std::min lets the
// first point on a pixel replace it.
constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
constexpr double kMostDepth = 16777215.0;  // a 24-bit depth buffer's
// Fewer points than this go on one thread.
constexpr std::size_t kLeastPointsForTwoThreads = 65536;
// Points placed, sorted by tile and plotted at a time, a thread's: some 4 MB of scratch.
constexpr std::size_t kRunPoints = std::size_t(1) << 17;
// Tiles of 64 by 64 pixels: 32 KB of keys.
constexpr int kTileShift = 6;

// The picture's colour and depth as they were drawn: no point where the depth is the farthest.
constexpr const char* kFragmentShader = R"(#version 120
uniform sampler2D colours;
uniform sampler2D depths;

void main() {
    vec2 at = gl_TexCoord[0].xy;
    float depth = texture2D(depths, at).r;
    if (depth >= 1.0) {
        discard;
    }
    gl_FragColor = texture2D(colours, at);
    gl_FragDepth = depth;
}
)";

// Column-major a * b.
std::array<float, 16> Times(const std::array<double, 16>& a, const std::array<double, 16>& b) {
    std::array<float, 16> product{};
    for (std::size_t column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < 4; ++row) {
            double sum = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            // Summed in double and rounded to float once, so that errors of the two matrices do
            // not build up.
            product[column * 4 + row] = float(sum);
        }
    }
    return product;
}

// A depth in the view volume (0 to 1) as a 24-bit depth buffer holds it, rounded: never
// negative, so half up is the nearest.
std::uint64_t DepthBits(double depth) {
    // 0.5 becomes 8388608 (0x800000) and 1.0 becomes 16777215, the largest value 24 bits hold.
    return std::uint64_t(depth * kMostDepth + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

// Packs red, green, blue and alpha as bytes in memory order, the layout Upload passes as GL_RGBA
// with GL_UNSIGNED_BYTE. A component of 0.5 gives 127.5, rounded to 128; values outside 0 to 1 are
// clamped first.
std::uint32_t PackedColour(const std::array<float, 4>& colour) {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t c = 0; c < 4; ++c) {
        bytes[c] = std::uint8_t(std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f));
    }
    std::uint32_t packed = 0;
    std::memcpy(&packed, bytes.data(), 4);
    return packed;
}

}  // namespace

TPointSplat::~TPointSplat() {
    Free();
}

void TPointSplat::Free() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
    for (GLuint* texture : {&colourTexture_, &depthTexture_}) {
        if (*texture != 0) {
            glDeleteTextures(1, texture);
        }
        *texture = 0;
    }
    program_ = 0;
    // No viewport that Begin accepts has a width of 0, so the next Upload makes the textures
    // again.
    textureWidth_ = 0;
    textureHeight_ = 0;
}

// Takes a snapshot of the state the points depend on. Changes to matrices, clip planes or depth
// range after this call do not affect points added later.
bool TPointSplat::Begin(float pointSize) {
    // Cleared first, so that after a failed Begin both Add and Finish return without doing
    // anything.
    begun_ = false;
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    // Prepare comes last, as it needs a viewport with pixels in it. Once the shader has failed,
    // failed_ keeps later pictures from trying it again.
    if (failed_ || viewport_[2] <= 0 || viewport_[3] <= 0 || !Prepare()) {
        return false;
    }
    std::array<double, 16> modelview{};
    std::array<double, 16> projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    // Projection times modelview takes a point to clip coordinates in one step, done once here
    // instead of for each point.
    clip_ = Times(projection, modelview);
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Multiplying by the identity only turns the modelview matrix into floats.
    eye_ = Times(identity, modelview);
    planes_.clear();
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) {
        if (glIsEnabled(plane) == GL_TRUE) {
            std::array<double, 4> equation{};
            // OpenGL returns the equation in eye coordinates, which is why Kept takes points
            // through eye_ and not clip_.
            glGetClipPlane(plane, equation.data());
            planes_.push_back(
                {float(equation[0]), float(equation[1]), float(equation[2]), float(equation[3])});
        }
    }
    std::array<GLdouble, 2> range{};
    glGetDoublev(GL_DEPTH_RANGE, range.data());
    nearDepth_ = range[0];
    farDepth_ = range[1];
    size_ = pointSize;
    begun_ = true;
    return true;
}

bool TPointSplat::Prepare() {
    // The program is made for the first picture and kept for the following ones.
    if (program_ == 0) {
        program_ = MakeFragmentProgram(kFragmentShader);
        if (program_ == 0) {
            failed_ = true;
            return false;
        }
    }
    const std::size_t pixels = std::size_t(viewport_[2]) * std::size_t(viewport_[3]);
    for (TLayer& layer : layers_) {
        if (layer.keys.size() != pixels) {
            layer.keys.assign(pixels, kEmpty);
            layer.touched = {};
        }
        Clear(layer);
    }
    return true;
}

void TPointSplat::Clear(TLayer& layer) const {
    const TPixelRange& range = layer.touched;
    // Only the rectangle the last picture touched is reset, which costs far less than the whole
    // view when the points cover little of it. An untouched layer has top -1 below bottom 0, so
    // the loop does not run.
    for (int y = range.bottom; y <= range.top; ++y) {
        std::uint64_t* row = &layer.keys[std::size_t(y) * std::size_t(viewport_[2])];
        std::fill(row + range.left, row + range.right + 1, kEmpty);
    }
    layer.touched = {};
}

// Results gather in the layers, so several meshes or ranges can be added to one picture. A count
// reaching past the last vertex is cut there.
void TPointSplat::Add(const TModelMeshView& mesh, std::size_t first, std::size_t count) {
    if (!begun_) {
        return;
    }
    const std::size_t last = std::min(first + count, mesh.VertexCount());
    // The threads need no lock: AddRange changes nothing but the layer it is given, and each half
    // has its own. Of points 0 to 100000, the first 50000 go to layer 0 and the others to layer 1.
    const std::size_t middle = first + (last - first) / 2;
    PointCloudDetail::OnTwoThreads(last - first >= kLeastPointsForTwoThreads,
                                   [&](std::size_t part, std::size_t parts) {
                                       if (parts == 1) {
                                           AddRange(mesh, first, last, layers_[0]);
                                       } else if (part == 0) {
                                           AddRange(mesh, first, middle, layers_[0]);
                                       } else {
                                           AddRange(mesh, middle, last, layers_[1]);
                                       }
                                   });
}

bool TPointSplat::Kept(const float* p) const {
    for (const std::array<float, 4>& plane : planes_) {
        const std::array<float, 16>& m = eye_;
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        // A point exactly on the plane gives 0 and is kept. With plane (0, 0, -1, -5), eye z -6
        // gives 1 and stays, while z -4 gives -1 and goes.
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] * w < 0) {
            return false;
        }
    }
    return true;
}

void TPointSplat::AddRange(const TModelMeshView& mesh, std::size_t first, std::size_t last,
                           TLayer& layer) const {
    // Each step reads what the one before left in the layer, so their order is fixed. 300000
    // points make three runs: two of 131072 and one of 37856. The scratch vectors are reused from
    // run to run.
    for (std::size_t run = first; run < last; run += kRunPoints) {
        Place(mesh, run, std::min(last, run + kRunPoints), layer);
        SortByTile(layer);
        Plot(layer);
    }
}

// Fills layer.placed with the points of the run that survive clipping, so it may end up shorter
// than the run, or empty.
void TPointSplat::Place(const TModelMeshView& mesh, std::size_t first, std::size_t last,
                        TLayer& layer) const {
    const std::array<float, 16>& m = clip_;
    // The mesh's colours are used only when they hold four entries for every point up to the end
    // of the run; otherwise all points of the run take the single colour.
    const bool coloured = mesh.colours.size() >= last * 4;
    const std::uint32_t uniform = PackedColour(mesh.colour);
    const double halfWidth = viewport_[2] * 0.5;
    const double halfHeight = viewport_[3] * 0.5;
    const double depthScale = (farDepth_ - nearDepth_) * 0.5;
    layer.placed.clear();
    for (std::size_t i = first; i < last; ++i) {
        const float* p = &mesh.positions[i * 3];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        // Outside the view volume (or not a number): clipped, as OpenGL clips a point.
        if (!(std::abs(x) <= w && std::abs(y) <= w && std::abs(z) <= w) ||
            (!planes_.empty() && !Kept(p))) {
            continue;
        }
        const double inverse = 1.0 / double(w);
        // Maps z / w from -1 to 1 onto the depth range: with the range 0 to 1, z / w of 0 gives
        // 0.5.
        const double depth = nearDepth_ + (double(z) * inverse + 1.0) * depthScale;
        std::uint32_t colour = uniform;
        if (coloured) {
            std::memcpy(&colour, &mesh.colours[i * 4], 4);
        }
        // Coordinates count from the viewport's lower left corner, not the window's: at a width of
        // 800, x / w of 0.5 gives 1.5 * 400 = 600. Depth sits above colour in the key, so the
        // smaller key is the nearer point, and at equal depth the smaller colour value decides.
        layer.placed.push_back({float((double(x) * inverse + 1.0) * halfWidth),
                                float((double(y) * inverse + 1.0) * halfHeight),
                                DepthBits(depth) << 32 | colour});
    }
}

// A counting sort: count the points of each tile, turn the counts into starting places, then copy
// each point to its place.
void TPointSplat::SortByTile(TLayer& layer) const {
    // One tile more than the shift gives, because a point on the far edge has x equal to the
    // width: at 128 pixels, x = 128 falls in tile 2, the third.
    const int tilesAcross = (viewport_[2] >> kTileShift) + 1;
    const int tilesUp = (viewport_[3] >> kTileShift) + 1;
    const auto tileOf = [tilesAcross](const TPlaced& point) {
        return std::size_t(int(point.y) >> kTileShift) * std::size_t(tilesAcross) +
               std::size_t(int(point.x) >> kTileShift);
    };
    layer.tileStarts.assign(std::size_t(tilesAcross * tilesUp) + 1, 0);
    for (const TPlaced& point : layer.placed) {
        // Counted one place up, so that the running sum below leaves each tile's start in its own
        // entry. Counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
        ++layer.tileStarts[tileOf(point) + 1];
    }
    for (std::size_t tile = 1; tile < layer.tileStarts.size(); ++tile) {
        layer.tileStarts[tile] += layer.tileStarts[tile - 1];
    }
    layer.byTile.resize(layer.placed.size());
    for (const TPlaced& point : layer.placed) {
        // Advancing the start finds room for the tile's next point. Afterwards the entries no
        // longer hold starts, so they are counted afresh for each run.
        layer.byTile[layer.tileStarts[tileOf(point)]++] = point;
    }
}

// Writes the sorted points into the layer's keys and widens its touched rectangle, on which Merge
// and Clear both rely.
void TPointSplat::Plot(TLayer& layer) const {
    // Every point of the run may have been clipped, and the bounds below start from the first one.
    if (layer.byTile.empty()) {
        return;
    }
    float left = layer.byTile[0].x;
    float right = left;
    float bottom = layer.byTile[0].y;
    float top = bottom;
    std::uint64_t* keys = layer.keys.data();
    const int width = viewport_[2];
    const int height = viewport_[3];
    // Below 1.5 a point covers just the pixel it lies in, which needs no loops. From there up to
    // kLeastRoundPointSize it is a square of 2 or 3 pixels.
    const bool single = size_ < 1.5f;
    const bool round = size_ >= kLeastRoundPointSize;
    for (const TPlaced& point : layer.byTile) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        bottom = std::min(bottom, point.y);
        top = std::max(top, point.y);
        if (single) {
            // Inside the view volume: x and y are within the viewport, its far edges included.
            const int px = int(point.x);
            const int py = int(point.y);
            // A point exactly on the right or top edge has no pixel there and is dropped.
            if (px < width && py < height) {
                std::uint64_t& held = keys[std::size_t(py) * std::size_t(width) + std::size_t(px)];
                held = std::min(held, point.key);
            }
        } else if (round) {
            PlotRound(keys, point);
        } else {
            PlotSquare(keys, point);
        }
    }
    // The pixels any point may have reached.
    const float reach = size_ * 0.5f + 1.0f;
    // May be larger than what was plotted but must not be smaller: a pixel left out would be
    // missing from the merged picture and keep its key into the next one. The extra pixel of reach
    // covers the rounding in PlotSquare.
    const TPixelRange run{std::max(0, int(left - reach)), std::max(0, int(bottom - reach)),
                          std::min(width - 1, int(right + reach)),
                          std::min(height - 1, int(top + reach))};
    TPixelRange& touched = layer.touched;
    // A rectangle whose right is less than its left is empty, so the first run replaces it; later
    // runs widen it.
    touched =
        touched.right < touched.left
            ? run
            : TPixelRange{std::min(touched.left, run.left), std::min(touched.bottom, run.bottom),
                          std::max(touched.right, run.right), std::max(touched.top, run.top)};
}

void TPointSplat::PlotRound(std::uint64_t* keys, const TPlaced& point) const {
    // The pixels whose centres lie in the disc: a smooth point's coverage cut at a half.
    const float radius = size_ * 0.5f;
    // The disc's bounding box, cut to the viewport so that no index leaves the keys.
    const int bottom = std::max(0, int(std::floor(point.y - radius)));
    const int top = std::min(viewport_[3] - 1, int(std::floor(point.y + radius)));
    const int left = std::max(0, int(std::floor(point.x - radius)));
    const int right = std::min(viewport_[2] - 1, int(std::floor(point.x + radius)));
    for (int py = bottom; py <= top; ++py) {
        const float dy = float(py) + 0.5f - point.y;
        std::uint64_t* row = keys + std::size_t(py) * std::size_t(viewport_[2]);
        for (int px = left; px <= right; ++px) {
            const float dx = float(px) + 0.5f - point.x;
            // Size 3 at (10.5, 10.5) has a squared radius of 2.25. Pixel (9, 9) is at 1 + 1 = 2
            // and is covered, pixel (12, 10) at 4 is not. A centre exactly on the rim is left out.
            if (dx * dx + dy * dy < radius * radius) {
                row[px] = std::min(row[px], point.key);
            }
        }
    }
}

void TPointSplat::PlotSquare(std::uint64_t* keys, const TPlaced& point) const {
    // A square of the size in whole pixels, placed as OpenGL places an odd or an even one.
    const int side = int(std::lround(size_));
    // Side 3 at x = 10.7 covers pixels 9 to 11, around the pixel the point is in. Side 2 is placed
    // about the nearest pixel edge: 10.7 + 0.5 gives 11, so it covers 10 and 11, while x = 10.2
    // covers 9 and 10.
    const int first = side % 2 == 1 ? -(side - 1) / 2 : -side / 2;
    const float shift = side % 2 == 1 ? 0.0f : 0.5f;
    const int x0 = int(std::floor(point.x + shift)) + first;
    const int y0 = int(std::floor(point.y + shift)) + first;
    const int left = std::max(0, x0);
    const int right = std::min(viewport_[2] - 1, x0 + side - 1);
    const int top = std::min(viewport_[3] - 1, y0 + side - 1);
    for (int py = std::max(0, y0); py <= top; ++py) {
        std::uint64_t* row = keys + std::size_t(py) * std::size_t(viewport_[2]);
        for (int px = left; px <= right; ++px) {
            row[px] = std::min(row[px], point.key);
        }
    }
}

// Joins the two layers into colours_ and depths_, which hold just the returned rectangle, row
// after row without gaps. The layers themselves stay as they are.
TPointSplat::TPixelRange TPointSplat::Merge() {
    TPixelRange range = layers_[0].touched;
    const TPixelRange& other = layers_[1].touched;
    if (range.right < range.left) {
        range = other;
    } else if (other.right >= other.left) {
        range = {std::min(range.left, other.left), std::min(range.bottom, other.bottom),
                 std::max(range.right, other.right), std::max(range.top, other.top)};
    }
    // Neither layer was touched; the empty range tells Finish that there is nothing to draw.
    if (range.right < range.left) {
        return range;
    }
    const int width = range.right - range.left + 1;
    const int height = range.top - range.bottom + 1;
    colours_.resize(std::size_t(width) * std::size_t(height));
    depths_.resize(colours_.size());
    PointCloudDetail::OnTwoThreads(
        colours_.size() >= kLeastPointsForTwoThreads, [&](std::size_t part, std::size_t parts) {
            // With two threads one takes the even rows and the other the odd ones, so they never
            // write to the same element.
            for (int row = int(part); row < height; row += int(parts)) {
                const std::size_t from =
                    std::size_t(range.bottom + row) * std::size_t(viewport_[2]) +
                    std::size_t(range.left);
                const std::size_t to = std::size_t(row) * std::size_t(width);
                for (int column = 0; column < width; ++column) {
                    const std::uint64_t key = std::min(layers_[0].keys[from + std::size_t(column)],
                                                       layers_[1].keys[from + std::size_t(column)]);
                    // Repeating the top byte at the bottom stretches the depth evenly over 32
                    // bits: 0x800000 becomes 0x80000080 and 0xffffff becomes all ones. An empty
                    // pixel gets all ones too, which the shader discards.
                    const auto depth = std::uint32_t(key >> 32);
                    colours_[to + std::size_t(column)] = std::uint32_t(key);
                    // 24 bits to 32, as OpenGL reads unsigned integers as depth.
                    depths_[to + std::size_t(column)] =
                        key == kEmpty ? ~std::uint32_t(0) : depth << 8 | depth >> 16;
                }
            }
        });
    return range;
}

void TPointSplat::Finish() {
    if (!begun_) {
        return;
    }
    // A second Finish without a new Begin then does nothing.
    begun_ = false;
    const TPixelRange range = Merge();
    if (range.right < range.left) {
        return;
    }
    // Saved before Upload, which already changes texture bindings, so that the caller's state
    // comes back whole.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_TRANSFORM_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    Upload(range);
    DrawRange(range);
    glPopAttrib();
}

void TPointSplat::Upload(const TPixelRange& range) {
    // The textures have the size of the viewport, so any touched rectangle fits and they are made
    // again only when that size changes.
    if (textureWidth_ != viewport_[2] || textureHeight_ != viewport_[3]) {
        for (GLuint* texture : {&colourTexture_, &depthTexture_}) {
            if (*texture != 0) {
                glDeleteTextures(1, texture);
            }
        }
        colourTexture_ =
            MakeScreenTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, viewport_[2], viewport_[3]);
        depthTexture_ = MakeScreenTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                                          viewport_[2], viewport_[3]);
        textureWidth_ = viewport_[2];
        textureHeight_ = viewport_[3];
    }
    const int width = range.right - range.left + 1;
    const int height = range.top - range.bottom + 1;
    // Pixel store settings are client state, which glPushAttrib does not save.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    // The rectangle goes to the texture's corner at (0, 0) wherever it lies in the view, so
    // DrawRange reads from there.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    colours_.data());
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                    depths_.data());
    glPopClientAttrib();
}

void TPointSplat::DrawRange(const TPixelRange& range) const {
    // Place has already applied the user clip planes to the points; they must not cut the picture
    // as well.
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) {
        glDisable(plane);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    // Testing and writing depth hides points behind what the frame holds and lets later drawing be
    // hidden by them. The depth function stays the caller's.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    glUniform1i(glGetUniformLocation(program_, "colours"), 0);
    glUniform1i(glGetUniformLocation(program_, "depths"), 1);
    // Turns a pixel edge into -1 to 1: at a size of 800, edge 200 gives -0.5 and edge 600 gives
    // 0.5. OpenGL's viewport then adds the corner that Place left out.
    const auto ndc = [](int pixel, int size) { return 2.0f * float(pixel) / float(size) - 1.0f; };
    // Right and top are inclusive, hence the + 1. Columns 200 to 599 of 800 use 400 / 800 = 0.5 of
    // the texture's width, so one texel falls on one pixel.
    DrawScreenPart({ndc(range.left, viewport_[2]), ndc(range.bottom, viewport_[3]),
                    ndc(range.right + 1, viewport_[2]), ndc(range.top + 1, viewport_[3]),
                    float(range.right - range.left + 1) / float(textureWidth_),
                    float(range.top - range.bottom + 1) / float(textureHeight_)});
    // The attribute stack does not hold the program in use, so glPopAttrib would leave this one
    // active.
    glUseProgram(0);
}
