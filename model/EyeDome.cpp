// Darkens the pixels a model added to a frame, going by how much nearer the pixels beside them
// lie. KeepSceneDepth copies the depth buffer before the model is drawn; Shade copies it again
// afterwards, gives both copies to a fragment program and multiplies the colour buffer by the
// result. Prepare makes the program once and remakes the depth textures when the viewport's size
// changes. A frame therefore needs KeepSceneDepth, the model, then Shade, with one viewport size
// and the model's projection still loaded. The macro must precede the OpenGL headers, which
// declare the shader functions only where it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include "model/EyeDome.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

#include "model/ScreenShader.h"
#include "scene/ScreenQuad.h"

namespace {

// How dark a step in depth makes a point: Potree's and CloudCompare's look, in log2 of the
// distance, averaged over the eight neighbours.
constexpr float kStrength = 300.0f / 4.0f;

// Shades what the model added (nearer than the scene kept before it). The empty sky beside the
// model would give it an outline, but every sky pixel would then look at its neighbours, the
// larger part of most frames: too dear for a software renderer.
constexpr const char* kFragmentShader = R"(#version 120
uniform sampler2D frameDepth;
uniform sampler2D sceneDepth;
uniform vec2 pixel;
uniform float nearPlane;
uniform float farPlane;
uniform float perspective;
uniform float strength;

float Distance(float depth) {
    if (perspective > 0.5) {
        return nearPlane * farPlane / (farPlane - depth * (farPlane - nearPlane));
    }
    return nearPlane + depth * (farPlane - nearPlane);
}

float Steps(vec2 at, float here, vec2 offset) {
    float there = log2(max(Distance(texture2D(frameDepth, at + offset * pixel).r), 1e-6));
    return max(0.0, here - there);
}

void main() {
    vec2 at = gl_TexCoord[0].xy;
    float depth = texture2D(frameDepth, at).r;
    float scene = texture2D(sceneDepth, at).r;
    if (!(depth < scene)) {
        discard;
    }
    float here = log2(max(Distance(depth), 1e-6));
    float sum = Steps(at, here, vec2(1.0, 0.0)) + Steps(at, here, vec2(-1.0, 0.0)) +
                Steps(at, here, vec2(0.0, 1.0)) + Steps(at, here, vec2(0.0, -1.0));
    float shade = exp(-sum * strength);
    gl_FragColor = vec4(shade, shade, shade, 1.0);
}
)";

std::array<GLint, 4> Viewport() {
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// The planes keep these values only for an orthographic matrix whose p[10] is 0, where the
// division would have no result.
struct TDepthRange {
    float nearPlane = 0.1f;
    float farPlane = 1.0f;
    bool perspective = true;
};

// From the projection the frame was drawn with: a perspective one or an orthographic one.
TDepthRange DepthRangeOfProjection() {
    // OpenGL stores matrices by column: p[10] and p[14] are the third row's depth terms, and p[15]
    // is 0 for a perspective projection and 1 for an orthographic one.
    std::array<GLdouble, 16> p{};
    glGetDoublev(GL_PROJECTION_MATRIX, p.data());
    TDepthRange range;
    range.perspective = p[15] == 0.0;
    if (range.perspective) {
        // With planes at 1 and 3 a perspective matrix has p[10] = -2 and p[14] = -3, which gives
        // -3 / -3 = 1 and -3 / -1 = 3.
        range.nearPlane = float(p[14] / (p[10] - 1.0));
        range.farPlane = float(p[14] / (p[10] + 1.0));
    } else if (p[10] != 0.0) {
        // With the same planes p[10] = -1 and p[14] = -2 here: -1 / -1 = 1 and -3 / -1 = 3.
        range.nearPlane = float((p[14] + 1.0) / p[10]);
        range.farPlane = float((p[14] - 1.0) / p[10]);
    }
    return range;
}

}  // namespace

TEyeDome::~TEyeDome() {
    Free();
}

void TEyeDome::Free() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
    for (GLuint* texture : {&sceneDepth_, &frameDepth_}) {
        if (*texture != 0) {
            glDeleteTextures(1, texture);
        }
        *texture = 0;
    }
    program_ = 0;
    width_ = 0;
    height_ = 0;
}

bool TEyeDome::Prepare(int width, int height) {
    if (failed_ || width <= 0 || height <= 0) {
        return false;
    }
    if (program_ == 0) {
        program_ = MakeFragmentProgram(kFragmentShader);
        if (program_ == 0) {
            // A refusal is remembered, so later frames return at once and do not compile the
            // shader again.
            failed_ = true;
            return false;
        }
    }
    if (width != width_ || height != height_) {
        for (GLuint* texture : {&sceneDepth_, &frameDepth_}) {
            if (*texture != 0) {
                glDeleteTextures(1, texture);
            }
        }
        // Brings back the scene's texture bindings, which making the textures may change.
        glPushAttrib(GL_TEXTURE_BIT);
        sceneDepth_ = MakeScreenTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                                        width, height);
        frameDepth_ = MakeScreenTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                                        width, height);
        glPopAttrib();
        width_ = width;
        height_ = height;
    }
    return true;
}

void TEyeDome::CopyDepth(GLuint texture) const {
    const std::array<GLint, 4> viewport = Viewport();
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The stored width and height equal the viewport's here: Prepare or the check in Shade has
    // seen to it.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], width_, height_);
    glPopAttrib();
}

void TEyeDome::KeepSceneDepth() {
    const std::array<GLint, 4> viewport = Viewport();
    sceneKept_ = Prepare(viewport[2], viewport[3]);
    if (sceneKept_) {
        CopyDepth(sceneDepth_);
    }
}

void TEyeDome::WarmUp() {
    const std::array<GLint, 4> viewport = Viewport();
    // A viewport of one pixel makes Prepare build textures of one pixel; the next full-size frame
    // replaces them and keeps the program.
    glViewport(viewport[0], viewport[1], 1, 1);
    KeepSceneDepth();
    // Nothing is nearer than the scene there: the pixel keeps its colour.
    Shade();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool TEyeDome::Shade() {
    const std::array<GLint, 4> viewport = Viewport();
    if (!sceneKept_ || viewport[2] != width_ || viewport[3] != height_) {
        return false;
    }
    // One kept depth serves one Shade: a second call without a new KeepSceneDepth returns false.
    sceneKept_ = false;
    CopyDepth(frameDepth_);
    const TDepthRange range = DepthRangeOfProjection();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_TRANSFORM_BIT);
    // Planes the scene clips with would cut the screen quad too; GL_ENABLE_BIT above brings them
    // back.
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) {
        glDisable(plane);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The frame's colour times the shade.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneDepth_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameDepth_);
    glUniform1i(glGetUniformLocation(program_, "frameDepth"), 0);
    glUniform1i(glGetUniformLocation(program_, "sceneDepth"), 1);
    glUniform2f(glGetUniformLocation(program_, "pixel"), 1.0f / float(width_),
                1.0f / float(height_));
    glUniform1f(glGetUniformLocation(program_, "nearPlane"), range.nearPlane);
    glUniform1f(glGetUniformLocation(program_, "farPlane"), range.farPlane);
    glUniform1f(glGetUniformLocation(program_, "perspective"), range.perspective ? 1.0f : 0.0f);
    glUniform1f(glGetUniformLocation(program_, "strength"), kStrength);
    DrawScreenQuad();
    // The attribute stack does not hold the current program, so it is unset by hand.
    glUseProgram(0);
    glPopAttrib();
    return true;
}
