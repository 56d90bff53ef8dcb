#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <cstdint>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
#include "platform/TestHooks.h"

namespace {

void ClearAndSwap(TDeviceContext dc, TRenderingContext rc) {
    MakeCurrent(dc, rc);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    SwapBuffers(dc);
}

}  // namespace

// Both views as the window paints them, at the designed client size and at 1600 x 1200.
static void BM_FormPaint(benchmark::State& state) {
    TForm1& form = ShownFormAt(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        form.FormPaint();
    }
    ShownForm();
}
BENCHMARK(BM_FormPaint)
    ->Args({TForm1::kClientWidth, TForm1::kClientHeight})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A right-button drag of 200 moves posted at once, as a quick mouse leaves them waiting, until
// the picture shows the last one.
static void BM_DragBurst(benchmark::State& state) {
    constexpr int kMoves = 200;
    TForm1& form = ShownFormAt(int(state.range(0)), int(state.range(1)));
    QWindow* surface = NativeWindowOf(form.DCLeft);
    const QPoint start(100, 100);
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mousePress(surface, Qt::RightButton, {}, start);
        QCoreApplication::processEvents();
        TMoveCounter counter(form, kMoves);
        surface->installEventFilter(&counter);
        state.ResumeTiming();
        PostDragMoves(surface, kMoves);
        QElapsedTimer waited;
        waited.start();
        while (!counter.Settled() && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.PauseTiming();
        if (!counter.Settled()) {
            state.SkipWithError("the picture never showed the last move");
            return;
        }
        surface->removeEventFilter(&counter);
        QTest::mouseRelease(surface, Qt::RightButton, {}, start);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    ShownForm();
}
BENCHMARK(BM_DragBurst)
    ->Args({TForm1::kClientWidth, TForm1::kClientHeight})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// One tick of the automatic rotation with the window on screen (0) and off it (1, as when
// minimised): the idle cost of the running timer is ten of these a second.
static void BM_TimerTick(benchmark::State& state) {
    TForm1& form = ShownForm();
    const bool offScreen = state.range(0) == 1;
    if (offScreen) {
        form.hide();
        QElapsedTimer waited;
        waited.start();
        while ((IsExposed(form.DCLeft) || IsExposed(form.DCRight)) && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    for (auto _ : state) {
        form.Timer1Timer();
    }
    if (offScreen) {
        form.show();
        ShownForm();
    }
    state.SetLabel(offScreen ? "off screen" : "on screen");
}
BENCHMARK(BM_TimerTick)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
