// The memory figure on its own, so that a test program can link a figure of its choosing in
// its place. It is the one the picture readers' budget takes, so that a model build and a picture
// read count the same memory (a control group's or the process's own limit included).
#include "engine/ModelBuilder.h"
#include "codecs/PixelBudget.h"

#include <unistd.h>

uint64_t AvailableMemory() {
    const qint64 available = MemoryAvailableNow();
    if (available >= 0)
        return uint64_t(available);
    return uint64_t(sysconf(_SC_AVPHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
}
