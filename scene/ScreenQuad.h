#pragma once

// A quad over the whole viewport, drawn with identity projection and modelview (both left as they
// were): texture coordinates run from 0 to 1 across it, and with colours given, `foot` is the
// colour of its lower edge and `top` of its upper one. The caller sets the state it draws with.
void DrawScreenQuad(const float* foot = nullptr, const float* top = nullptr);

// A part of the viewport, in normalised device coordinates (-1 to 1), whose texture
// coordinates run from 0 to `s` across and from 0 to `t` up.
struct TScreenPart {
    float left = -1;
    float bottom = -1;
    float right = 1;
    float top = 1;
    float s = 1;
    float t = 1;
};
// That part, drawn as DrawScreenQuad draws the whole.
void DrawScreenPart(const TScreenPart& part);
