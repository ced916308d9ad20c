#include "codecs/gif/SaveGif.h"

#include "codecs/gif/GIFImage.h"

namespace {
void AddSnapshot(TGIFImage& gif, const QImage& picture, bool transparency = false) {
    gif.Add(picture, transparency);
}
} // namespace

void SaveGifToFile(const QImage& picture, const QString& fileName) {
    TGIFImage gif;
    AddSnapshot(gif, picture);
    gif.SaveToFile(fileName);
}

void SaveGifToStream(const QImage& picture, QIODevice& stream) {
    TGIFImage gif;
    AddSnapshot(gif, picture);
    gif.SaveToStream(stream);
}

void SaveTransparentGifToStream(const QImage& picture, QIODevice& stream) {
    TGIFImage gif;
    AddSnapshot(gif, picture, true);
    gif.SaveToStream(stream);
}
