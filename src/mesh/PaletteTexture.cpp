/*
 * Sizes the palette from the colour count, then paints the set's colours by the same row and
 * column split that TexelCentre uses.
 */
#include "mesh/PaletteTexture.h"

TPaletteTexture::TPaletteTexture(const TColorSet& colors) : FColors(colors) {
    // The narrowest square-ish power-of-two rectangle that holds every colour.
    const uint64_t count = colors.Count();
    // Five colours give width 4 (shift 2), then height 2.
    while (uint64_t(FWidth) * uint64_t(FWidth) < count) {
        FWidth *= 2;
        ++FWidthShift;
    }
    while (uint64_t(FWidth) * uint64_t(FHeight) < count)
        FHeight *= 2;
}

QImage TPaletteTexture::Image() const {
    QImage image(FWidth, FHeight, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    uint32_t index = 0;
    // The set is held by reference, so it must outlive the palette.
    FColors.ForEach([&](TColor color) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(index >> FWidthShift)));
        line[index & (uint32_t(FWidth) - 1)] =
            qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        ++index;
    });
    return image;
}
