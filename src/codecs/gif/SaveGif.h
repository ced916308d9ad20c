// A still picture saved as a GIF file as the program's Save writes one: an optimised palette with
// the system colours, Floyd-Steinberg dithering. The export tool writes its stills the same way.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

void SaveGifToFile(const QImage& picture, const QString& fileName);
void SaveGifToStream(const QImage& picture, QIODevice& stream);
// The same with the picture's pixels of alpha below one half as one transparent palette index.
void SaveTransparentGifToStream(const QImage& picture, QIODevice& stream);
