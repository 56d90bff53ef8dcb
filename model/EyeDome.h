#pragma once

#include <GL/gl.h>

// Eye-dome lighting: a screen-space shading from the depth buffer that darkens a point where
// its neighbours on screen lie nearer, so the shape of a cloud without normals reads. One per
// view: its shader and textures belong to the context that was current when it was made, which
// must be current again for every call and when it is destroyed.
class TEyeDome {
  public:
    TEyeDome() = default;
    TEyeDome(const TEyeDome&) = delete;
    TEyeDome& operator=(const TEyeDome&) = delete;
    ~TEyeDome();

    // Keeps the depth of the scene drawn so far (before the model): only what the model adds
    // is shaded.
    void KeepSceneDepth();
    // Darkens the colour buffer where the model was drawn since KeepSceneDepth. False when the
    // driver has no shaders for it: the frame stays as drawn.
    bool Shade();
    // The driver makes its shader code at the first draw, which takes a moment: a draw of one
    // pixel, with the context current and nothing else being drawn, does it beforehand. The
    // pixel is left as it was.
    void WarmUp();
    // Of the last Shade: false when the driver refused the shader.
    bool Usable() const { return !failed_; }

  private:
    bool Prepare(int width, int height);
    void CopyDepth(GLuint texture) const;
    void Free();

    GLuint program_ = 0;
    GLuint sceneDepth_ = 0;
    GLuint frameDepth_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
    bool sceneKept_ = false;
};
