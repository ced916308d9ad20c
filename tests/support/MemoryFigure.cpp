/*
 * Serves the memory figure from a variable that tests set, with 0 read as unlimited.
 */
#include "support/MemoryFigure.h"

#include "engine/ModelBuilder.h"

#include <limits>

namespace {
uint64_t gAvailable = 0;
} // namespace

void TestSupport::SetAvailableMemory(uint64_t bytes) {
    gAvailable = bytes;
}

uint64_t AvailableMemory() {
    return gAvailable ? gAvailable : std::numeric_limits<uint64_t>::max();
}
