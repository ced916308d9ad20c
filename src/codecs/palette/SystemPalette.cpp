// The GIF writer's palette: system colours around the picture's own.
#include "codecs/palette/SystemPalette.h"

#include <algorithm>

Palette256 MakeWriterPalette(const std::vector<PaletteColor>& pictureColors) {
    Palette256 palette{}; // unused slots stay black
    std::copy_n(kSystemColors.begin(), 10, palette.begin());
    std::copy_n(kSystemColors.begin() + 10, 10, palette.begin() + 246);
    const size_t count = std::min(pictureColors.size(), size_t(kPictureSlots));
    std::copy_n(pictureColors.begin(), count, palette.begin() + kFirstPictureSlot);
    return palette;
}
