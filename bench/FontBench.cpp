#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QObject>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "scene/MyFont.h"

namespace {

// All 255 glyph lists of one face, built in the left view's context.
void BuildAllGlyphs(benchmark::State& state, const char* face) {
    TForm1& form = ShownForm();
    MakeCurrent(form.DCLeft, form.RCLeft);
    QObject owner;
    TMyFont font(&owner);
    font.SetDefaults();
    font.SetEnabled(true);
    for (auto _ : state) {
        font.BuildFont(face, form.DCLeft);
        glFinish();
    }
    if (font.ListBase() == 0) {
        state.SkipWithError("no lists were built");
    }
}

}  // namespace

static void BM_BuildFontTimesNewRoman(benchmark::State& state) {
    BuildAllGlyphs(state, "Times New Roman");
}
BENCHMARK(BM_BuildFontTimesNewRoman)->Unit(benchmark::kMillisecond);

static void BM_BuildFontLucidaHandwritingKursiv(benchmark::State& state) {
    BuildAllGlyphs(state, "Lucida Handwriting Kursiv");
}
BENCHMARK(BM_BuildFontLucidaHandwritingKursiv)->Unit(benchmark::kMillisecond);
