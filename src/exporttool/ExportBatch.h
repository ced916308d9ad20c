// Many pictures in one call (--output-dir DIR --format EXT PICTURE...): each picture written with
// the same options to DIR/<its base name>.<EXT>, as a call of the tool with that picture and that
// output writes it. Several pictures are drawn at once by worker processes (a GL context draws
// one frame at a time in a process, whatever the number of contexts), one a core, as many as the
// memory limit allows for the largest picture; each worker takes the next picture as it is free
// and keeps its context from one picture to the next. A picture that fails is named on standard
// error and the others go on; what a picture's export notes on standard error is passed to the
// tool and told there, each line naming the picture.
#pragma once

#include "exporttool/ExportOptions.h"
#include "exporttool/ExportRender.h"
#include "outputs/OutputTable.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct TBatchItem {
    QString Input;
    QByteArray InputName; // the argument's own bytes
    QString Output;
    QByteArray OutputName;
};

// Each picture's output: DIR, the picture's name without its folder and its last extension,
// and the row's extension. Raises EUsage naming both pictures when two give one output.
std::vector<TBatchItem> PlanBatch(const TExportOptions& options, const TOutputRow& output);

// Writes one picture of the batch: `one` holds the picture, its output and the number of
// turntable frames it may draw at once; `renderer` is the worker's context, made by the first
// still that needs it and kept for the next. Raises the export's errors.
using TBatchExport =
    std::function<void(const TExportOptions& one, std::optional<TExportRenderer>& renderer)>;

// Runs the batch and returns the exit status: 0 when every picture was written, 1 when any
// failed (each failure on standard error, with a progress line counting the files on a
// terminal unless --quiet).
int RunBatch(const TExportOptions& options, const TOutputRow& output,
             const std::vector<TBatchItem>& items, const TBatchExport& exportOne);
