#define GL_GLEXT_PROTOTYPES 1
#include "model/PointSplat.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/PointCloud.h"

namespace {

constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
constexpr double kMostDepth = 16777215.0;  // a 24-bit depth buffer's
// Fewer points than this go on one thread.
constexpr std::size_t kLeastPointsForTwoThreads = 65536;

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

GLuint MakeProgram() {
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    if (shader == 0) {
        return 0;
    }
    glShaderSource(shader, 1, &kFragmentShader, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint MakeTexture(GLenum internalFormat, GLenum format, GLenum type, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format == GL_DEPTH_COMPONENT) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
    return texture;
}

// Column-major a * b.
std::array<float, 16> Times(const std::array<double, 16>& a, const std::array<double, 16>& b) {
    std::array<float, 16> product{};
    for (std::size_t column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < 4; ++row) {
            double sum = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            product[column * 4 + row] = float(sum);
        }
    }
    return product;
}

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
    textureWidth_ = 0;
    textureHeight_ = 0;
}

bool TPointSplat::Begin(float pointSize) {
    begun_ = false;
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    if (failed_ || viewport_[2] <= 0 || viewport_[3] <= 0 || !Prepare()) {
        return false;
    }
    std::array<double, 16> modelview{};
    std::array<double, 16> projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    clip_ = Times(projection, modelview);
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    eye_ = Times(identity, modelview);
    planes_.clear();
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) {
        if (glIsEnabled(plane) == GL_TRUE) {
            std::array<double, 4> equation{};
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
    if (program_ == 0) {
        program_ = MakeProgram();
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
    for (int y = range.bottom; y <= range.top; ++y) {
        std::uint64_t* row = &layer.keys[std::size_t(y) * std::size_t(viewport_[2])];
        std::fill(row + range.left, row + range.right + 1, kEmpty);
    }
    layer.touched = {};
}

void TPointSplat::Add(const TModelMeshView& mesh, std::size_t first, std::size_t count) {
    if (!begun_) {
        return;
    }
    const std::size_t last = std::min(first + count, mesh.VertexCount());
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
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] * w < 0) {
            return false;
        }
    }
    return true;
}

void TPointSplat::AddRange(const TModelMeshView& mesh, std::size_t first, std::size_t last,
                           TLayer& layer) const {
    const std::array<float, 16>& m = clip_;
    const bool coloured = mesh.colours.size() >= last * 4;
    const std::uint32_t uniform = PackedColour(mesh.colour);
    const double halfWidth = viewport_[2] * 0.5;
    const double halfHeight = viewport_[3] * 0.5;
    const double depthScale = (farDepth_ - nearDepth_) * 0.5;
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
        const double depth = nearDepth_ + (double(z) * inverse + 1.0) * depthScale;
        std::uint32_t colour = uniform;
        if (coloured) {
            std::memcpy(&colour, &mesh.colours[i * 4], 4);
        }
        const auto key = std::uint64_t(depth * kMostDepth + 0.5) << 32 | colour;
        Plot(layer, float((double(x) * inverse + 1.0) * halfWidth),
             float((double(y) * inverse + 1.0) * halfHeight), key);
    }
}

void TPointSplat::Plot(TLayer& layer, float x, float y, std::uint64_t key) const {
    const int width = viewport_[2];
    const int height = viewport_[3];
    const auto put = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= width || py >= height) {
            return;
        }
        std::uint64_t& held = layer.keys[std::size_t(py) * std::size_t(width) + std::size_t(px)];
        held = std::min(held, key);
        TPixelRange& touched = layer.touched;
        if (touched.right < touched.left) {
            touched = {px, py, px, py};
            return;
        }
        touched.left = std::min(touched.left, px);
        touched.right = std::max(touched.right, px);
        touched.bottom = std::min(touched.bottom, py);
        touched.top = std::max(touched.top, py);
    };
    if (size_ < 1.5f) {
        put(int(std::floor(x)), int(std::floor(y)));
        return;
    }
    if (size_ >= kLeastRoundPointSize) {
        // The pixels whose centres lie in the disc: a smooth point's coverage cut at a half.
        const float radius = size_ * 0.5f;
        for (int py = int(std::floor(y - radius)); py <= int(std::floor(y + radius)); ++py) {
            for (int px = int(std::floor(x - radius)); px <= int(std::floor(x + radius)); ++px) {
                const float dx = float(px) + 0.5f - x;
                const float dy = float(py) + 0.5f - y;
                if (dx * dx + dy * dy < radius * radius) {
                    put(px, py);
                }
            }
        }
        return;
    }
    // A square of the size in whole pixels, placed as OpenGL places an odd or an even one.
    const int side = int(size_ + 0.5f);
    const int left =
        side % 2 == 1 ? int(std::floor(x)) - (side - 1) / 2 : int(std::floor(x + 0.5f)) - side / 2;
    const int bottom =
        side % 2 == 1 ? int(std::floor(y)) - (side - 1) / 2 : int(std::floor(y + 0.5f)) - side / 2;
    for (int py = bottom; py < bottom + side; ++py) {
        for (int px = left; px < left + side; ++px) {
            put(px, py);
        }
    }
}

TPointSplat::TPixelRange TPointSplat::Merge() {
    TPixelRange range = layers_[0].touched;
    const TPixelRange& other = layers_[1].touched;
    if (range.right < range.left) {
        range = other;
    } else if (other.right >= other.left) {
        range = {std::min(range.left, other.left), std::min(range.bottom, other.bottom),
                 std::max(range.right, other.right), std::max(range.top, other.top)};
    }
    if (range.right < range.left) {
        return range;
    }
    const int width = range.right - range.left + 1;
    const int height = range.top - range.bottom + 1;
    colours_.resize(std::size_t(width) * std::size_t(height));
    depths_.resize(colours_.size());
    PointCloudDetail::OnTwoThreads(
        colours_.size() >= kLeastPointsForTwoThreads, [&](std::size_t part, std::size_t parts) {
            for (int row = int(part); row < height; row += int(parts)) {
                const std::size_t from =
                    std::size_t(range.bottom + row) * std::size_t(viewport_[2]) +
                    std::size_t(range.left);
                const std::size_t to = std::size_t(row) * std::size_t(width);
                for (int column = 0; column < width; ++column) {
                    const std::uint64_t key = std::min(layers_[0].keys[from + std::size_t(column)],
                                                       layers_[1].keys[from + std::size_t(column)]);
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
    begun_ = false;
    const TPixelRange range = Merge();
    if (range.right < range.left) {
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_TRANSFORM_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    Upload(range);
    DrawRange(range);
    glPopAttrib();
}

void TPointSplat::Upload(const TPixelRange& range) {
    if (textureWidth_ != viewport_[2] || textureHeight_ != viewport_[3]) {
        for (GLuint* texture : {&colourTexture_, &depthTexture_}) {
            if (*texture != 0) {
                glDeleteTextures(1, texture);
            }
        }
        colourTexture_ =
            MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, viewport_[2], viewport_[3]);
        depthTexture_ = MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                                    viewport_[2], viewport_[3]);
        textureWidth_ = viewport_[2];
        textureHeight_ = viewport_[3];
    }
    const int width = range.right - range.left + 1;
    const int height = range.top - range.bottom + 1;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    colours_.data());
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                    depths_.data());
    glPopClientAttrib();
}

void TPointSplat::DrawRange(const TPixelRange& range) const {
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) {
        glDisable(plane);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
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
    const auto ndc = [](int pixel, int size) { return 2.0f * float(pixel) / float(size) - 1.0f; };
    const float left = ndc(range.left, viewport_[2]);
    const float right = ndc(range.right + 1, viewport_[2]);
    const float bottom = ndc(range.bottom, viewport_[3]);
    const float top = ndc(range.top + 1, viewport_[3]);
    const float s = float(range.right - range.left + 1) / float(textureWidth_);
    const float t = float(range.top - range.bottom + 1) / float(textureHeight_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(left, bottom);
    glTexCoord2f(s, 0);
    glVertex2f(right, bottom);
    glTexCoord2f(s, t);
    glVertex2f(right, top);
    glTexCoord2f(0, t);
    glVertex2f(left, top);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glUseProgram(0);
}
