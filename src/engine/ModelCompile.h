// The model build from plain values: the picture's blocks compiled into display list 1, and the
// background set as the clear colour. A build has two halves: preparing the blocks (no GL, any
// thread, can be stopped) and compiling them into the list (GL, the context's thread).
#pragma once

#include "engine/SceneValues.h"

#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Sets the GL clear colour to `background` (opaque).
void ApplyBackground(TColor background);

// Raises EOutOfMemory when the list of the picture's blocks would not fit in the memory at hand;
// `heights`: each block has a depth of its own (TModelValues::Heights on), which it keeps too.
void CheckModelFits(const QImage& picture, bool heights = false);

// Raises EOutOfMemory when, under an address-space limit, the window's build of the picture and
// its first frame would not fit in the room left under it (ModelBuildAddressBytes): the GL driver
// does not survive a failed mapping. Without such a limit it checks nothing.
void CheckWindowAddressRoom(const QImage& picture, bool heights = false);

// The blocks of one picture, ready to be compiled; what it holds is the compile's own business.
struct TPreparedModel;
struct TPreparedModelDeleter {
    void operator()(TPreparedModel* model) const;
};
using TPreparedModelPtr = std::unique_ptr<TPreparedModel, TPreparedModelDeleter>;

// Reports how far a preparation has come, from 0 to 1. Called on the preparing thread.
using TPrepareProgress = std::function<void(double)>;

// Reads the picture's blocks with the build's settings, making no GL call: safe on any thread,
// while nothing writes `picture`. Raises EOutOfMemory when the list would not fit in the memory at
// hand. Returns null when `stop` became true before the end (polled now and then).
TPreparedModelPtr PrepareModel(const QImage& picture, const TModelValues& values,
                               const std::atomic<bool>* stop = nullptr,
                               const TPrepareProgress& progress = {});

// The number of blocks a prepared model holds.
uint64_t PreparedBlocks(const TPreparedModel& model);

// Sets the background, then replaces list 1 with the prepared blocks. Needs the current context;
// cannot fail. The memory the old list held is given back to the system. `progress`, when given,
// is told how far the compile has come now and then, on the context's thread, between two draws
// that go into the list: it must make no GL call.
void CompilePreparedModel(const TPreparedModel& model, const TPrepareProgress& progress = {});

// Both halves at once: sets the background, then replaces list 1 with one block for every pixel
// that differs from the top-left one. A list too large for memory raises EOutOfMemory before the
// old list is touched, so that the old model stays.
void CompileModel(const QImage& picture, const TModelValues& values);
