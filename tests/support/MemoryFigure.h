// A memory figure of the test's choosing for the model compile's memory check. Linking a test
// that calls SetAvailableMemory puts this figure in place of the machine's own (the program's
// AvailableMemory lives alone in its file of the library, so the test's definition wins).
#pragma once

#include <cstdint>

namespace TestSupport {
// The compile sees `bytes` available; 0 means plenty (more than any test picture needs).
void SetAvailableMemory(uint64_t bytes);
} // namespace TestSupport
