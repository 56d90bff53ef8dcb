// What the running rotation costs while nobody looks: the process's processor time (every
// thread, Mesa's included) over a stretch of the event loop, as a share of one core, with the
// main window on screen, covered all over by another window, and minimised (unmapped).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "bench/BenchSupport.h"

namespace {

constexpr int kSettleMs = 1000;
constexpr int kMeasureMs = 10000;

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void RunEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& done) {
    return WaitUntil(done, 5000);
}

}  // namespace

static void BM_IdleCpu(benchmark::State& state) {
    const int mode = int(state.range(0));
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!WaitFor([&] { return form->FramesShown() > 0; })) {
        state.SkipWithError("no frame was shown");
        return;
    }
    QWidget cover;
    if (mode == 1) {
        // Another window over all of it, as a window manager would stack a newer one.
        cover.setWindowFlag(Qt::FramelessWindowHint);
        cover.setGeometry(0, 0, TForm1::kClientWidth + 100, TForm1::kClientHeight + 100);
        cover.show();
    } else if (mode == 2) {
        form->hide();  // what minimising does: the window system unmaps the window
    }
    RunEventLoopFor(kSettleMs);
    const std::uint64_t framesBefore = form->FramesShown();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double start = ProcessSeconds();
        RunEventLoopFor(kMeasureMs);
        cpu += ProcessSeconds() - start;
        wall += double(clock.nsecsElapsed()) / 1e9;
    }
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    state.counters["frames_shown"] = double(form->FramesShown() - framesBefore);
    state.SetLabel(mode == 0 ? "visible" : mode == 1 ? "covered" : "minimised");
}
BENCHMARK(BM_IdleCpu)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
