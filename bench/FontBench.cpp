/*
 * Measures the scene's text in two parts: building the glyph lists of a face, and drawing six
 * labels from lists built beforehand. Each benchmark makes the left view's context current before
 * it touches the font, because display lists belong to the context they are made in. glFinish
 * closes each iteration, so that queued GL work counts in the measured time.
 */
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <QObject>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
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
    // Asked once after the loop, so it judges the last build; GL never gives a list the name 0.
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

// The six axis labels of a frame, drawn into the left view at the start placement.
static void BM_DrawFrameLabels(benchmark::State& state) {
    TForm1& form = ShownForm();
    MakeCurrent(form.DCLeft, form.RCLeft);
    QObject owner;
    TMyFont font(&owner);
    font.SetDefaults();
    font.SetEnabled(true);
    font.SetColor({1, 0, 0, 1});
    font.BuildFont("Times New Roman", form.DCLeft);
    TCamera camera;
    camera.Valid = true;
    camera.AlignScene();
    camera.PositionCamera({0, 30, -60}, {0, 0, 0}, {0, 1, 0});
    TCamera* cameraRef = &camera;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect is about 0.72, taller than wide; with integer operands the division would give 0.
    gluPerspective(45, 335.0 / 465.0, 0.1, 1024);
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        // Depth is cleared too, so each pass starts like a new frame, without the previous pass's
        // labels in the depth buffer.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        font.DrawText("X (Rotationsachse)", {-20, 2, 0}, &cameraRef);
        font.DrawText("Y (Rotationsachse)", {2, 20, 0}, &cameraRef);
        font.DrawText("Z (Rotationsachse)", {2, 2, -20}, &cameraRef);
        font.DrawText("X (Objekt)", {-20, 2, 0}, &cameraRef);
        font.DrawText("Y (Objekt)", {2, 20, 0}, &cameraRef);
        font.DrawText("Z (Objekt)", {2, 2, -20}, &cameraRef);
        glFinish();
    }
}
BENCHMARK(BM_DrawFrameLabels)->Unit(benchmark::kMillisecond);
