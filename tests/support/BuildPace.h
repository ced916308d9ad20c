// A pace of background model builds and picture reads of the test's choosing. Linking a test that
// calls these puts this pace in place of the program's (ui/shell/BackgroundBuildPace.cpp): builds from
// a number of pixels and reads from a file size that the test sets run on the worker thread, and
// a test can hold them at their start.
#pragma once

#include <cstdint>

namespace TestSupport {
// Builds of `pixels` pixels or more run on the worker thread; 0 gives the program's own figure.
void SetBackgroundBuildPixels(uint64_t pixels);
// Files of `bytes` bytes or more are read on the worker thread; 0 gives the program's own figure.
void SetBackgroundReadBytes(uint64_t bytes);
// Compiles of `blocks` blocks or more show their progress; 0 gives the program's own figure.
void SetCompileProgressBlocks(uint64_t blocks);
// While held, background work waits at its start (on its worker thread) until released.
void HoldBackgroundBuilds(bool hold);
// The background builds and reads that have started since the test program started.
int BackgroundBuildsStarted();
} // namespace TestSupport
