// The program's pace of background builds. A build of fewer pixels ends well within a second: it
// runs on the GUI thread as it always has.
#include "app/BackgroundBuild.h"

uint64_t BackgroundBuildPixels() {
    return 500 * 500;
}

void BackgroundBuildStep(double) {}
