// Models: opening a 1 M-triangle file until it shows, beside the import library's own raw
// import of it; and a frame with it open, beside a bare draw of the same buffers.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <array>
#include <cstdint>
#include <cstring>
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
#include "model/ModelLoader.h"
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
    while (opened.isEmpty() || form.RenderPending()) {
        if (!form.ModelLoading() && opened.isEmpty()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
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

// A line of /proc/self/status, in MB: "VmRSS" now, "VmHWM" the peak since the last reset.
double OwnMemoryMb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':')) {
            return line.mid(qsizetype(std::strlen(field)) + 1)
                       .trimmed()
                       .split(' ')
                       .first()
                       .toDouble() /
                   1024.0;
        }
    }
    return -1;
}

// From here on VmHWM counts from the memory in use now.
void ResetOwnPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

}  // namespace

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
        QElapsedTimer waited;
        waited.start();
        while (!counter.Settled() && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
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
        const double before = OwnMemoryMb("VmRSS");
        ResetOwnPeak();
        if (!OpenUntilShown(form, path)) {
            state.SkipWithError("the model did not open");
            return;
        }
        growth = std::max(growth, OwnMemoryMb("VmHWM") - before);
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

// A frame of both views with the 1 M-triangle model open.
static void BM_ModelFrame(benchmark::State& state) {
    TForm1& form = ShownForm();
    const QString path = BenchModel(kSphereStl);
    if (form.ModelPath() != path && !OpenUntilShown(form, path)) {
        state.SkipWithError("the model did not open");
        return;
    }
    for (auto _ : state) {
        form.FormPaint();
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
    const struct {
        TDeviceContext dc;
        TRenderingContext rc;
    } views[] = {{form.DCLeft, form.RCLeft}, {form.DCRight, form.RCRight}};
    std::vector<std::unique_ptr<TModelBuffers>> buffers;
    for (const auto& view : views) {
        MakeCurrent(view.dc, view.rc);
        buffers.push_back(std::make_unique<TModelBuffers>());
        buffers.back()->Upload(ViewOf(*model));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < 2; ++i) {
            MakeCurrent(views[i].dc, views[i].rc);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            form.CameraLeft->ApplyView();
            buffers[i]->Draw();
            glFinish();
            SwapBuffers(views[i].dc);
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        MakeCurrent(views[i].dc, views[i].rc);
        buffers[i].reset();
    }
}
BENCHMARK(BM_BareModelDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
