/*
 * Each function adds one picture to a fresh TGIFImage, then writes it out; the transparent variant
 * differs only by passing true to Add.
 */
#include "codecs/gif/SaveGif.h"

#include "codecs/gif/GIFImage.h"

void SaveGifToFile(const QImage& picture, const QString& fileName) {
    TGIFImage gif;
    gif.Add(picture);
    gif.SaveToFile(fileName);
}

void SaveGifToStream(const QImage& picture, QIODevice& stream) {
    TGIFImage gif;
    gif.Add(picture);
    gif.SaveToStream(stream);
}

void SaveTransparentGifToStream(const QImage& picture, QIODevice& stream) {
    TGIFImage gif;
    gif.Add(picture, true);
    gif.SaveToStream(stream);
}
