#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "camera/Camera.h"
#include "platform/GLPlatform.h"
#include "tests/TestGLContext.h"

namespace {

// The tests' context, current while the benchmark runs; none, and the benchmark skipped, when
// this platform makes none.
std::unique_ptr<TestGLContext> ContextFor(benchmark::State& state) {
    try {
        return std::make_unique<TestGLContext>();
    } catch (const std::runtime_error& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

void PlaceAtStart(TCamera& camera) {
    camera.PositionCamera({0, 30, -60}, {0, 0, 0}, {0, 1, 0});
}

// One right-button drag step: two turns, each composed on the stack and inverted.
void BM_CameraDragTurn(benchmark::State& state) {
    const auto context = ContextFor(state);
    if (!context) {
        return;
    }
    TCamera camera;
    PlaceAtStart(camera);
    camera.HandleMouseDown(TMouseButton::mbRight, 0, 0);
    int x = 0;
    for (auto _ : state) {
        ++x;
        benchmark::DoNotOptimize(camera.HandleMouseMove(x, x));
    }
}
BENCHMARK(BM_CameraDragTurn);

// One wheel notch: a move composed on the stack.
void BM_CameraWheelMove(benchmark::State& state) {
    const auto context = ContextFor(state);
    if (!context) {
        return;
    }
    TCamera camera;
    PlaceAtStart(camera);
    int delta = 120;
    for (auto _ : state) {
        delta = -delta;
        benchmark::DoNotOptimize(camera.HandleMouseWheel(delta));
    }
}
BENCHMARK(BM_CameraWheelMove);

void BM_CameraPosition(benchmark::State& state) {
    const auto context = ContextFor(state);
    if (!context) {
        return;
    }
    TCamera camera;
    for (auto _ : state) {
        PlaceAtStart(camera);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraPosition);

// What every frame pays for the camera.
void BM_CameraApplyView(benchmark::State& state) {
    const auto context = ContextFor(state);
    if (!context) {
        return;
    }
    TCamera camera;
    PlaceAtStart(camera);
    for (auto _ : state) {
        camera.ApplyView();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraApplyView);

}  // namespace
