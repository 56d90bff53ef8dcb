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
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace {

constexpr int kTriangles = 1000000;

// A bumpy sphere of about kTriangles triangles as binary STL, written once per run.
QString BumpySphereStl() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const int segments = int(std::sqrt(double(kTriangles)));
        const int rings = kTriangles / (2 * segments);
        std::vector<float> points;
        for (int i = 0; i <= rings; ++i) {
            const double theta = M_PI * i / rings;
            for (int j = 0; j < segments; ++j) {
                const double phi = 2 * M_PI * j / segments;
                const double r = 1 + 0.05 * std::sin(7 * theta) * std::sin(9 * phi);
                points.insert(points.end(), {float(r * std::sin(theta) * std::cos(phi)),
                                             float(r * std::cos(theta)),
                                             float(r * std::sin(theta) * std::sin(phi))});
            }
        }
        QByteArray bytes(80, ' ');
        const auto append = [&bytes](const void* data, std::size_t size) {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        };
        const std::uint32_t count = std::uint32_t(2 * rings * segments);
        append(&count, 4);
        const float normal[3] = {0, 0, 0};
        const std::uint16_t attribute = 0;
        for (int i = 0; i < rings; ++i) {
            for (int j = 0; j < segments; ++j) {
                const int a = i * segments + j;
                const int b = i * segments + (j + 1) % segments;
                const std::array<std::array<int, 3>, 2> triangles{
                    {{a, a + segments, b}, {b, a + segments, b + segments}}};
                for (const std::array<int, 3>& t : triangles) {
                    append(normal, sizeof normal);
                    for (int k = 0; k < 3; ++k) {
                        append(&points[std::size_t(t[k]) * 3], 12);
                    }
                    append(&attribute, 2);
                }
            }
        }
        QString file = folder.filePath("bumpy-sphere.stl");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            return QString();
        }
        return file;
    }();
    return path;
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
    const std::string path = BumpySphereStl().toStdString();
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(importer.ReadFile(path, 0));
    }
    state.counters["raw_import_peak_MB"] = PeakOfRunMb(
        {QCoreApplication::applicationFilePath(), "--raw-import", QString::fromStdString(path)});
}
BENCHMARK(BM_ModelRawImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 200-move drag posted at once while the model loads: the frames the window draws until the
// picture shows the last move (a load that blocked the window would leave the moves to pile up).
static void BM_DragBurstWhileLoading(benchmark::State& state) {
    constexpr int kMoves = 200;
    const QString path = BumpySphereStl();
    TForm1& form = ShownForm();
    form.ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                    {TModelLoader::ImportOption()});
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
    const QString path = BumpySphereStl();
    TForm1& form = ShownForm();
    form.ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                    {TModelLoader::ImportOption()});
    double growth = 0;
    for (auto _ : state) {
        QSignalSpy opened(&form, &TForm1::ModelOpened);
        // The window's growth: its peak during the open over what it used before (a model
        // already shown is replaced, so the first open counts).
        const double before = OwnMemoryMb("VmRSS");
        ResetOwnPeak();
        form.OpenModel(path);
        while (opened.isEmpty() || form.RenderPending()) {
            if (!form.ModelLoading() && opened.isEmpty()) {
                state.SkipWithError("the model did not open");
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        growth = std::max(growth, OwnMemoryMb("VmHWM") - before);
    }
    state.counters["window_growth_MB"] = growth;
    // The importing child as the window starts it, alone.
    state.counters["child_peak_MB"] =
        PeakOfRunMb({TWINCAM_BINARY_DIR "/twincam", TModelLoader::ImportOption(), "--", path});
}
BENCHMARK(BM_ModelOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A frame of both views with the model open (opened by BM_ModelOpen).
static void BM_ModelFrame(benchmark::State& state) {
    TForm1& form = ShownForm();
    if (!form.ModelShown()) {
        state.SkipWithError("no model open");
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
        ImportModelFile(BumpySphereStl().toStdString(), true, error);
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
        buffers.back()->Upload(*model);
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
