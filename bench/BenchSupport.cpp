/*
 * Gives the benchmarks a window to measure, input to feed it and figures to read. One window is
 * built on first use and shared until it is released; whoever asks for it gets it at a known size,
 * with its views exposed or the wait for them run out. Test meshes are written by a second run of
 * this same program and kept for reuse. Memory is read from /proc, and other programs are timed
 * from start to exit.
 */
#include "bench/BenchSupport.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelBuffers.h"
#include "model/ModelLoader.h"
#include "platform/Panel.h"
#include "platform/TestHooks.h"
#include "tests/ModelFiles.h"

namespace {
// Empty until ShownForm builds it; references handed out end with ReleaseShownForm.
std::unique_ptr<TForm1> shownForm;
}

// A blocked event loop delays the tick, so the longest gap between two ticks shows the longest
// stall. The gap includes the interval itself: an idle loop reports about intervalMs, not 0.
TStallWatch::TStallWatch(int intervalMs) {
    sinceTick_.start();
    ticks_.setInterval(intervalMs);
    QObject::connect(&ticks_, &QTimer::timeout, [this] {
        longestMs_ = std::max(longestMs_, double(sinceTick_.nsecsElapsed()) / 1e6);
        sinceTick_.restart();
    });
    ticks_.start();
}

// Linux gives these fields in kB: a line "VmRSS: 204800 kB" yields 204800 / 1024 = 200. A process
// that has ended, or a field that is not there, counts as 0.
double StatusMb(const QString& pid, const char* field) {
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(name.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Writing 5 here makes Linux set the peak resident size back to the present one, so a peak read
// later covers only what came after. If the file does not open, the old peak stays.
void ResetOwnPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

namespace {

// Exposure arrives as events, so they must be processed while waiting. After 5 s it returns all
// the same, without telling the caller.
void WaitUntilBothViewsShow(TForm1& form) {
    QElapsedTimer waited;
    waited.start();
    while (!(IsExposed(form.DCLeft) && IsExposed(form.DCRight)) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace

TForm1& ShownForm() {
    if (!shownForm) {
        shownForm = std::make_unique<TForm1>();
        shownForm->Timer1->stop();
        // Not this program: it would run the benchmarks as the importer.
        shownForm->ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                              {TModelLoader::ImportOption()});
        shownForm->show();
        WaitUntilBothViewsShow(*shownForm);
        // What start-up leaves for idle time would run between the measured frames.
        shownForm->FinishDeferredWork();
    }
    // Brings a window that an earlier benchmark resized back to the standard size. ShownFormAt
    // calls back here only while there is no window, so the two do not call each other endlessly.
    return ShownFormAt(TForm1::kClientWidth, TForm1::kClientHeight);
}

TForm1& ShownFormAt(int width, int height) {
    if (!shownForm) {
        ShownForm();
    }
    if (shownForm->size() != QSize(width, height)) {
        shownForm->resize(width, height);
        QElapsedTimer waited;
        waited.start();
        // The native window follows the widget's new size only as events are processed.
        while (NativeWindowOf(shownForm->DCLeft)->height() != shownForm->Panel1->height() &&
               waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    WaitUntilBothViewsShow(*shownForm);
    QCoreApplication::processEvents();
    return *shownForm;
}

// A widget must not outlive the application object, and a static one would last until after main
// returns; hence the explicit release.
void ReleaseShownForm() {
    shownForm.reset();
}

// The filter sees a move before its receiver does, so the count taken at the last move of the
// burst excludes any frame that move causes. Returning false lets the event go on.
bool TMoveCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseMove && ++moves_ == burst_) {
        framesAtLast_ = form_.FramesShown();
    }
    return false;
}

// With 12 frames shown when the last move came in, the 13th settles it.
bool TMoveCounter::Settled() const {
    return moves_ >= burst_ && form_.FramesShown() > framesAtLast_;
}

// The moves are only queued; Qt owns and deletes them. Neighbouring positions always differ: move
// 1 is at (101, 101), move 40 at (100, 105). No press or release is posted.
void PostDragMoves(QWindow* surface, int moves) {
    const QPoint start(100, 100);
    for (int i = 1; i <= moves; ++i) {
        const QPointF at(start.x() + i % 40, start.y() + i % 7);
        QCoreApplication::postEvent(
            surface, new QMouseEvent(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                                     Qt::RightButton, Qt::NoModifier));
    }
}

// Each mesh is written once per count and order, and its file goes with the static folder at exit.
// The child builds the mesh, so its memory never burdens this process. A failure returns an empty
// path and is not remembered, so the next call tries again.
QString BumpySphereStl(int triangles, TTriangleOrder order) {
    static QTemporaryDir folder;
    static std::map<std::pair<int, TTriangleOrder>, QString> written;
    const auto key = std::pair(triangles, order);
    if (written.count(key) != 0) {
        return written[key];
    }
    const char* const orderName = kTriangleOrderNames[order];
    const QString path =
        folder.filePath(QString("bumpy-sphere-%1-%2.stl").arg(triangles).arg(orderName));
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
                 {"--write-bumpy-sphere", QString::number(triangles), path, orderName});
    if (!writer.waitForFinished(600000) || writer.exitStatus() != QProcess::NormalExit ||
        writer.exitCode() != 0) {
        // A child that failed midway may have left part of a file.
        QFile::remove(path);
        return {};
    }
    return written[key] = path;
}

namespace {

// The triangles (three indices each) in `order`.
void Reorder(std::vector<std::uint32_t>& indices, const std::string& order) {
    const std::size_t triangles = indices.size() / 3;
    std::vector<std::size_t> sequence(triangles);
    std::iota(sequence.begin(), sequence.end(), std::size_t(0));
    if (order == "halves") {
        // Even triangles first, then odd ones: six become 0 2 4 1 3 5.
        std::stable_partition(sequence.begin(), sequence.end(),
                              [](std::size_t t) { return t % 2 == 0; });
    } else if (order == "shuffled") {
        // The fixed seed repeats the same order on each run.
        std::shuffle(sequence.begin(), sequence.end(), std::mt19937_64(20261218));
    }
    std::vector<std::uint32_t> reordered(indices.size());
    for (std::size_t i = 0; i < triangles; ++i) {
        // Whole triangles move; the order of their corners, and so their winding, stays.
        std::copy_n(&indices[sequence[i] * 3], 3, &reordered[i * 3]);
    }
    indices = std::move(reordered);
}

}  // namespace

// The result is the child's exit code, which BumpySphereStl checks: 2 for an unknown order, 1 for
// a file not fully written.
int WriteBumpySphereStl(const char* triangles, const char* path, const char* order) {
    const std::string orderName = order;
    if (std::find(std::begin(kTriangleOrderNames), std::end(kTriangleOrderNames), orderName) ==
        std::end(kTriangleOrderNames)) {
        return 2;
    }
    ModelFiles::TMeshArrays sphere = ModelFiles::BumpySphere(std::atoi(triangles), false);
    Reorder(sphere.indices, orderName);
    const QByteArray bytes = ModelFiles::StlBinary(sphere);
    QFile out(QString::fromLocal8Bit(path));
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}

double WindowAndChildrenMb() {
    const QString self = QString::number(getpid());
    double sum = ResidentMb(self);
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The parent is the second field after the name, which ends in ')'.
        const QByteArray fields = stat.readAll();
        // The name may hold spaces and brackets itself, so the search is for the last ')'. From
        // "812 (a b) S 700" this leaves "S 700", with the parent at index 1. Only direct children
        // match.
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1] == self.toLatin1()) {
            sum += ResidentMb(pid);
        }
    }
    return sum;
}

// The condition is asked on every tick and once more at the end, so it must bear repeated calls.
// The time limit too is looked at only on a tick, so a blocked loop can overrun it.
bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || waited.elapsed() >= milliseconds) {
            loop.quit();
        }
    });
    look.start();
    loop.exec();
    return done();
}

double RunSeconds(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const QString& output) {
    QProcess run;
    run.setProcessEnvironment(environment);
    // Output goes straight to a file or nowhere, so this process spends no time reading a pipe.
    run.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    run.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer took;
    took.start();
    run.start(program, arguments);
    if (!run.waitForFinished(1200000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        return -1;
    }
    return double(took.nsecsElapsed()) / 1e9;
}

// On Linux /dev/shm lies in memory, which keeps the disk out of the time for writing the answer.
// The child takes a path only as the last argument, right after "--".
double ImportChildSeconds(const QString& path) {
    const QTemporaryDir folder(QDir("/dev/shm").exists()
                                   ? "/dev/shm/twincam-bench-XXXXXX"
                                   : QDir::tempPath() + "/twincam-bench-XXXXXX");
    return RunSeconds(TWINCAM_BINARY_DIR "/twincam", {TModelLoader::ImportOption(), "--", path},
                      TModelLoader::ImportEnvironment(), folder.filePath("answer"));
}

// Draws the model's full mesh alone in both views, as fast as it goes: the floor of a frame.
void DrawAloneInBothViews(benchmark::State& state, TForm1& form, const TModel& model) {
    const struct {
        TDeviceContext dc;
        TRenderingContext rc;
        TCamera* camera;
    } views[] = {{form.DCLeft, form.RCLeft, form.CameraLeft},
                 {form.DCRight, form.RCRight, form.CameraRight}};
    std::vector<std::unique_ptr<TModelBuffers>> buffers;
    for (const auto& view : views) {
        // What is uploaded belongs to the current context, so each view needs its own buffers.
        MakeCurrent(view.dc, view.rc);
        buffers.push_back(std::make_unique<TModelBuffers>());
        buffers.back()->Upload(MakeModelArrays(std::make_shared<const TModelView>(ViewOf(model))));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < 2; ++i) {
            MakeCurrent(views[i].dc, views[i].rc);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            views[i].camera->ApplyView();
            buffers[i]->Draw();
            // Waits until the drawing is done; otherwise the time would cover little more than
            // queuing it.
            glFinish();
            SwapBuffers(views[i].dc);
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // The buffers must be freed in the context that holds them, not by the vector's destructor
        // under whichever is current.
        MakeCurrent(views[i].dc, views[i].rc);
        buffers[i].reset();
    }
}
