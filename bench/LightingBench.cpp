#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"

// What every frame adds for the view's light and material (the left view: a spot light).
static void BM_ApplyLighting(benchmark::State& state) {
    TForm1& form = ShownForm();
    MakeCurrent(form.DCLeft, form.RCLeft);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (auto _ : state) {
        form.ApplyLighting(form.LightLeft, form.MaterialLeft);
    }
    glFinish();
}
BENCHMARK(BM_ApplyLighting)->Unit(benchmark::kMicrosecond);
