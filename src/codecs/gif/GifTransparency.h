// A transparent background in a GIF: the pixels of a picture with alpha below one half become one
// palette slot, which the frame names as transparent. The slot is one no other pixel uses; when
// the picture uses all 256, the least used one gives its pixels to the nearest other colour.
#pragma once

#include "codecs/gif/GifFrameConversion.h"

#include <QImage>

// Marks the transparent pixels of `picture` (the picture `frame` was converted from) in the
// frame's slots and returns the transparent slot.
int MarkTransparentSlot(TGifConvertedFrame& frame, const QImage& picture);
