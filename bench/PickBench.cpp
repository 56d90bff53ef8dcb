#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
#include "platform/Panel.h"

// A double click's pick: the depth under the pointer read back and unprojected, the point of
// rotation of both cameras moved there in place. Compare with BM_FormPaint, one frame.
static void BM_PickPointOfRotation(benchmark::State& state) {
    TForm1& form = ShownFormAt(int(state.range(0)), int(state.range(1)));
    form.FormPaint();
    // The middle of the left view: the axes cross there at the start placement.
    const int x = form.Panel1->width() / 2;
    const int y = form.Panel1->height() / 2;
    bool hit = true;
    for (auto _ : state) {
        hit = form.PickPointOfRotation(form.Panel1, x, y) && hit;
        state.PauseTiming();
        form.FormPaint();  // the render the pick asked for, outside the measurement
        state.ResumeTiming();
    }
    if (!hit) {
        state.SkipWithError("nothing drawn under the pointer");
    }
    form.UseStartPlacement(StartPlacement());
    form.FormPaint();
}
BENCHMARK(BM_PickPointOfRotation)
    ->Args({TForm1::kClientWidth, TForm1::kClientHeight})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
