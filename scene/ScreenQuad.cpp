/*
 * Draws textured quads straight in normalised device coordinates by setting both matrices to
 * identity around the drawing. Texture, blending and depth state stay as the caller set them.
 */
#include "scene/ScreenQuad.h"

#include <GL/gl.h>

namespace {

// Pushes both matrices, runs draw, then pops in reverse order. The first pop relies on draw
// leaving GL_MODELVIEW as the matrix mode, which is also the mode left at the end.
template <typename Draw>
void WithIdentityMatrices(const Draw& draw) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void DrawScreenQuad(const float* foot, const float* top) {
    WithIdentityMatrices([&] {
        glBegin(GL_QUADS);
        // Colours both lower corners; null keeps the current colour.
        if (foot != nullptr) {
            glColor3fv(foot);
        }
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        if (top != nullptr) {
            glColor3fv(top);
        }
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
    });
}

void DrawScreenPart(const TScreenPart& part) {
    WithIdentityMatrices([&] {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(part.left, part.bottom);
        glTexCoord2f(part.s, 0);
        glVertex2f(part.right, part.bottom);
        glTexCoord2f(part.s, part.t);
        glVertex2f(part.right, part.top);
        glTexCoord2f(0, part.t);
        glVertex2f(part.left, part.top);
        glEnd();
    });
}
