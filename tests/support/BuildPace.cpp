/*
 * Keeps the figures a test sets in atomics, and the global functions hand them to the program,
 * with a stored 0 selecting the built-in constant. Background work passes through
 * BackgroundBuildStarts, which counts it and then waits while gHeld is set. gMutex guards that
 * flag alone.
 */
#include "support/BuildPace.h"

#include "ui/shell/BackgroundBuild.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
std::atomic<uint64_t> gPixels{0};
std::atomic<uint64_t> gBytes{0};
std::atomic<uint64_t> gCompileBlocks{0};
std::atomic<int> gStarted{0};
std::mutex gMutex;
std::condition_variable gReleased;
bool gHeld = false;
// A test that fails while holding a build must not hang the run.
constexpr auto kLongestHold = std::chrono::seconds(30);
} // namespace

void TestSupport::SetBackgroundBuildPixels(uint64_t pixels) {
    gPixels = pixels;
}

void TestSupport::HoldBackgroundBuilds(bool hold) {
    {
        const std::lock_guard lock(gMutex);
        gHeld = hold;
    }
    gReleased.notify_all();
}

void TestSupport::SetBackgroundReadBytes(uint64_t bytes) {
    gBytes = bytes;
}

int TestSupport::BackgroundBuildsStarted() {
    return gStarted;
}

uint64_t BackgroundBuildPixels() {
    return gPixels ? gPixels.load() : kBackgroundBuildPixels;
}

uint64_t BackgroundReadBytes() {
    return gBytes ? gBytes.load() : kBackgroundReadBytes;
}

void BackgroundBuildStarts() {
    // Counted before the wait, so a test can see that a held build has started.
    ++gStarted;
    std::unique_lock lock(gMutex);
    // With gHeld false this returns without sleeping; otherwise it ends on release or after
    // kLongestHold, even if still held.
    gReleased.wait_for(lock, kLongestHold, [] { return !gHeld; });
}

void TestSupport::SetCompileProgressBlocks(uint64_t blocks) {
    gCompileBlocks = blocks;
}

uint64_t CompileProgressBlocks() {
    return gCompileBlocks ? gCompileBlocks.load() : kCompileProgressBlocks;
}
