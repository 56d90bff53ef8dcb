// Point clouds of 10 M and 100 M points: the import child alone beside CloudCompare's whole open of
// the same file, 10 M points of text, from the open to the first picture and to the whole cloud
// on screen with the window's and the child's memory, and a moving frame of both views.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "camera/Camera.h"
#include "model/ModelLoader.h"
#include "model/ModelRenderer.h"

namespace {

const char* const kCloudNames[] = {"ply_10M", "ply_100M"};
const std::int64_t kCloudPoints[] = {10000000, 100000000};

// A noisy terrain with colours by height, written point by point: the writer holds no cloud.
class TTerrain {
  public:
    explicit TTerrain(std::uint64_t seed) : state_(seed) {}
    void Next(float xyz[3], std::uint8_t rgb[3]) {
        const double x = Uniform() * 1000.0;
        const double y = Uniform() * 1000.0;
        const double z = 40.0 * std::sin(x / 90.0) * std::cos(y / 70.0) + 5.0 * Uniform();
        xyz[0] = float(x);
        xyz[1] = float(y);
        xyz[2] = float(z);
        const double share = (z + 45.0) / 90.0;
        rgb[0] = std::uint8_t(std::clamp(share, 0.0, 1.0) * 255.0);
        rgb[1] = std::uint8_t(std::clamp(1.0 - std::abs(share - 0.5) * 2.0, 0.0, 1.0) * 255.0);
        rgb[2] = std::uint8_t(std::clamp(1.0 - share, 0.0, 1.0) * 255.0);
    }

  private:
    double Uniform() {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return double((z ^ (z >> 31)) >> 11) / double(std::uint64_t(1) << 53);
    }
    std::uint64_t state_;
};

bool WriteCloud(const QString& path, std::int64_t points, bool text) {
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (out == nullptr) {
        return false;
    }
    if (!text) {
        std::fprintf(out,
                     "ply\nformat binary_little_endian 1.0\nelement vertex %lld\n"
                     "property float x\nproperty float y\nproperty float z\n"
                     "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n",
                     static_cast<long long>(points));
    }
    TTerrain terrain(42);
    bool ok = true;
    for (std::int64_t i = 0; i < points && ok; ++i) {
        float xyz[3];
        std::uint8_t rgb[3];
        terrain.Next(xyz, rgb);
        if (text) {
            ok = std::fprintf(out, "%.3f %.3f %.3f %d %d %d\n", double(xyz[0]), double(xyz[1]),
                              double(xyz[2]), rgb[0], rgb[1], rgb[2]) > 0;
        } else {
            ok = std::fwrite(xyz, sizeof xyz, 1, out) == 1 && std::fwrite(rgb, 3, 1, out) == 1;
        }
    }
    return std::fclose(out) == 0 && ok;
}

// Written once per run into a folder removed at its end; empty when it could not be written.
QString Cloud(std::int64_t points, bool text = false) {
    static QTemporaryDir folder;
    static std::map<std::pair<std::int64_t, bool>, QString> written;
    const auto key = std::make_pair(points, text);
    if (written.count(key) != 0) {
        return written[key];
    }
    const QString path =
        folder.filePath(QString("terrain-%1.%2").arg(points).arg(text ? "xyz" : "ply"));
    if (!WriteCloud(path, points, text)) {
        QFile::remove(path);
        return {};
    }
    return written[key] = path;
}

// CloudCompare's command line, opening the file and nothing else; negative where it is missing.
double CloudCompareSeconds(const QString& path) {
    const QString program = QStandardPaths::findExecutable("CloudCompare");
    if (program.isEmpty()) {
        return -1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return RunSeconds(program, {"-SILENT", "-AUTO_SAVE", "OFF", "-O", path}, environment);
}

void Wait(const std::function<bool()>& done) {
    WaitUntil(done);
}

bool WholeCloudShown(const TForm1& form) {
    const TModelRenderer* left = form.ModelRenderer(0);
    const TModelRenderer* right = form.ModelRenderer(1);
    return left != nullptr && right != nullptr && left->DrawnTriangles() == left->FullTriangles() &&
           right->DrawnTriangles() == right->FullTriangles() && !form.RenderPending() &&
           !form.PartialFramePending();
}

void ForgetModel(TForm1& form) {
    // A model shown before draws its whole frame once it rests: not part of this open.
    Wait([&] { return form.ModelRenderer(0) == nullptr || WholeCloudShown(form); });
}

}  // namespace

int WriteTerrainCloud(const char* points, const char* path) {
    const QString file = QString::fromLocal8Bit(path);
    return WriteCloud(file, std::atoll(points), file.endsWith(".xyz")) ? 0 : 1;
}

// The import child alone (read, shuffle, answer written), whole process, beside CloudCompare's
// whole-process open of the same binary PLY.
static void BM_CloudImportBesideCloudCompare(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kCloudNames[size]);
    const QString path = Cloud(kCloudPoints[size]);
    if (path.isEmpty()) {
        state.SkipWithError("the cloud was not written");
        return;
    }
    ImportChildSeconds(path);  // the file into the page cache
    double child = 0;
    for (auto _ : state) {
        child = ImportChildSeconds(path);
    }
    const double peer = CloudCompareSeconds(path);
    state.counters["import_child_s"] = child;
    state.counters["cloudcompare_s"] = peer;
    state.counters["ratio"] = peer > 0 ? child / peer : -1;
}
BENCHMARK(BM_CloudImportBesideCloudCompare)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// 10 M points as XYZ text with colours, the import child alone.
static void BM_CloudTextImport(benchmark::State& state) {
    const QString path = Cloud(kCloudPoints[0], true);
    if (path.isEmpty()) {
        state.SkipWithError("the cloud was not written");
        return;
    }
    ImportChildSeconds(path);
    for (auto _ : state) {
        if (ImportChildSeconds(path) < 0) {
            state.SkipWithError("the import failed");
            return;
        }
    }
}
BENCHMARK(BM_CloudTextImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From the open to the first picture in both views and to the whole cloud on screen; the longest
// the window did not answer meanwhile; the window's and the child's resident memory together,
// sampled every 0.1 s, above the empty window's.
static void BM_CloudOpenToPicture(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(kCloudNames[size]);
    const QString path = Cloud(kCloudPoints[size]);
    TForm1& form = ShownForm();
    ForgetModel(form);
    ImportChildSeconds(path);
    double firstPicture = 0;
    double whole = 0;
    double longestStall = 0;
    double peak = 0;
    double before = 0;
    for (auto _ : state) {
        before = WindowAndChildrenMb();
        peak = before;
        QSignalSpy opened(&form, &TForm1::ModelOpened);
        // Counted before the open: the first frame may come within the wait for the open.
        const std::uint64_t frames = form.FramesShown();
        QElapsedTimer took;
        took.start();
        TStallWatch stalls;
        QTimer samples;
        samples.setInterval(100);
        QObject::connect(&samples, &QTimer::timeout,
                         [&] { peak = std::max(peak, WindowAndChildrenMb()); });
        samples.start();
        form.OpenModel(path);
        Wait([&] { return !opened.isEmpty() || !form.ModelLoading(); });
        if (opened.isEmpty()) {
            state.SkipWithError("the cloud did not open");
            return;
        }
        Wait([&] { return form.FramesShown() > frames; });
        firstPicture = double(took.nsecsElapsed()) / 1e9;
        Wait([&] { return WholeCloudShown(form); });
        whole = double(took.nsecsElapsed()) / 1e9;
        stalls.Stop();
        longestStall = std::max(longestStall, stalls.LongestMs());
        samples.stop();
        peak = std::max(peak, WindowAndChildrenMb());
    }
    state.counters["first_picture_s"] = firstPicture;
    state.counters["whole_cloud_s"] = whole;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["peak_above_empty_MB"] = peak - before;
    // Position and colour, 16 bytes a point.
    state.counters["points_own_MB"] = double(kCloudPoints[size]) * 16 / (1024.0 * 1024.0);
}
BENCHMARK(BM_CloudOpenToPicture)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A frame of both views while the camera turns: each draws the first part of the points that
// fits the budget. The second argument: eye-dome lighting on (1) or off (0).
static void BM_CloudMovingFrame(benchmark::State& state) {
    const int size = int(state.range(0));
    state.SetLabel(QString("%1, eye-dome lighting %2")
                       .arg(kCloudNames[size], state.range(1) != 0 ? "on" : "off")
                       .toStdString());
    const QString path = Cloud(kCloudPoints[size]);
    TForm1& form = ShownForm();
    if (form.ModelPath() != path) {
        QSignalSpy opened(&form, &TForm1::ModelOpened);
        form.OpenModel(path);
        Wait([&] { return !opened.isEmpty() || !form.ModelLoading(); });
        if (opened.isEmpty()) {
            state.SkipWithError("the cloud did not open");
            return;
        }
    }
    Wait([&] { return WholeCloudShown(form); });
    form.SetEyeDomeLighting(state.range(1) != 0);
    const auto turn = [&form] {
        for (TCamera* camera : {form.CameraLeft, form.CameraRight}) {
            camera->RotateAboutAxis(AxisHorizontal, 1.0);
        }
        form.FormPaint();
    };
    for (int frame = 0; frame < 10; ++frame) {
        turn();
    }
    for (auto _ : state) {
        turn();
    }
    state.counters["points_per_view"] = double(form.ModelRenderer(0)->DrawnTriangles());
    state.counters["all_points"] = double(form.ModelRenderer(0)->FullTriangles());
    form.SetEyeDomeLighting(true);
}
BENCHMARK(BM_CloudMovingFrame)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
