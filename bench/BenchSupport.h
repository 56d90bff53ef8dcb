#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace benchmark {
class State;
}
class QEvent;
class QWindow;
class TForm1;
struct TModel;

// One shown main window at its designed size (timer stopped), shared by the benchmarks.
TForm1& ShownForm();
// The same window at this client size, both views on screen again.
TForm1& ShownFormAt(int width, int height);
// Frees it while the application object still exists.
void ReleaseShownForm();

// Counts the moves a surface receives, before its own handlers see them, and notes how many
// frames the window had shown when the last one of a burst came in.
class TMoveCounter : public QObject {
  public:
    TMoveCounter(TForm1& form, int burst) : form_(form), burst_(burst) {}
    bool eventFilter(QObject*, QEvent* event) override;
    // The burst is through and a frame was shown after its last move.
    bool Settled() const;

  private:
    TForm1& form_;
    int burst_;
    int moves_ = 0;
    std::uint64_t framesAtLast_ = 0;
};

// The longest the event loop did not turn while the watch runs: a timer's longest wait for its
// turn, the timer firing every `intervalMs` (0: at every turn).
class TStallWatch {
  public:
    explicit TStallWatch(int intervalMs = 1);
    void Stop() { ticks_.stop(); }
    double LongestMs() const { return longestMs_; }

  private:
    QElapsedTimer sinceTick_;
    QTimer ticks_;
    double longestMs_ = 0;
};

// A field of /proc/PID/status in MB: "VmRSS" resident now (mapped file pages included),
// "VmHWM" the peak since ResetOwnPeak; 0 where the process is gone.
double StatusMb(const QString& pid, const char* field);
inline double ResidentMb(const QString& pid = "self") {
    return StatusMb(pid, "VmRSS");
}
// The window's resident memory plus its children's (the import child), in MB.
double WindowAndChildrenMb();
// From here on this process's VmHWM counts from the memory in use now.
void ResetOwnPeak();

// Posts a right-button drag of `moves` moves at once on `surface` (pressed before, released by
// the caller), as a quick mouse leaves them waiting.
void PostDragMoves(QWindow* surface, int moves);

// The order of a file's triangles: rows of the grid, as most writers give them; one triangle of
// each quad first, then the other; or shuffled, as some exporters leave them.
enum TTriangleOrder { kGridOrder, kHalvesOrder, kShuffledOrder };
inline const char* const kTriangleOrderNames[] = {"grid", "halves", "shuffled"};

// A bumpy sphere of about `triangles` triangles as binary STL, written once per run by a process of
// its own (so that this one's memory stays as it was) into a folder removed at the end of the run;
// empty when it could not be written.
QString BumpySphereStl(int triangles, TTriangleOrder order = kGridOrder);
// `--write-bumpy-sphere TRIANGLES PATH [ORDER]`: that process's work; its exit status.
int WriteBumpySphereStl(const char* triangles, const char* path, const char* order = "grid");

// Runs the event loop until `done` or until `milliseconds` passed, asking `done` every 2 ms and
// sleeping in between: a busy wait would take a core from the importing child and from the
// window's own threads. The last answer of `done`.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 1200000);

// Seconds a run of the program took, standard output to `output` (discarded where empty);
// negative where it failed.
double RunSeconds(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                  const QString& output = {});
// The import child as the window starts it: its environment, its answer into a file in memory
// (shared memory's folder, where the window's own is a memfd). Seconds, negative where it failed.
double ImportChildSeconds(const QString& path);

// `--write-cloud POINTS PATH`: a noisy terrain with colours as binary PLY (as XYZ text where
// PATH ends in .xyz); its exit status.
int WriteTerrainCloud(const char* points, const char* path);

// Draws the model's full mesh alone in both views of the window, once an iteration: the floor of
// a frame with that model.
void DrawAloneInBothViews(benchmark::State& state, TForm1& form, const TModel& model);
