#include <benchmark/benchmark.h>

#include "app/PropertyDialogs.h"
#include "app/Unit1.h"
#include "bench/BenchSupport.h"

// Filling the light dialog's 21 fields, which every activation does.
static void BM_LightDialogActivate(benchmark::State& state) {
    const auto dialog = CreateLightProperties(ShownForm());
    for (auto _ : state) {
        dialog->FormActivate();
    }
}
BENCHMARK(BM_LightDialogActivate)->Unit(benchmark::kMicrosecond);

// "&anwenden": reading every field back into the light, then the repaint of both views.
static void BM_LightDialogApply(benchmark::State& state) {
    const auto dialog = CreateLightProperties(ShownForm());
    dialog->FormActivate();
    for (auto _ : state) {
        dialog->btnApplyClick();
    }
}
BENCHMARK(BM_LightDialogApply)->Unit(benchmark::kMillisecond);

static void BM_MaterialDialogApply(benchmark::State& state) {
    const auto dialog = CreateMaterialProperties(ShownForm());
    dialog->FormActivate();
    for (auto _ : state) {
        dialog->btnApplyClick();
    }
}
BENCHMARK(BM_MaterialDialogApply)->Unit(benchmark::kMillisecond);
