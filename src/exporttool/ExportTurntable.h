// A turntable drawn on several headless contexts at once: each worker has a context of its own
// that shares the model (list 1) with the renderer's, where the driver allows it (else it
// compiles the model itself), draws the frames it takes and converts each into the GIF at once;
// the frames are written in order as they are done, so memory does not grow with their number.
#pragma once

#include "exporttool/ExportOptions.h"
#include "exporttool/ExportProgress.h"
#include "exporttool/ExportRender.h"

#include <QImage>

struct TTurntableJob {
    const TExportOptions& Options;
    const QImage& Picture; // compiled by a worker whose context shares nothing
    TModelValues Model;
    TFogValues Fog;
};

// Writes the turntable of the model that `renderer` has built, drawn by `workers` workers.
// Every frame is the one a single context draws for it, whatever the number of workers.
void WriteTurntableFile(const TExportRenderer& renderer, const TTurntableJob& job, int workers,
                        TExportProgress& progress);
