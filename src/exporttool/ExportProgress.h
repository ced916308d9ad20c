// The progress line of the export tool: shown on standard error only when that is a terminal,
// only once the work has taken about half a second, and never with --quiet. A waiting thread
// shows the current step at half a second, also in the middle of a long step.
#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class TExportProgress {
public:
    explicit TExportProgress(bool quiet);
    ~TExportProgress();
    TExportProgress(const TExportProgress&) = delete;
    TExportProgress& operator=(const TExportProgress&) = delete;

    // Tells what the tool is doing now ("drawing frame 3 of 36").
    void Step(const QString& what);
    // Tells the user something on a line of its own ("vorrin3d-export: note: ..."), also when
    // standard error is no terminal and with --quiet; a progress line shown is drawn again below.
    void Note(const QString& text);
    // Clears the line; nothing is shown after it.
    void Done();

private:
    void Show(); // with FLock held

    bool FEnabled;
    std::mutex FLock;
    std::condition_variable FWake;
    QString FCurrent;
    bool FShown = false;
    bool FDone = false;
    std::thread FWaiter;
};
