// The export tool's output file: where it goes, whether it can be written there, and a still
// written by the writer of its row in the table of outputs (turntables: ExportTurntable, models:
// ExportModel). Every file is replaced only once it is complete.
#pragma once

#include "exporttool/ExportOptions.h"
#include "outputs/OutputTable.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Raises "Cannot create file %s", as writing would after all the work, when the file cannot be
// written where it is named: its folder is missing, or takes no new file and holds no writable
// file of that name to replace, or the name is a folder or a read-only file.
void CheckOutputWritable(const QString& fileName);

// The output's own bytes when they are a name that a QString cannot carry (not valid UTF-8):
// such an output is checked and written by those bytes. Nothing for any other name, which
// takes the QString way.
std::optional<QByteArray> NativeOutputName(const TExportOptions& options);

// CheckOutputWritable for a name given as its bytes; messages show it with U+FFFD for the
// invalid bytes.
void CheckNativeOutputWritable(const QByteArray& name);

// The output as a destination: by its bytes when NativeOutputName has them, else by its name.
TOutputName ExportDestination(const TExportOptions& options);

// Writes a still with the row's writer; raises the writers' errors.
void WriteStill(const QImage& picture, const TOutputRow& output, const TExportOptions& options);
