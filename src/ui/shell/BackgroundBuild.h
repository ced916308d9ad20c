// The reading of a large picture file and the preparation of a large model, on a worker thread.
// The GUI thread meanwhile waits in an event loop of its own: the windows repaint, user input is
// ignored (commands are not queued behind the work, they are dropped), Esc stops the work, and
// work that lasts over about a second shows its progress in a window with a Cancel button.
#pragma once

#include "engine/ModelCompile.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Work for the worker thread: it polls `stop` now and then and tells how far it has come.
using TBackgroundWork = std::function<void(const std::atomic<bool>& stop, const TPrepareProgress&)>;

// Runs `work` on a worker thread while the GUI thread waits as above; `doing` is the progress
// window's text. False when the user stopped it: whatever the work made is then to be dropped.
// An error of the work is raised here, on the GUI thread.
bool RunInBackground(const QString& doing, const TBackgroundWork& work);

// Prepares the model of `picture` on a worker thread and returns it; null when the user stopped
// the build. An error of the preparation ("Out of memory") is raised here, on the GUI thread.
TPreparedModelPtr PrepareInBackground(const QImage& picture, const TModelValues& values);

// The progress window of a large compile of list 1, which runs on the GUI thread and cannot be
// stopped: shown (modal, without a Cancel button) when the model has CompileProgressBlocks()
// blocks or more, and put on screen before the compile begins, since no event is served while it
// runs. Its bar moves by repainting itself alone, as Progress() is told how far it has come. The
// window goes when this ends. Create it before the context is made current for the compile.
class TCompileProgress {
public:
    explicit TCompileProgress(const TPreparedModel& model);
    ~TCompileProgress();
    TCompileProgress(const TCompileProgress&) = delete;
    TCompileProgress& operator=(const TCompileProgress&) = delete;

    // For CompilePreparedModel; empty when no window shows.
    TPrepareProgress Progress();

private:
    struct TWindow;
    std::unique_ptr<TWindow> FWindow;
};

// True while work runs on the worker (its event loop may run other code meanwhile).
bool BackgroundBuildRunning();

// Whether the build of `picture` is large enough to run on a worker thread.
bool BuildsInBackground(const QImage& picture);
// Whether the file is large enough to be read on a worker thread.
bool ReadsInBackground(const QString& fileName);

// A build of fewer pixels, and the reading of a smaller file, end well within a second: they run
// on the GUI thread as they always have.
constexpr uint64_t kBackgroundBuildPixels = 500 * 500;
constexpr uint64_t kBackgroundReadBytes = 1 << 20;
// A compile of fewer blocks ends within about a second.
constexpr uint64_t kCompileProgressBlocks = 400 * 1000;

// The pace of background work (ui/shell/BackgroundBuildPace.cpp, alone in its file so that a test
// can link its own in its place): the number of pixels from which a build runs on a worker
// (kBackgroundBuildPixels), the size of file from which it is read there (kBackgroundReadBytes),
// and a call on the worker thread as work starts, which the program does nothing with.
uint64_t BackgroundBuildPixels();
uint64_t BackgroundReadBytes();
void BackgroundBuildStarts();
// The number of blocks from which a compile shows its progress (kCompileProgressBlocks).
uint64_t CompileProgressBlocks();
