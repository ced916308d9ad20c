// A turntable drawn by several processes at once. Contexts of one process share the GL
// driver's rasterizer (Mesa's llvmpipe draws one context's frame at a time, whatever the number
// of contexts), so each drawing worker is a child process of its own with its own context and
// its own copy of the model: worker k of n draws frames k, k + n, ... and hands each to the
// tool through a pipe. The tool converts every frame into the GIF as soon as it arrives, on as
// many threads as there are workers, and writes the frames in order; a worker that is ahead
// waits on its pipe, so memory does not grow with the number of frames.
#pragma once

#include "exporttool/ExportOptions.h"
#include "exporttool/ExportProgress.h"
#include "engine/SceneValues.h"
#include "outputs/OutputTable.h"

#include <QImage>
#include <cstdint>

struct TTurntableJob {
    const TExportOptions& Options;
    const TOutputRow& Output; // a row with a turntable writer
    const QImage& Picture;
    TModelValues Model;
    TFogValues Fog;
    uint64_t Blocks; // of the model
};

// Writes the turntable the options name, drawn by `workers` (at least one) worker processes.
// Every frame is the one a single context draws for it, whatever the number of workers; a
// worker's error is raised here with its message.
void WriteTurntableFile(const TTurntableJob& job, int workers, TExportProgress& progress);
