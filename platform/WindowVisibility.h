#pragma once

class GLSurface;

// Tells a surface when other windows cover it fully, and when they no longer do, from the X
// server's visibility events (Qt's xcb backend does not ask for them and keeps a covered window
// exposed). Does nothing on other window systems: surfaces then never count as covered.
void WatchVisibility(GLSurface* surface);
void ForgetVisibility(GLSurface* surface);
