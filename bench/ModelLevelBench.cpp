// Large models while the camera moves and at rest: frames of both views with a 1 M and a 10 M
// triangle bumpy sphere open, beside the bare draw of the full mesh; from the open to the first
// picture and to the full mesh on screen; the automatic rotation's frames and CPU.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
#include "model/ModelBuffers.h"
#include "model/ModelImport.h"
#include "model/ModelLevels.h"
#include "model/ModelRenderer.h"
#include "platform/Panel.h"
#include "platform/TestHooks.h"

namespace {

const char* const kSizeNames[] = {"stl_1M", "stl_10M"};
const int kTriangles[] = {1000000, 10000000};

QString SphereStl(int size, TTriangleOrder order = kGridOrder) {
    return BumpySphereStl(kTriangles[size], order);
}

std::string SizeAndOrder(const benchmark::State& state) {
    return std::string(kSizeNames[state.range(0)]) + " " + kTriangleOrderNames[state.range(1)];
}

// The 1 M sphere in grid order, and the 10 M one in each order.
void SizesAndOrders(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({0, kGridOrder});
    for (const TTriangleOrder order : {kGridOrder, kHalvesOrder, kShuffledOrder}) {
        benchmark->Args({1, order});
    }
}

void Wait(const std::function<bool()>& done, int milliseconds = 600000) {
    WaitUntil(done, milliseconds);
}

bool AllLevelsIn(const TForm1& form) {
    const TModelRenderer* left = form.ModelRenderer(0);
    const TModelRenderer* right = form.ModelRenderer(1);
    if (left == nullptr || right == nullptr) {
        return false;
    }
    const std::size_t levels = LevelTriangleCounts(left->FullTriangles()).size();
    return left->LevelTriangles().size() == levels && right->LevelTriangles().size() == levels;
}

// The window with the sphere open and every level in; false when it did not open.
bool FormWithSphere(TForm1& form, int size) {
    const QString path = SphereStl(size);
    if (form.ModelPath() != path) {
        QSignalSpy opened(&form, &TForm1::ModelOpened);
        form.OpenModel(path);
        Wait([&] { return !opened.isEmpty() || !form.ModelLoading(); });
        if (opened.isEmpty()) {
            return false;
        }
    }
    Wait([&] { return AllLevelsIn(form); });
    Wait([&] { return !form.RenderPending(); });
    return AllLevelsIn(form);
}

bool FullShown(const TForm1& form) {
    const TModelRenderer* left = form.ModelRenderer(0);
    const TModelRenderer* right = form.ModelRenderer(1);
    return left->DrawnTriangles() == left->FullTriangles() &&
           right->DrawnTriangles() == right->FullTriangles();
}

// Both cameras a degree further about the vertical, as a slow drag turns them.
void TurnCameras(TForm1& form) {
    for (TCamera* camera : {form.CameraLeft, form.CameraRight}) {
        camera->RotateAboutAxis(AxisHorizontal, 1.0);
    }
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// A frame of both views while the camera turns: each view draws the level that fits the budget.
static void BM_ModelMovingFrame(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kSizeNames[size]);
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, size)) {
        state.SkipWithError("the model did not open");
        return;
    }
    // The level settles within a few frames of measuring.
    for (int frame = 0; frame < 10; ++frame) {
        TurnCameras(form);
        form.FormPaint();
    }
    for (auto _ : state) {
        TurnCameras(form);
        form.FormPaint();
    }
    state.counters["triangles_per_view"] = double(form.ModelRenderer(0)->DrawnTriangles());
    state.counters["full_triangles"] = double(form.ModelRenderer(0)->FullTriangles());
}
BENCHMARK(BM_ModelMovingFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of both views at rest: the full mesh, drawn in one piece.
static void BM_ModelStillFrame(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kSizeNames[size]);
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, size)) {
        state.SkipWithError("the model did not open");
        return;
    }
    form.DrawWholeFrame();
    for (auto _ : state) {
        form.DrawWholeFrame();
    }
    state.counters["triangles_per_view"] = double(form.ModelRenderer(0)->DrawnTriangles());
}
BENCHMARK(BM_ModelStillFrame)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The whole frame of the 1 M sphere with each background, and with the scene's objects hidden:
// the plain background and the gradient may cost at most 5 % over the sky box, the model alone
// must cost less.
static void BM_ModelFrameLook(benchmark::State& state) {
    static const char* const kLooks[] = {"sky", "plain", "gradient", "model_only"};
    const int look = int(state.range(0));
    state.SetLabel(kLooks[look]);
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, 0)) {
        state.SkipWithError("the model did not open");
        return;
    }
    TBackground background;
    background.kind = look == 1   ? TBackground::TKind::Plain
                      : look == 2 ? TBackground::TKind::Gradient
                                  : TBackground::TKind::Sky;
    form.SetBackground(background);
    form.SetModelOnly(look == 3);
    form.DrawWholeFrame();
    for (auto _ : state) {
        form.DrawWholeFrame();
    }
    form.SetBackground({});
    form.SetModelOnly(false);
}
BENCHMARK(BM_ModelFrameLook)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The same frame of the 1 M sphere with the model cut open (Q: across X through the point of
// rotation, back faces coloured), with a measure shown (line, points and its 3D text), and with
// both: next to BM_ModelStillFrame/0, each may cost at most 5 %.
static void BM_ModelStillFrameCutOrMeasured(benchmark::State& state) {
    const bool cut = state.range(0) != 1;
    const bool measured = state.range(0) != 0;
    state.SetLabel(std::string(kSizeNames[0]) + (cut ? " cut" : "") +
                   (measured ? " measured" : ""));
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, 0)) {
        state.SkipWithError("the model did not open");
        return;
    }
    if (cut) {
        form.CycleSectionPlane();
    }
    if (measured) {
        const QPoint centre = form.Panel1->rect().center();
        form.PickMeasurePoint(form.Panel1, centre.x() - 40, centre.y() - 20);
        form.PickMeasurePoint(form.Panel1, centre.x() + 40, centre.y() + 20);
        if (!form.Measure().Complete()) {
            state.SkipWithError("nothing to measure at the views' centre");
        }
    }
    form.DrawWholeFrame();
    for (auto _ : state) {
        form.DrawWholeFrame();
    }
    state.counters["triangles_per_view"] = double(form.ModelRenderer(0)->DrawnTriangles());
    while (form.SectionMode() != TSectionMode::Off) {
        form.CycleSectionPlane();
    }
    form.ClearMeasure();
}
BENCHMARK(BM_ModelStillFrameCutOrMeasured)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The frame at rest as the window draws it, in parts between turns of the event loop: from the
// camera's rest to the full mesh in both views.
static void BM_ModelStillFrameInParts(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kSizeNames[size]);
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, size)) {
        state.SkipWithError("the model did not open");
        return;
    }
    form.SetModelRestDelay(60000);
    for (auto _ : state) {
        state.PauseTiming();
        TurnCameras(form);
        form.FormPaint();
        state.ResumeTiming();
        form.SetModelRestDelay(0);
        Wait([&] { return !form.PartialFramePending() && FullShown(form); });
        form.SetModelRestDelay(60000);
    }
    form.SetModelRestDelay(150);
}
BENCHMARK(BM_ModelStillFrameInParts)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Input while the frame at rest is being drawn in parts: from a key that turns the cameras to
// the moving frame that shows it, and the longest the event loop did not turn meanwhile.
static void BM_ModelInputDuringRest(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kSizeNames[size]);
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, size)) {
        state.SkipWithError("the model did not open");
        return;
    }
    std::vector<double> latencies;
    double longestStall = 0;
    std::mt19937 random(7);
    for (auto _ : state) {
        TurnCameras(form);
        form.FormPaint();
        form.SetModelRestDelay(0);
        Wait([&] { return form.PartialFramePending(); });
        form.SetModelRestDelay(60000);
        // Somewhere inside the frame at rest.
        TStallWatch stalls(0);
        const int into = std::uniform_int_distribution<int>(0, 300)(random);
        Wait([] { return false; }, into);
        const std::uint64_t frames = form.FramesShown();
        QElapsedTimer took;
        took.start();
        QTest::keyClick(&form, Qt::Key_Left, Qt::ShiftModifier);
        Wait([&] { return form.FramesShown() > frames; });
        latencies.push_back(double(took.nsecsElapsed()) / 1e6);
        stalls.Stop();
        longestStall = std::max(longestStall, stalls.LongestMs());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["input_to_frame_median_ms"] = latencies[latencies.size() / 2];
    state.counters["input_to_frame_max_ms"] = latencies.back();
    state.counters["longest_stall_ms"] = longestStall;
    form.SetModelRestDelay(150);
}
BENCHMARK(BM_ModelInputDuringRest)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// The floor of a still frame: the full mesh's buffers drawn alone in both contexts.
static void BM_ModelFullDrawFloor(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kSizeNames[size]);
    TForm1& form = ShownForm();
    std::string error;
    std::optional<TModel> model = ImportModelFile(SphereStl(size).toStdString(), true, error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrawAloneInBothViews(state, form, *model);
}
BENCHMARK(BM_ModelFullDrawFloor)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// From the open (the importer started) to the first picture of the model in both views, and to
// the full mesh on screen after it; and the longest the window did not answer until that first
// picture (a timer's longest wait for its turn).
static void BM_ModelOpenToPicture(benchmark::State& state) {
    state.SetLabel(SizeAndOrder(state));
    const QString path = SphereStl(int(state.range(0)), TTriangleOrder(state.range(1)));
    TForm1& form = ShownForm();
    // A model shown before draws its full mesh once it rests: not part of this open.
    Wait([&] {
        const TModelRenderer* left = form.ModelRenderer(0);
        return left == nullptr ||
               (left->DrawnTriangles() == left->FullTriangles() && !form.RenderPending());
    });
    double firstPicture = 0;
    double fullMesh = 0;
    double longestStall = 0;
    for (auto _ : state) {
        QSignalSpy opened(&form, &TForm1::ModelOpened);
        // Counted before the open: the first frame may come within the wait for the open.
        const std::uint64_t frames = form.FramesShown();
        QElapsedTimer took;
        took.start();
        TStallWatch stalls;
        form.OpenModel(path);
        Wait([&] { return !opened.isEmpty() || !form.ModelLoading(); });
        if (opened.isEmpty()) {
            state.SkipWithError("the model did not open");
            return;
        }
        Wait([&] { return form.FramesShown() > frames; });
        firstPicture = double(took.nsecsElapsed()) / 1e9;
        stalls.Stop();
        longestStall = std::max(longestStall, stalls.LongestMs());
        Wait([&] {
            const TModelRenderer* left = form.ModelRenderer(0);
            const TModelRenderer* right = form.ModelRenderer(1);
            return left->DrawnTriangles() == left->FullTriangles() &&
                   right->DrawnTriangles() == right->FullTriangles() && !form.RenderPending();
        });
        fullMesh = double(took.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        Wait([&] { return AllLevelsIn(form); });
        state.ResumeTiming();
    }
    state.counters["first_picture_s"] = firstPicture;
    state.counters["full_mesh_s"] = fullMesh;
    state.counters["longest_stall_ms"] = longestStall;
}
BENCHMARK(BM_ModelOpenToPicture)
    ->Apply(SizesAndOrders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The import child alone, as the window starts it, the file in the page cache.
static void BM_ModelImportChild(benchmark::State& state) {
    state.SetLabel(SizeAndOrder(state));
    const QString path = SphereStl(int(state.range(0)), TTriangleOrder(state.range(1)));
    if (path.isEmpty() || ImportChildSeconds(path) < 0) {
        state.SkipWithError("the sphere could not be written or read");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        seconds = ImportChildSeconds(path);
    }
    state.counters["import_child_s"] = seconds;
}
BENCHMARK(BM_ModelImportChild)
    ->Apply(SizesAndOrders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The automatic rotation about Y for five seconds with the 1 M model open: frames per second
// and the share of one core the program used.
static void BM_ModelAutoRotation(benchmark::State& state) {
    TForm1& form = ShownForm();
    if (!FormWithSphere(form, 0)) {
        state.SkipWithError("the model did not open");
        return;
    }
    double fps = 0;
    double cpu = 0;
    for (auto _ : state) {
        const std::uint64_t frames = form.FramesShown();
        const double cpuBefore = CpuSeconds();
        QElapsedTimer took;
        took.start();
        form.AutoRotateY = true;
        form.Timer1->start();
        QEventLoop turning;
        QTimer::singleShot(5000, &turning, &QEventLoop::quit);
        turning.exec();
        form.Timer1->stop();
        form.AutoRotateY = false;
        const double seconds = double(took.nsecsElapsed()) / 1e9;
        fps = double(form.FramesShown() - frames) / seconds;
        cpu = (CpuSeconds() - cpuBefore) / seconds;
    }
    state.counters["frames_per_s"] = fps;
    state.counters["cpu_cores"] = cpu;
    state.counters["triangles_per_view"] = double(form.ModelRenderer(0)->DrawnTriangles());
}
BENCHMARK(BM_ModelAutoRotation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Making the levels off the window's thread: the coarsest first, made fast, then all of them.
static void BM_ModelLevelsMade(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kSizeNames[size]);
    std::string error;
    const std::optional<TModel> model = ImportModelFile(SphereStl(size).toStdString(), true, error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    const TModelView view = ViewOf(*model);
    double coarsest = 0;
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        benchmark::DoNotOptimize(SimplifiedModel(view, kCoarsestLevelTriangles, true));
        coarsest = double(took.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(MakeModelLevels(view));
    }
    state.counters["coarsest_s"] = coarsest;
}
BENCHMARK(BM_ModelLevelsMade)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The full 1 M mesh drawn alone in both views, its triangles in the file's order, in the order
// meshoptimizer's vertex cache optimisation gives, shuffled (a badly ordered file), and shuffled
// then optimised: what ordering the full mesh would win.
static void BM_ModelTriangleOrder(benchmark::State& state) {
    const char* const kOrders[] = {"file", "optimised", "shuffled", "shuffled_optimised"};
    const int order = int(state.range(0));
    state.SetLabel(kOrders[order]);
    TForm1& form = ShownForm();
    std::string error;
    std::optional<TModel> model = ImportModelFile(SphereStl(0).toStdString(), true, error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (TModelMesh& mesh : model->meshes) {
        std::vector<std::uint32_t>& indices = mesh.indices;
        if (order >= 2) {
            std::vector<std::size_t> triangles(indices.size() / 3);
            std::iota(triangles.begin(), triangles.end(), 0);
            std::shuffle(triangles.begin(), triangles.end(), std::mt19937(1));
            std::vector<std::uint32_t> shuffled;
            shuffled.reserve(indices.size());
            for (const std::size_t t : triangles) {
                shuffled.insert(shuffled.end(), &indices[t * 3], &indices[t * 3 + 3]);
            }
            indices = std::move(shuffled);
        }
        if (order % 2 == 1) {
            meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(),
                                        mesh.VertexCount());
        }
        state.counters["acmr"] =
            meshopt_analyzeVertexCache(indices.data(), indices.size(), mesh.VertexCount(), 16, 0, 0)
                .acmr;
    }
    DrawAloneInBothViews(state, form, *model);
}
BENCHMARK(BM_ModelTriangleOrder)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
