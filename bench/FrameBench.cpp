#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"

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
