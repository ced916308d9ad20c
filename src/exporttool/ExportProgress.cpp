/*
 * The caller's thread records steps, and a waiter thread draws the first line. Until the waiter
 * sets FShown, Step only stores its text; from then on it draws at once. FLock guards the state
 * both threads share.
 */
#include "exporttool/ExportProgress.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

TExportProgress::TExportProgress(bool quiet) : FEnabled(!quiet && isatty(STDERR_FILENO)) {
    if (!FEnabled)
        return;
    FWaiter = std::thread([this] {
        std::unique_lock<std::mutex> lock(FLock);
        // True if Done came within the 500 ms: a short run draws nothing.
        if (FWake.wait_for(lock, std::chrono::milliseconds(500), [this] { return FDone; }))
            return;
        FShown = true;
        Show();
    });
}

TExportProgress::~TExportProgress() {
    Done();
}

void TExportProgress::Show() {
    // With no step told yet nothing is drawn; FShown stays set, so the next Step draws.
    if (FCurrent.isEmpty())
        return;
    // Back to the line's start, the text, and the rest of an earlier, longer text cleared.
    std::fprintf(stderr, "\rvorrin3d-export: %s\033[K", FCurrent.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TExportProgress::Step(const QString& what) {
    if (!FEnabled)
        return;
    std::lock_guard<std::mutex> lock(FLock);
    FCurrent = what;
    if (FShown && !FDone)
        Show();
}

void TExportProgress::Note(const QString& text) {
    std::lock_guard<std::mutex> lock(FLock);
    const bool line = FEnabled && FShown && !FDone;
    if (line)
        std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "vorrin3d-export: note: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (line)
        Show();
}

void TExportProgress::Done() {
    if (!FEnabled)
        return;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // The destructor calls Done again after an explicit call; a second join would throw.
        if (FDone)
            return;
        FDone = true;
    }
    FWake.notify_all();
    // FLock is released by now, since the waiter must retake it to leave wait_for.
    FWaiter.join();
    if (FShown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}
