// The GIF writer's conversion of a true-colour picture into palette slots: the octree's colours
// between the system colours, and every pixel mapped by serpentine error diffusion. Both the
// single-frame writer and the animated writer convert each picture with it.
#pragma once

#include "codecs/palette/SystemPalette.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

struct TGifConvertedFrame {
    Palette256 Palette;
    // width x height slot numbers, rows from the top, in large pages (base/LargeMemory.h): a
    // fresh buffer of that size would otherwise cost a page fault per 4 KB.
    std::shared_ptr<uint8_t[]> Slots;
    size_t SlotCount = 0;
};

// `picture` must have pixels; std::bad_alloc when memory for the slots cannot be had.
TGifConvertedFrame ConvertToGifFrame(const QImage& picture);
