// The program's pace of background builds.
#include "ui/shell/BackgroundBuild.h"

uint64_t BackgroundBuildPixels() {
    return kBackgroundBuildPixels;
}

uint64_t BackgroundReadBytes() {
    return kBackgroundReadBytes;
}

void BackgroundBuildStarts() {}

uint64_t CompileProgressBlocks() {
    return kCompileProgressBlocks;
}
