// The GIF writer's conversion of a true-colour picture into palette slots.
#include "export/codecs/GifFrameConversion.h"

#include "export/codecs/ColorLookup.h"
#include "export/codecs/ErrorDiffusion.h"
#include "export/codecs/OctreeQuantizer.h"

#include <new>

TGifConvertedFrame ConvertToGifFrame(const QImage& picture) {
    const int width = picture.width(), height = picture.height();
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw std::bad_alloc();

    OctreeQuantizer quantizer;
    for (int y = 0; y < height; ++y)
        quantizer.AddPixels(rgb.constScanLine(y), size_t(width));
    TGifConvertedFrame frame;
    frame.Palette = MakeWriterPalette(quantizer.Colors());

    ColorLookup lookup(frame.Palette);
    auto map = [&](int r, int g, int b) {
        const ColorLookup::Entry entry = lookup.Find(r, g, b);
        return FloydSteinbergDiffuser::Mapped{entry.Slot(), entry.R(), entry.G(), entry.B()};
    };
    frame.Slots = QByteArray(qsizetype(width) * height, Qt::Uninitialized);
    FloydSteinbergDiffuser diffuser(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = rgb.constScanLine(y);
        uint8_t* target = reinterpret_cast<uint8_t*>(frame.Slots.data()) + qsizetype(y) * width;
        diffuser.BeginRow(y);
        if (diffuser.LeftToRight()) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* s = source + 3 * x;
                target[x] = uint8_t(diffuser.Diffuse(s[0], s[1], s[2], map));
            }
        } else {
            for (int x = width - 1; x >= 0; --x) {
                const uint8_t* s = source + 3 * x;
                target[x] = uint8_t(diffuser.Diffuse(s[0], s[1], s[2], map));
            }
        }
        diffuser.EndRow();
    }
    return frame;
}
