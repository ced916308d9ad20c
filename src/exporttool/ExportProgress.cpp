#include "exporttool/ExportProgress.h"

#include <cstdio>
#include <unistd.h>

TExportProgress::TExportProgress(bool quiet) : FEnabled(!quiet && isatty(STDERR_FILENO)) {
    FClock.start();
}

TExportProgress::~TExportProgress() {
    Done();
}

void TExportProgress::Step(const QString& what) {
    if (!FEnabled || FClock.elapsed() < 500)
        return;
    // Back to the line's start, the text, and the rest of an earlier, longer text cleared.
    std::fprintf(stderr, "\rvorrin3d-export: %s\033[K", what.toLocal8Bit().constData());
    std::fflush(stderr);
    FShown = true;
}

void TExportProgress::Done() {
    if (!FShown)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    FShown = false;
}
