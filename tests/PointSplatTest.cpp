// Points placed by the processor against the same points drawn by OpenGL, in a framebuffer of
// the test's own: the same pixels, with the scene's depth between them.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "model/ModelBuffers.h"
#include "model/PointSplat.h"
#include "tests/TestGLContext.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;

// A framebuffer with colour and depth, bound while the object lives.
class TTestFramebuffer {
  public:
    TTestFramebuffer() {
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenRenderbuffers(2, renderbuffers_.data());
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffers_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers_[1]);
        glViewport(0, 0, kWidth, kHeight);
    }
    ~TTestFramebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, renderbuffers_.data());
        glDeleteFramebuffers(1, &framebuffer_);
    }
    TTestFramebuffer(const TTestFramebuffer&) = delete;
    TTestFramebuffer& operator=(const TTestFramebuffer&) = delete;

    bool Complete() const {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

  private:
    GLuint framebuffer_ = 0;
    std::array<GLuint, 2> renderbuffers_{};
};

// Coloured points in a box, some beyond the near and far planes and beside the view.
std::shared_ptr<const TModelArrays> Cloud(bool coloured) {
    auto model = std::make_shared<TModel>();
    TModelMesh mesh;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-1.6f, 1.6f);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < 30000; ++i) {
        mesh.positions.insert(mesh.positions.end(), {place(random), place(random), place(random)});
        if (coloured) {
            mesh.colours.insert(mesh.colours.end(),
                                {std::uint8_t(channel(random)), std::uint8_t(channel(random)),
                                 std::uint8_t(channel(random)), 255});
        }
    }
    mesh.colour = {0.2f, 0.9f, 0.4f, 1.0f};
    model->meshes.push_back(std::move(mesh));
    return MakeModelArrays(std::shared_ptr<const TModel>(model));
}

struct TView {
    bool perspective;
    bool cut;  // a user clip plane on
};

// The scene before the model: a grey square that hides part of the cloud.
void DrawScene(const TView& view) {
    glClearColor(0.1f, 0.1f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view.perspective) {
        gluPerspective(50, double(kWidth) / kHeight, 2.2, 6.5);
    } else {
        glOrtho(-2.2, 2.2, -1.65, 1.65, 2.2, 6.5);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.5, 0.8, 4.2, 0, 0, 0, 0, 1, 0);
    glColor3f(0.6f, 0.6f, 0.6f);
    glBegin(GL_QUADS);
    glVertex3f(-0.8f, -0.8f, 0.3f);
    glVertex3f(0.8f, -0.8f, -0.3f);
    glVertex3f(0.8f, 0.8f, -0.3f);
    glVertex3f(-0.8f, 0.8f, 0.3f);
    glEnd();
    if (view.cut) {
        const std::array<double, 4> plane{1, 0.3, 0, 0.2};
        glClipPlane(GL_CLIP_PLANE0, plane.data());
        glEnable(GL_CLIP_PLANE0);
    } else {
        glDisable(GL_CLIP_PLANE0);
    }
}

struct TPicture {
    std::vector<std::uint32_t> colours;
    std::vector<std::uint32_t> depths;
};

TPicture ReadPicture() {
    TPicture picture{std::vector<std::uint32_t>(kWidth * kHeight),
                     std::vector<std::uint32_t>(kWidth * kHeight)};
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.colours.data());
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, picture.depths.data());
    return picture;
}

}  // namespace

// The world's place of a pixel of the picture, from its depth.
std::array<double, 3> PlaceOf(std::size_t pixel, std::uint32_t depth) {
    std::array<double, 16> modelview{};
    std::array<double, 16> projection{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    std::array<double, 3> place{};
    gluUnProject(double(pixel % kWidth) + 0.5, double(pixel / kWidth) + 0.5,
                 double(depth) / 4294967295.0, modelview.data(), projection.data(), viewport.data(),
                 &place[0], &place[1], &place[2]);
    return place;
}

// Software OpenGL rounds a point's place to the pixel in its own way: a few pixels at the edges
// of small points, and fewer of round ones, may differ. The depths and colours agree.
TEST(PointSplat, PlacesThePixelsOpenGLDrawsForEverySizeAndProjection) {
    TestGLContext gl;
    TTestFramebuffer framebuffer;
    ASSERT_TRUE(framebuffer.Complete());
    TPointSplat splat;
    for (const bool coloured : {true, false}) {
        TModelBuffers buffers;
        ASSERT_TRUE(buffers.Upload(Cloud(coloured)));
        for (const float size : {1.0f, 2.0f, 3.0f, 6.0f}) {
            for (const bool perspective : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size << (perspective ? " perspective" : " ortho")
                             << (coloured ? " coloured" : ""));
                TModelDrawOptions options;
                options.pointSize = size;
                DrawScene({perspective, false});
                const TPicture scene = ReadPicture();
                buffers.Draw(options);
                const TPicture drawn = ReadPicture();
                DrawScene({perspective, false});
                buffers.Draw(options, &splat);
                const TPicture placed = ReadPicture();
                std::size_t pointPixels = 0;
                std::size_t otherPixels = 0;
                std::size_t otherDepths = 0;
                for (std::size_t i = 0; i < drawn.colours.size(); ++i) {
                    pointPixels += drawn.depths[i] != scene.depths[i] ? 1 : 0;
                    const bool same = drawn.colours[i] == placed.colours[i];
                    otherPixels += same ? 0 : 1;
                    // The same point (of a colour of its own): the same depth, to the unit of 24
                    // bits.
                    otherDepths += coloured && same &&
                                           std::abs(std::int64_t(drawn.depths[i] >> 8) -
                                                    std::int64_t(placed.depths[i] >> 8)) > 2
                                       ? 1
                                       : 0;
                }
                EXPECT_GT(pointPixels, 10000u);
                EXPECT_LE(otherPixels,
                          pointPixels / (size < TPointSplat::kLeastRoundPointSize ? 100 : 1000));
                EXPECT_EQ(otherDepths, 0u);
            }
        }
    }
}

// A user clip plane (the section plane) keeps the points on its side, and only those.
TEST(PointSplat, KeepsThePointsOnTheKeptSideOfAClipPlane) {
    TestGLContext gl;
    TTestFramebuffer framebuffer;
    ASSERT_TRUE(framebuffer.Complete());
    TPointSplat splat;
    TModelBuffers buffers;
    ASSERT_TRUE(buffers.Upload(Cloud(true)));
    std::size_t pointPixels[2] = {};
    for (const bool cut : {false, true}) {
        DrawScene({true, false});
        const TPicture scene = ReadPicture();
        DrawScene({true, cut});
        buffers.Draw({}, &splat);
        glDisable(GL_CLIP_PLANE0);
        const TPicture placed = ReadPicture();
        std::size_t wrongSide = 0;
        for (std::size_t i = 0; i < placed.colours.size(); ++i) {
            if (placed.depths[i] == scene.depths[i]) {
                continue;
            }
            ++pointPixels[cut ? 1 : 0];
            const std::array<double, 3> place = PlaceOf(i, placed.depths[i]);
            // A pixel of a point two pixels wide lies up to a pixel (some 0.015 here) beside it.
            wrongSide += cut && place[0] + 0.3 * place[1] + 0.2 < -0.05 ? 1 : 0;
        }
        EXPECT_EQ(wrongSide, 0u);
    }
    EXPECT_LT(pointPixels[1], pointPixels[0] * 3 / 4);
    EXPECT_GT(pointPixels[1], pointPixels[0] / 4);
}
