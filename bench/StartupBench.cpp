// Start-up: from creating the main window to its first complete frame, beside a bare window
// with two OpenGL views that clears and swaps once, and the start-up's steps one by one.
// Runs in assets/, where the sky box lies (`make bench`).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "platform/Panel.h"
#include "scene/MyFont.h"
#include "scene/MySkyBox.h"

namespace {

constexpr int kWaitLimitMs = 20000;

bool WaitFor(const std::function<bool()>& done) {
    return WaitUntil(done, kWaitLimitMs);
}

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The main window's two panels with their surfaces, and nothing else.
struct TBareWindow {
    QWidget window;
    TPanel* left;
    TPanel* right;
    TRenderingContext rcLeft = nullptr;
    TRenderingContext rcRight = nullptr;

    TBareWindow() : left(new TPanel(QString(), &window)), right(new TPanel(QString(), &window)) {
        window.resize(TForm1::kClientWidth, TForm1::kClientHeight);
        window.move(0, 0);
        left->setGeometry(0, 0, 335, 465);
        right->setGeometry(336, 0, 335, 465);
    }
    ~TBareWindow() {
        MakeCurrent(left->DeviceContext(), nullptr);
        DeleteContext(rcLeft);
        DeleteContext(rcRight);
    }
    TBareWindow(const TBareWindow&) = delete;
    TBareWindow& operator=(const TBareWindow&) = delete;

    static TRenderingContext MakeContext(TPanel* panel) {
        TRenderingContext rc = CreateRenderingContext(panel->DeviceContext());
        ActivateRenderingContext(panel->DeviceContext(), rc);
        return rc;
    }
    void MakeContexts() {
        rcLeft = MakeContext(left);
        rcRight = MakeContext(right);
    }
    bool Exposed() const {
        return IsExposed(left->DeviceContext()) && IsExposed(right->DeviceContext());
    }
};

void ClearAndSwap(TDeviceContext dc, TRenderingContext rc) {
    MakeCurrent(dc, rc);
    glClearColor(0, 1, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    SwapBuffers(dc);
}

}  // namespace

// As the program starts: the main window is made (both views built), shown, and its first
// complete frame of both views drawn. The counters split the time at the show.
static void BM_FirstFrame(benchmark::State& state) {
    if (!QFileInfo::exists("S-BK.jpg")) {
        state.SkipWithError("run in assets/: the sky box lies there");
        return;
    }
    double createMs = 0;
    double showMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto form = std::make_unique<TForm1>();
        createMs += Milliseconds(clock);
        clock.restart();
        form->show();
        if (!WaitFor([&] { return form->FramesShown() > 0; })) {
            state.SkipWithError("no frame was shown");
            return;
        }
        showMs += Milliseconds(clock);
        state.PauseTiming();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["create_ms"] = benchmark::Counter(createMs, benchmark::Counter::kAvgIterations);
    state.counters["show_to_frame_ms"] =
        benchmark::Counter(showMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The floor of the above: two surfaces with a context each, cleared and swapped once on screen.
static void BM_BareFirstFrame(benchmark::State& state) {
    double createMs = 0;
    double showMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TBareWindow bare;
        bare.MakeContexts();
        createMs += Milliseconds(clock);
        clock.restart();
        bare.window.show();
        if (!WaitFor([&] { return bare.Exposed(); })) {
            state.SkipWithError("the views were never exposed");
            return;
        }
        ClearAndSwap(bare.left->DeviceContext(), bare.rcLeft);
        ClearAndSwap(bare.right->DeviceContext(), bare.rcRight);
        showMs += Milliseconds(clock);
        state.PauseTiming();
        bare.window.hide();
        state.ResumeTiming();
    }
    state.counters["create_ms"] = benchmark::Counter(createMs, benchmark::Counter::kAvgIterations);
    state.counters["show_to_frame_ms"] =
        benchmark::Counter(showMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// What start-up cannot do without: the bare window above, with the six sky box faces looked up
// and decoded on worker threads while the contexts are made, as the main window does; nothing is
// uploaded. BM_FirstFrame is measured against this.
static void BM_StartupFloor(benchmark::State& state) {
    if (!QFileInfo::exists("S-BK.jpg")) {
        state.SkipWithError("run in assets/: the sky box lies there");
        return;
    }
    double createMs = 0;
    double showMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TBareWindow bare;
        auto faces = std::make_unique<TSkyBoxPictures>(QString(), "S");
        bare.MakeContexts();
        for (int i = 0; i < TSkyBox::FaceCount; ++i) {
            if (!faces->Face(i)) {
                state.SkipWithError("a face could not be decoded");
                return;
            }
        }
        createMs += Milliseconds(clock);
        clock.restart();
        bare.window.show();
        if (!WaitFor([&] { return bare.Exposed(); })) {
            state.SkipWithError("the views were never exposed");
            return;
        }
        ClearAndSwap(bare.left->DeviceContext(), bare.rcLeft);
        ClearAndSwap(bare.right->DeviceContext(), bare.rcRight);
        showMs += Milliseconds(clock);
        state.PauseTiming();
        faces.reset();
        bare.window.hide();
        state.ResumeTiming();
    }
    state.counters["create_ms"] = benchmark::Counter(createMs, benchmark::Counter::kAvgIterations);
    state.counters["show_to_frame_ms"] =
        benchmark::Counter(showMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The main window's start-up steps one by one, with the same calls in the same order, on a
// window with the two panels; each counter is one step's share in milliseconds.
static void BM_StartupSteps(benchmark::State& state) {
    if (!QFileInfo::exists("S-BK.jpg")) {
        state.SkipWithError("run in assets/: the sky box lies there");
        return;
    }
    TForm1& defaults = ShownForm();  // gives the lights and materials their defaults
    double pictures = 0, contexts = 0, skyLeft = 0, skyRight = 0, fontLeft = 0, fontRight = 0,
           lighting = 0;
    QObject owner;
    for (auto _ : state) {
        TBareWindow bare;
        QElapsedTimer clock;
        clock.start();
        // Looked up at once, decoded on worker threads while the contexts are made.
        auto faces = std::make_unique<TSkyBoxPictures>(QString(), "S");
        pictures += Milliseconds(clock);
        const auto view = [&](TPanel* panel, TRenderingContext& rc, double& skyMs, double& fontMs,
                              const char* face) {
            clock.restart();
            rc = TBareWindow::MakeContext(panel);
            contexts += Milliseconds(clock);
            clock.restart();
            TSkyBox sky;
            sky.BaseName = "S";
            sky.Enabled = true;
            sky.LoadTextures(*faces);
            skyMs += Milliseconds(clock);
            TCamera camera;
            camera.Valid = true;
            camera.AlignScene();
            camera.PositionCamera({0, 30, -60}, {0, 0, 0}, {0, 1, 0});
            clock.restart();
            TMyFont font(&owner);
            font.SetDefaults();
            font.SetEnabled(true);
            font.BuildFont(face, panel->DeviceContext());
            fontMs += Milliseconds(clock);
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        };
        view(bare.left, bare.rcLeft, skyLeft, fontLeft, "Times New Roman");
        view(bare.right, bare.rcRight, skyRight, fontRight, "Lucida Handwriting Kursiv");
        faces.reset();
        clock.restart();
        auto* lightLeft = new TMyLight(&owner);
        auto* lightRight = new TMyLight(&owner);
        auto* materialLeft = new TMyMaterial(&owner);
        auto* materialRight = new TMyMaterial(&owner);
        defaults.SetLightDefaults(&lightLeft);
        lightLeft->SetCutoff(90.0);
        lightLeft->SetSpotLight(true);
        defaults.SetLightDefaults(&lightRight);
        defaults.SetMaterialDefaults(&materialLeft);
        defaults.SetMaterialDefaults(&materialRight);
        lighting += Milliseconds(clock);
        state.PauseTiming();
        delete lightLeft;
        delete lightRight;
        delete materialLeft;
        delete materialRight;
        state.ResumeTiming();
    }
    const auto avg = [](double ms) {
        return benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    };
    state.counters["pictures_ms"] = avg(pictures);
    state.counters["contexts_ms"] = avg(contexts);
    state.counters["sky_left_ms"] = avg(skyLeft);
    state.counters["sky_right_ms"] = avg(skyRight);
    state.counters["font_left_ms"] = avg(fontLeft);
    state.counters["font_right_ms"] = avg(fontRight);
    state.counters["lights_materials_ms"] = avg(lighting);
}
BENCHMARK(BM_StartupSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
