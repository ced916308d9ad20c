// The progress line of the export tool: shown on standard error only when that is a terminal,
// only once the work has taken about half a second, and never with --quiet.
#pragma once

#include <QElapsedTimer>
#include <QString>

class TExportProgress {
public:
    explicit TExportProgress(bool quiet);
    ~TExportProgress();

    // Tells what the tool is doing now ("frame 3 of 36").
    void Step(const QString& what);
    // Clears the line.
    void Done();

private:
    bool FEnabled;
    bool FShown = false;
    QElapsedTimer FClock;
};
