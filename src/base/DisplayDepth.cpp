/*
 * Keeps one process-wide depth, which InitDisplayDepth leaves unchanged without a primary screen.
 */
#include "base/DisplayDepth.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
int gDisplayDepth = 32;
}

void InitDisplayDepth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A 24-bit visual keeps its pixels in 32-bit words.
    const int depth = screen->depth();
    // 24 gives 32, 15 gives 16, and 8 stays 8.
    gDisplayDepth = depth > 16 ? 32 : (depth > 8 ? 16 : depth);
}

int DisplayDepth() { return gDisplayDepth; }

void SetDisplayDepth(int bitsPerPixel) { gDisplayDepth = bitsPerPixel; }
