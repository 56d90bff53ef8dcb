#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"

namespace {

void ClearAndSwap(TDeviceContext dc, TRenderingContext rc) {
    MakeCurrent(dc, rc);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    SwapBuffers(dc);
}

}  // namespace

// Both views as the window paints them.
static void BM_FormPaint(benchmark::State& state) {
    TForm1& form = ShownForm();
    for (auto _ : state) {
        form.FormPaint();
    }
}
BENCHMARK(BM_FormPaint)->Unit(benchmark::kMillisecond);

// The floor: a bare clear and swap of both contexts.
static void BM_BareClearAndSwap(benchmark::State& state) {
    TForm1& form = ShownForm();
    for (auto _ : state) {
        ClearAndSwap(form.DCLeft, form.RCLeft);
        ClearAndSwap(form.DCRight, form.RCRight);
    }
}
BENCHMARK(BM_BareClearAndSwap)->Unit(benchmark::kMillisecond);

namespace {

// The same scene compiled once into a display list per view (the camera as it stands then):
// what the renderer can do when nothing is sent anew each frame.
struct CompiledScene {
    GLuint left = 0;
    GLuint right = 0;
};

GLuint CompileScene(TForm1& form, TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox,
                    TCamera** camera, TMyFont* font) {
    MakeCurrent(dc, rc);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    form.DrawScene(skyBox, camera, font);
    glEndList();
    return list;
}

void DrawCompiled(TDeviceContext dc, TRenderingContext rc, const TCamera& camera, GLuint list) {
    MakeCurrent(dc, rc);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera.ApplyView();
    glCallList(list);
    glFinish();
    SwapBuffers(dc);
}

}  // namespace

static void BM_SceneFromDisplayList(benchmark::State& state) {
    TForm1& form = ShownForm();
    const CompiledScene lists{CompileScene(form, form.DCLeft, form.RCLeft, form.SkyBoxLeft,
                                           form.CameraRefLeft, form.FontLeft),
                              CompileScene(form, form.DCRight, form.RCRight, form.SkyBoxRight,
                                           form.CameraRefRight, form.FontRight)};
    for (auto _ : state) {
        DrawCompiled(form.DCLeft, form.RCLeft, *form.CameraLeft, lists.left);
        DrawCompiled(form.DCRight, form.RCRight, *form.CameraRight, lists.right);
    }
    MakeCurrent(form.DCLeft, form.RCLeft);
    glDeleteLists(lists.left, 1);
    MakeCurrent(form.DCRight, form.RCRight);
    glDeleteLists(lists.right, 1);
}
BENCHMARK(BM_SceneFromDisplayList)->Unit(benchmark::kMillisecond);
