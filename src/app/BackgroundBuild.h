// The preparation of a large model on a worker thread. The GUI thread meanwhile waits in an event
// loop of its own: the windows repaint, user input is ignored (commands are not queued behind the
// build, they are dropped), Esc stops the build, and a build that lasts over about a second
// shows its progress in a window with a Cancel button.
#pragma once

#include "render/ModelCompile.h"

#include <cstdint>

// Prepares the model of `picture` on a worker thread and returns it; null when the user stopped
// the build. An error of the preparation ("Out of memory") is raised here, on the GUI thread.
TPreparedModelPtr PrepareInBackground(const QImage& picture, const TModelValues& values);

// True while a preparation runs (its event loop may run other code meanwhile).
bool BackgroundBuildRunning();

// Whether the build of `picture` is large enough to run on a worker thread.
bool BuildsInBackground(const QImage& picture);

// A build of fewer pixels ends well within a second: it runs on the GUI thread as it always has.
constexpr uint64_t kBackgroundBuildPixels = 500 * 500;

// The pace of background builds (app/BackgroundBuildPace.cpp, alone in its file so that a test
// can link its own in its place): the number of pixels from which a build runs on a worker
// (kBackgroundBuildPixels), and a call on the worker thread as a build starts, which the program
// does nothing with.
uint64_t BackgroundBuildPixels();
void BackgroundBuildStarts();
