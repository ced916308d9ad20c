// The export tool's outputs, chosen by the output file's extension in one table: BMP, JPEG and
// GIF through the program's writers, PNG through Qt; animated GIFs for turntables. Every file
// is replaced only once it is complete.
#pragma once

#include "exporttool/ExportOptions.h"

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

enum class TOutputKind { Bmp, Jpeg, Gif, Png };

// The kind the file name's extension asks for (any case); nothing for an unknown extension.
std::optional<TOutputKind> OutputKindFor(const QString& fileName);

// The extensions of OutputKindFor, for messages: ".bmp, .jpg, ...".
QString OutputExtensionList();

// Writes a still; raises the writers' errors.
void WriteStill(const QImage& picture, TOutputKind kind, const TExportOptions& options,
                const QString& fileName);

// Writes the frames as one animated GIF, looping as the options say.
void WriteTurntable(const std::vector<QImage>& frames, const TExportOptions& options,
                    const QString& fileName);
