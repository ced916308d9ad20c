// The export tool's source picture: a text drawn as Create text draws it, or a picture file.
// BMP, JPEG and GIF files are read by the program's own readers; every other kind through Qt's
// image readers, with pixels of alpha below 128 turned into the key colour.
#pragma once

#include "exporttool/ExportOptions.h"

#include <QImage>

// The picture the relief is built from; raises the readers' errors (Exception). `asRead`, when
// given, receives the picture as its reader gave it, before its transparency was keyed out
// (the alpha that --height-from alpha reads).
QImage LoadExportPicture(const TExportOptions& options, QImage* asRead = nullptr);

// A picture file as its reader gives it, transparency kept: the program's readers for BMP, JPEG
// and GIF, Qt's for the others (a height map).
QImage LoadExportPictureFile(const QString& fileName, const std::optional<int>& width);

// The font that --font, --size and the style options name.
QFont ExportFont(const TExportOptions& options);

// Turns a picture with transparency into one the model builder reads: every pixel with alpha
// below 128 takes the key colour (the top-left pixel's), so that it makes no block; every other
// pixel keeps its colour, made opaque. When the top-left pixel is itself transparent, the key
// is a colour that no opaque pixel has.
QImage KeyOutTransparency(const QImage& picture);
