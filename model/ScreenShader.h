#pragma once

#include <GL/gl.h>

// What the screen-space passes (eye-dome lighting, the point splat) make in the current context.

// A program of the one fragment shader `source`; 0 when the driver refuses it.
GLuint MakeFragmentProgram(const char* source);
// A texture of `width` by `height` pixels, unfiltered and clamped, with no data yet; depth
// textures read as values, not compared.
GLuint MakeScreenTexture(GLenum internalFormat, GLenum format, GLenum type, int width, int height);
