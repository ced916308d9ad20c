/*
 * Sets colour reduction and dithering on a local GIF object before adding the picture.
 */
#include "export/SaveGif.h"

#include "source/codecs/GIFImage.h"

// An exception thrown while adding or saving passes to the caller.
void SaveGifToFile(const QImage& picture, const QString& fileName) {
    TGIFImage gif;
    gif.SetColorReduction(TGIFImage::rmQuantizeWindows);
    gif.SetDitherMode(TGIFImage::dmFloydSteinberg);
    gif.Add(picture);
    gif.SaveToFile(fileName);
}
