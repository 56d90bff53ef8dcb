#pragma once

// A quad over the whole viewport, drawn with identity projection and modelview (both left as they
// were): texture coordinates run from 0 to 1 across it, and with colours given, `foot` is the
// colour of its lower edge and `top` of its upper one. The caller sets the state it draws with.
void DrawScreenQuad(const float* foot = nullptr, const float* top = nullptr);
