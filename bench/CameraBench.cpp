#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "camera/Camera.h"
#include "platform/GLPlatform.h"
#include "platform/GLSurface.h"

namespace {

// A hidden surface with a context of its own, current while the benchmark runs.
class CurrentContext {
  public:
    CurrentContext() : surface_(std::make_unique<GLSurface>()) {
        rc_ = CreateRenderingContext(surface_.get());
        if (rc_ != nullptr) {
            ActivateRenderingContext(surface_.get(), rc_);
        }
    }
    ~CurrentContext() {
        MakeCurrent(surface_.get(), nullptr);
        DeleteContext(rc_);
    }
    bool Ok() const { return rc_ != nullptr; }

  private:
    std::unique_ptr<GLSurface> surface_;
    TRenderingContext rc_ = nullptr;
};

void PlaceAtStart(TCamera& camera) {
    camera.PositionCamera({0, 30, -60}, {0, 0, 0}, {0, 1, 0});
}

// One right-button drag step: two turns, each composed on the stack and inverted.
void BM_CameraDragTurn(benchmark::State& state) {
    CurrentContext context;
    if (!context.Ok()) {
        state.SkipWithError("no OpenGL context");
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
    CurrentContext context;
    if (!context.Ok()) {
        state.SkipWithError("no OpenGL context");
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
    CurrentContext context;
    if (!context.Ok()) {
        state.SkipWithError("no OpenGL context");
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
    CurrentContext context;
    if (!context.Ok()) {
        state.SkipWithError("no OpenGL context");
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
