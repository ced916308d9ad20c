// Start-up shared by the benchmarks that drive the real main window: the program's messages are
// printed and answered instead of waiting for a click, and the window is put on screen.
#pragma once

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/MessageBoxAnswerer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <cstdio>

// Prints every message box's text on stderr and answers it, so that a run needs no user.
class TPrintedMessages : public TMessageBoxAnswerer {
public:
    TPrintedMessages()
        : TMessageBoxAnswerer([](const QString& message) {
              std::fprintf(stderr, "message: %s\n", qPrintable(message));
          }) {}
};

// Waits, at most 5 s, until the main window is on screen (or off it), then lets its events run.
inline void WaitMainFormExposed(bool exposed) {
    QElapsedTimer waited;
    waited.start();
    while (bool(MainForm->windowHandle() && MainForm->windowHandle()->isExposed()) != exposed &&
           waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
}

inline void ShowMainForm() {
    MainForm->show();
    WaitMainFormExposed(true);
}

// Makes the main window's GL context current; without one the benchmark has nothing to measure.
inline bool MakeMainFormCurrent() {
    if (MainForm->Surface()->MakeCurrent())
        return true;
    std::fprintf(stderr, "no window\n");
    return false;
}
