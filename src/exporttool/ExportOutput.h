// The export tool's outputs, chosen by the output file's extension in one table: BMP, JPEG and
// GIF through the program's writers, PNG through Qt (turntables: ExportTurntable). Every file
// is replaced only once it is complete.
#pragma once

#include "exporttool/ExportOptions.h"

#include <QByteArray>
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

// The output's own bytes when they are a name that a QString cannot carry (not valid UTF-8):
// such an output is checked and written by those bytes. Nothing for any other name, which
// takes the QString way.
std::optional<QByteArray> NativeOutputName(const TExportOptions& options);

// CheckOutputWritable and WriteStill for a name given as its bytes; messages show it with
// U+FFFD for the invalid bytes.
void CheckNativeOutputWritable(const QByteArray& name);
void WriteNativeStill(const QImage& picture, TOutputKind kind, const TExportOptions& options,
                      const QByteArray& name);
