// The tool's heights: the rule that --height-from, --height, --levels and --invert name, and the
// picture it reads its values from besides the relief's own.
#pragma once

#include "engine/blocks/BlockHeights.h"
#include "exporttool/ExportOptions.h"

#include <QImage>

// The rule for blocks whose depth, without heights, is `depth` (picture pixels for stills and
// turntables, millimetres for models): MIN and MAX from --height, else a tenth of the depth and
// the depth itself. Off without --height-from.
THeightRule ExportHeightRule(const TExportOptions& options, double depth);

// What the rule reads besides the picture: the height map of --height-from FILE, which must have
// the picture's size (raises EUsage naming both sizes), or for --height-from alpha the picture as
// read (`asRead`, the alpha kept), when its reader gave one. Null otherwise: the picture's own
// values count.
QImage LoadExportHeightSample(const TExportOptions& options, const QImage& picture,
                              const QImage& asRead);
