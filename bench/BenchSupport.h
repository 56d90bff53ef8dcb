#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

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
// From here on this process's VmHWM counts from the memory in use now.
void ResetOwnPeak();

// Posts a right-button drag of `moves` moves at once on `surface` (pressed before, released by
// the caller), as a quick mouse leaves them waiting.
void PostDragMoves(QWindow* surface, int moves);

// A bumpy sphere of about `triangles` triangles as binary STL, written once per run by a process of
// its own (so that this one's memory stays as it was) into a folder removed at the end of the run;
// empty when it could not be written.
QString BumpySphereStl(int triangles);
// `--write-bumpy-sphere TRIANGLES PATH`: that process's work; its exit status.
int WriteBumpySphereStl(const char* triangles, const char* path);

// `--write-cloud POINTS PATH`: a noisy terrain with colours as binary PLY (as XYZ text where
// PATH ends in .xyz); its exit status.
int WriteTerrainCloud(const char* points, const char* path);

// Draws the model's full mesh alone in both views of the window, once an iteration: the floor of
// a frame with that model.
void DrawAloneInBothViews(benchmark::State& state, TForm1& form, const TModel& model);
