// Models: opening a 1 M-triangle file until it shows, beside the import library's own raw
// import of it; and a frame with it open, beside a bare draw of the same buffers. A picture of a
// 1 M and a 10 M-triangle file written by the program beside one written by f3d (a peer viewer),
// and the memory a 10 M-triangle file takes, beside f3d's.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
#include "model/ModelBuffers.h"
#include "model/ModelImport.h"
#include "model/ModelLevels.h"
#include "model/ModelLoader.h"
#include "model/ModelRenderer.h"
#include "platform/TestHooks.h"
#include "tests/ModelFiles.h"

namespace {

// The files the benchmarks open, written once per run: a bumpy sphere of 1 M triangles as binary
// STL and as binary PLY, and one of 100 k triangles with normals and a texture as glTF.
enum TBenchModel { kSphereStl, kSpherePly, kTexturedGlb };

QImage Checkerboard() {
    QImage picture(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y,
                             (x / 64 + y / 64) % 2 != 0 ? qRgb(200, 60, 40) : qRgb(240, 230, 200));
        }
    }
    return picture;
}

QString BenchModel(TBenchModel kind) {
    static QTemporaryDir folder;
    static std::map<TBenchModel, QString> written;
    if (written.count(kind) != 0) {
        return written[kind];
    }
    QByteArray bytes;
    QString name;
    switch (kind) {
        case kSphereStl:
            bytes = ModelFiles::StlBinary(ModelFiles::BumpySphere(1000000, false));
            name = "bumpy-sphere.stl";
            break;
        case kSpherePly:
            bytes = ModelFiles::PlyBinary(ModelFiles::BumpySphere(1000000, false));
            name = "bumpy-sphere.ply";
            break;
        case kTexturedGlb:
            bytes = ModelFiles::Glb(ModelFiles::BumpySphere(100000, true), Checkerboard());
            name = "textured-sphere.glb";
            break;
    }
    QFile out(folder.filePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        return {};
    }
    return written[kind] = out.fileName();
}

const char* const kModelNames[] = {"stl_1M", "ply_1M", "glb_100k_textured"};

// Opens the file and waits until both views show it; false when it did not open.
bool OpenUntilShown(TForm1& form, const QString& path) {
    QSignalSpy opened(&form, &TForm1::ModelOpened);
    form.OpenModel(path);
    WaitUntil([&] { return !opened.isEmpty() || !form.ModelLoading(); }, 600000);
    if (opened.isEmpty()) {
        return false;
    }
    WaitUntil([&] { return !form.RenderPending(); }, 600000);
    return true;
}

// Runs a program to its end; its peak memory, or -1 when it failed.
double PeakOfRunMb(const QStringList& command) {
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), QStringList{"--peak-of"} + command);
    if (!run.waitForFinished(600000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        return -1;
    }
    return run.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

// The peer viewer's command for a picture of `model` as large as ours (it needs a display: the
// one the benchmarks run under); empty when it is not installed.
QStringList F3dPicture(const QString& model, const QString& picture) {
    const QString f3d = QStandardPaths::findExecutable("f3d");
    if (f3d.isEmpty()) {
        return {};
    }
    return {f3d, model, "--output", picture, "--resolution", "661,465"};
}

// Both views hold the model and every level of it.
bool AllLevelsIn(const TForm1& form) {
    for (int view = 0; view < 2; ++view) {
        const TModelRenderer* renderer = form.ModelRenderer(view);
        if (renderer == nullptr || renderer->LevelTriangles().size() !=
                                       LevelTriangleCounts(renderer->FullTriangles()).size()) {
            return false;
        }
    }
    return true;
}

const int kOutputTriangles[] = {1000000, 10000000};
const char* const kOutputNames[] = {"stl_1M", "stl_10M"};

}  // namespace

// `twincam FILE --output PIC.png` beside `f3d FILE --output PIC.png`, each from its start to its
// end, in turn; the time is ours, the counters give both and their ratio.
static void BM_OutputBesideF3d(benchmark::State& state) {
    const auto size = std::size_t(state.range(0));
    state.SetLabel(kOutputNames[size]);
    const QString model = BumpySphereStl(kOutputTriangles[size]);
    QTemporaryDir pictures;
    const QStringList f3d = F3dPicture(model, pictures.filePath("f3d.png"));
    if (model.isEmpty() || f3d.isEmpty()) {
        state.SkipWithError(model.isEmpty() ? "the model was not written" : "f3d is not installed");
        return;
    }
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const double twincam = RunSeconds(TWINCAM_BINARY_DIR "/twincam",
                                          {model, "--output", pictures.filePath("twincam.png")});
        const double peer = RunSeconds(f3d.first(), f3d.mid(1));
        if (twincam < 0 || peer < 0) {
            state.SkipWithError(twincam < 0 ? "twincam wrote no picture" : "f3d wrote no picture");
            return;
        }
        state.SetIterationTime(twincam);
        ours += twincam;
        theirs += peer;
    }
    const auto runs = double(state.iterations());
    state.counters["twincam_s"] = ours / runs;
    state.counters["f3d_s"] = theirs / runs;
    state.counters["twincam_per_f3d"] = ours / theirs;
}
BENCHMARK(BM_OutputBesideF3d)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_OutputBesideF3d)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// The 10 M-triangle file opened five times in a row in the window, each time until both views show
// it with all its levels. The window's memory after each open (it must not grow), its peak, the
// importing child's peak alone, and the peak of both: the child ends before the window takes the
// model, so that is the larger of the window's peak and its memory before the open plus the
// child's. The sum of both as sampled every 0.1 s: over the first open (into the window as the
// benchmarks before left it), and over all five, each with the model before still shown. Beside
// them f3d's peak writing a picture of the same file.
static void BM_LargeModelMemory(benchmark::State& state) {
    const QString model = BumpySphereStl(kOutputTriangles[1]);
    if (model.isEmpty()) {
        state.SkipWithError("the model was not written");
        return;
    }
    TForm1& form = ShownForm();
    double windowPeak = 0;
    double both = 0;
    std::vector<double> after;
    const double childPeak =
        PeakOfRunMb({TWINCAM_BINARY_DIR "/twincam", TModelLoader::ImportOption(), "--", model});
    std::vector<double> sampled;
    for (auto _ : state) {
        for (int open = 0; open < 5; ++open) {
            const double before = ResidentMb();
            ResetOwnPeak();
            double sampledPeak = WindowAndChildrenMb();
            QTimer samples;
            samples.setInterval(100);
            QObject::connect(&samples, &QTimer::timeout,
                             [&] { sampledPeak = std::max(sampledPeak, WindowAndChildrenMb()); });
            samples.start();
            if (!OpenUntilShown(form, model)) {
                state.SkipWithError("the model did not open");
                return;
            }
            WaitUntil([&] { return AllLevelsIn(form) && !form.RenderPending(); }, 600000);
            samples.stop();
            sampled.push_back(sampledPeak);
            const double peak = StatusMb("self", "VmHWM");
            windowPeak = std::max(windowPeak, peak);
            both = std::max({both, peak, before + childPeak});
            after.push_back(ResidentMb());
        }
    }
    QTemporaryDir pictures;
    const QStringList f3d = F3dPicture(model, pictures.filePath("f3d.png"));
    state.counters["window_peak_MB"] = windowPeak;
    state.counters["child_peak_MB"] = childPeak;
    state.counters["window_and_child_peak_MB"] = both;
    if (!sampled.empty()) {
        state.counters["sampled_peak_first_open_MB"] = sampled.front();
        state.counters["sampled_peak_MB"] = *std::max_element(sampled.begin(), sampled.end());
    }
    state.counters["f3d_peak_MB"] = f3d.isEmpty() ? -1 : PeakOfRunMb(f3d);
    state.counters["output_peak_MB"] = PeakOfRunMb(
        {TWINCAM_BINARY_DIR "/twincam", model, "--output", pictures.filePath("twincam.png")});
    for (std::size_t open = 0; open < after.size(); ++open) {
        state.counters["after_open_" + std::to_string(open + 1) + "_MB"] = after[open];
    }
    state.counters["growth_over_opens_MB"] = after.empty() ? 0 : after.back() - after.front();
}
BENCHMARK(BM_LargeModelMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor of a load: the library reads the file, no post-processing.
static void BM_ModelRawImport(benchmark::State& state) {
    const auto kind = TBenchModel(state.range(0));
    state.SetLabel(kModelNames[kind]);
    const std::string path = BenchModel(kind).toStdString();
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(importer.ReadFile(path, 0));
    }
    state.counters["raw_import_peak_MB"] = PeakOfRunMb(
        {QCoreApplication::applicationFilePath(), "--raw-import", QString::fromStdString(path)});
}
BENCHMARK(BM_ModelRawImport)
    ->DenseRange(kSphereStl, kTexturedGlb)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A 200-move drag posted at once while the model loads: the frames the window draws until the
// picture shows the last move (a load that blocked the window would leave the moves to pile up).
static void BM_DragBurstWhileLoading(benchmark::State& state) {
    constexpr int kMoves = 200;
    const QString path = BenchModel(kSphereStl);
    TForm1& form = ShownForm();
    QWindow* surface = NativeWindowOf(form.DCLeft);
    const QPoint start(100, 100);
    std::uint64_t mostFrames = 0;
    int duringLoad = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.OpenModel(path);
        QTest::mousePress(surface, Qt::RightButton, {}, start);
        QCoreApplication::processEvents();
        TMoveCounter counter(form, kMoves);
        surface->installEventFilter(&counter);
        const std::uint64_t framesBefore = form.FramesShown();
        state.ResumeTiming();
        PostDragMoves(surface, kMoves);
        WaitUntil([&] { return counter.Settled(); }, 120000);
        state.PauseTiming();
        duringLoad += form.ModelLoading() ? 1 : 0;
        mostFrames = std::max(mostFrames, form.FramesShown() - framesBefore);
        surface->removeEventFilter(&counter);
        QTest::mouseRelease(surface, Qt::RightButton, {}, start);
        while (form.ModelLoading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (!counter.Settled()) {
            state.SkipWithError("the picture never showed the last move");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["frames_to_settle"] = double(mostFrames);
    state.counters["settled_while_loading"] = duringLoad;
}
BENCHMARK(BM_DragBurstWhileLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From the open to the model in both views on screen.
static void BM_ModelOpen(benchmark::State& state) {
    const auto kind = TBenchModel(state.range(0));
    state.SetLabel(kModelNames[kind]);
    const QString path = BenchModel(kind);
    TForm1& form = ShownForm();
    double growth = 0;
    for (auto _ : state) {
        // The window's growth: its peak during the open over what it used before (the model
        // shown before is replaced).
        const double before = ResidentMb();
        ResetOwnPeak();
        if (!OpenUntilShown(form, path)) {
            state.SkipWithError("the model did not open");
            return;
        }
        growth = std::max(growth, StatusMb("self", "VmHWM") - before);
    }
    state.counters["window_growth_MB"] = growth;
    // The importing child as the window starts it, alone.
    state.counters["child_peak_MB"] =
        PeakOfRunMb({TWINCAM_BINARY_DIR "/twincam", TModelLoader::ImportOption(), "--", path});
}
BENCHMARK(BM_ModelOpen)
    ->DenseRange(kSphereStl, kTexturedGlb)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A frame of both views with the 1 M-triangle model open, the full mesh drawn.
static void BM_ModelFrame(benchmark::State& state) {
    TForm1& form = ShownForm();
    const QString path = BenchModel(kSphereStl);
    if (form.ModelPath() != path && !OpenUntilShown(form, path)) {
        state.SkipWithError("the model did not open");
        return;
    }
    for (auto _ : state) {
        form.DrawWholeFrame();
    }
}
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of that frame: the same model's buffers drawn alone in both contexts.
static void BM_BareModelDraw(benchmark::State& state) {
    TForm1& form = ShownForm();
    std::string error;
    const std::optional<TModel> model =
        ImportModelFile(BenchModel(kSphereStl).toStdString(), true, error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrawAloneInBothViews(state, form, *model);
}
BENCHMARK(BM_BareModelDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
