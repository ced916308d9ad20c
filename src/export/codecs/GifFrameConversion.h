// The GIF writer's conversion of a true-colour picture into palette slots: the octree's colours
// between the system colours, and every pixel mapped by serpentine error diffusion. Both the
// single-frame writer and the animated writer convert each picture with it.
#pragma once

#include "export/codecs/SystemPalette.h"

#include <QByteArray>
#include <QImage>

struct TGifConvertedFrame {
    Palette256 Palette;
    QByteArray Slots; // width x height slot numbers, rows from the top
};

// `picture` must have pixels; std::bad_alloc when memory for the slots cannot be had.
TGifConvertedFrame ConvertToGifFrame(const QImage& picture);
