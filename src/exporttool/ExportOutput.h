// The export tool's outputs, chosen by the output file's extension in one table: BMP, JPEG and
// GIF through the program's writers, PNG through Qt (turntables: ExportTurntable). Every file
// is replaced only once it is complete.
#pragma once

#include "exporttool/ExportOptions.h"

#include <QImage>
#include <QString>
#include <optional>

enum class TOutputKind { Bmp, Jpeg, Gif, Png };

// The kind the file name's extension asks for (any case); nothing for an unknown extension.
std::optional<TOutputKind> OutputKindFor(const QString& fileName);

// The extensions of OutputKindFor, for messages: ".bmp, .jpg, ...".
QString OutputExtensionList();

// Raises "Cannot create file %s", as writing would after all the work, when the file cannot be
// written where it is named: its folder is missing, or takes no new file and holds no writable
// file of that name to replace, or the name is a folder or a read-only file.
void CheckOutputWritable(const QString& fileName);

// Writes a still; raises the writers' errors.
void WriteStill(const QImage& picture, TOutputKind kind, const TExportOptions& options,
                const QString& fileName);
