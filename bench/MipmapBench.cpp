// The two ways to a mipmapped face: GLU's gluBuild2DMipmaps, and the base level uploaded with
// glGenerateMipmap making the rest in the driver. Runs in assets/, on our sky box faces.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "scene/VindralBmp.h"

namespace {

using TGenerateMipmapProc = void (*)(GLenum target);

const char* const kFaces[] = {"S-BK.jpg", "S-FR.jpg", "S-DN.jpg",
                              "S-UP.jpg", "S-LF.jpg", "S-RT.jpg"};

// The new texture stays bound on return, and both builders and the level queries act on whatever
// is bound. The minifying filter is set to one that samples only level 0.
GLuint NewTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return name;
}

void BuildWithGlu(const TVindralBmp& image) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                      image.Pixels.get());
}

void BuildWithDriver(const TVindralBmp& image, TGenerateMipmapProc generate) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.Pixels.get());
    // Has to follow the upload, since the driver derives the smaller levels from the bound
    // texture's level 0.
    generate(GL_TEXTURE_2D);
}

// Reads one level of the bound texture as RGBA, four bytes a texel. A level past the end of the
// chain reports width 0, so the result is empty and the caller can stop there.
std::vector<unsigned char> Level(int level, int& width, int& height) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct TFaces {
    std::vector<std::unique_ptr<TVindralBmp>> images;
    TGenerateMipmapProc generate = nullptr;
};

// The six faces decoded once, in the left view's context.
TFaces& Faces() {
    static TFaces faces;
    // Only the first face is looked for. While it is absent the list stays empty, and a later call
    // tries again.
    if (faces.images.empty() && QFileInfo::exists(kFaces[0])) {
        TForm1& form = ShownForm();
        MakeCurrent(form.DCLeft, form.RCLeft);
        faces.generate =
            reinterpret_cast<TGenerateMipmapProc>(CurrentProcAddress("glGenerateMipmap"));
        for (const char* name : kFaces) {
            auto image = std::make_unique<TVindralBmp>();
            image->LoadFile(name);
            faces.images.push_back(std::move(image));
        }
    }
    return faces;
}

}  // namespace

// Six faces per iteration, as one view's sky box makes them; range 0 GLU, 1 the driver.
static void BM_SkyBoxMipmaps(benchmark::State& state) {
    TFaces& faces = Faces();
    // The GLU run needs the driver's function too, because the comparison after the timed loop
    // builds every face both ways.
    if (faces.images.empty() || faces.generate == nullptr) {
        state.SkipWithError("needs the sky box (run in assets/) and glGenerateMipmap");
        return;
    }
    TForm1& form = ShownForm();
    // Repeated here because Faces() makes the context current only on the call that loads the
    // images.
    MakeCurrent(form.DCLeft, form.RCLeft);
    for (auto _ : state) {
        std::vector<GLuint> names;
        for (const auto& image : faces.images) {
            names.push_back(NewTexture());
            if (state.range(0) == 0) {
                BuildWithGlu(*image);
            } else {
                BuildWithDriver(*image, faces.generate);
            }
        }
        // Waits for the queued GL work, so an iteration times the finished textures and not just
        // the issuing of commands.
        glFinish();
        glDeleteTextures(GLsizei(names.size()), names.data());
    }
    // How far apart the two paths' levels lie, over every level of every face.
    int worst = 0;
    int levels = 0;
    for (const auto& image : faces.images) {
        const GLuint glu = NewTexture();
        BuildWithGlu(*image);
        const GLuint driver = NewTexture();
        BuildWithDriver(*image, faces.generate);
        for (int level = 0;; ++level) {
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            glBindTexture(GL_TEXTURE_2D, glu);
            const auto a = Level(level, w1, h1);
            glBindTexture(GL_TEXTURE_2D, driver);
            const auto b = Level(level, w2, h2);
            // Ends the face at the end of the chain or at the first size mismatch, so both buffers
            // below have equal length. A 1024 x 1024 face gives 11 levels, 0 to 10. GLU scales a
            // 1000-wide face to 1024 while the driver path keeps 1000, so such a face adds no
            // level.
            if (w1 == 0 || w1 != w2 || h1 != h2) {
                break;
            }
            ++levels;
            for (std::size_t i = 0; i < a.size(); ++i) {
                worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            }
        }
        glDeleteTextures(1, &glu);
        glDeleteTextures(1, &driver);
    }
    state.counters["worst_channel_diff"] = worst;
    // Read this beside the worst difference: with 0 levels compared, a difference of 0 says
    // nothing.
    state.counters["levels_compared"] = levels;
    state.SetLabel(state.range(0) == 0 ? "gluBuild2DMipmaps" : "glGenerateMipmap");
}
// Wall time, since CPU time can miss the waiting in glFinish.
BENCHMARK(BM_SkyBoxMipmaps)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
