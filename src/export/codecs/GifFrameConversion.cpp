// The GIF writer's conversion of a true-colour picture into palette slots.
#include "export/codecs/GifFrameConversion.h"

#include "base/LargeMemory.h"
#include "export/codecs/ColorLookup.h"
#include "export/codecs/ErrorDiffusion.h"
#include "export/codecs/OctreeQuantizer.h"

#include <new>

namespace {

// Pixels as the snapshot holds them, 0xffRRGGBB, read in place.
struct Rgb32Rows {
    // Held by reference, so the picture must outlive the reader; ConvertToGifFrame keeps it alive
    // for the whole Convert call.
    const QImage& picture;
    const QRgb* Row(int y) const { return reinterpret_cast<const QRgb*>(picture.constScanLine(y)); }
    template <class Channel>
    static void Get(const QRgb* row, int x, Channel& r, Channel& g, Channel& b) {
        // The masks drop the top byte: 0xFF8040C0 gives red 0x80, green 0x40 and blue 0xC0.
        const QRgb c = row[x];
        r = Channel((c >> 16) & 0xFF);
        g = Channel((c >> 8) & 0xFF);
        b = Channel(c & 0xFF);
    }
};

// Every other format, converted once to packed red, green, blue bytes.
struct Rgb888Rows {
    const QImage& picture;
    // Each row is fetched by its scan line because QImage pads lines to four bytes: five pixels
    // take 15 bytes but the next row starts at 16.
    const uint8_t* Row(int y) const { return picture.constScanLine(y); }
    template <class Channel>
    static void Get(const uint8_t* row, int x, Channel& r, Channel& g, Channel& b) {
        r = row[3 * x];
        g = row[3 * x + 1];
        b = row[3 * x + 2];
    }
};

// Both row readers offer the same Row and Get, so this pass and Diffuse work on either layout
// without a copy of their own.
template <class Rows>
[[gnu::noinline]] std::vector<PaletteColor> QuantizedColors(const Rows& rows, int width,
                                                            int height) {
    OctreeQuantizer quantizer;
    for (int y = 0; y < height; ++y) {
        const auto* row = rows.Row(y);
        quantizer.AddEach(size_t(width), [row](size_t x, uint32_t& r, uint32_t& g, uint32_t& b) {
            Rows::Get(row, int(x), r, g, b);
        });
    }
    return quantizer.Colors();
}

template <class Rows>
[[gnu::noinline]] void Diffuse(const Rows& rows, int width, int height, const Palette256& palette,
                               uint8_t* target) {
    ColorLookup lookup(palette);
    // Error diffusion needs the colour really chosen as well as its slot, since the difference
    // from the wanted colour is the error handed on.
    auto map = [&](int r, int g, int b) {
        const ColorLookup::Entry entry = lookup.Find(r, g, b);
        return FloydSteinbergDiffuser::Mapped{entry.Slot(), entry.R(), entry.G(), entry.B()};
    };
    FloydSteinbergDiffuser diffuser(width);
    for (int y = 0; y < height; ++y) {
        const auto* row = rows.Row(y);
        auto source = [row](int x, int& r, int& g, int& b) { Rows::Get(row, x, r, g, b); };
        // The slots are packed without row padding, unlike the source lines: at width 5, row 2
        // starts at slot 10.
        diffuser.DiffuseRow(y, source, target + qsizetype(y) * width, map);
    }
}

template <class Rows> TGifConvertedFrame Convert(const Rows& rows, int width, int height) {
    TGifConvertedFrame frame;
    // Two passes over the same rows: the palette has to be complete before the first pixel can be
    // mapped to it.
    frame.Palette = MakeWriterPalette(QuantizedColors(rows, width, height));
    // Widened before multiplying, as a product such as 50000 x 50000 does not fit an int.
    frame.SlotCount = size_t(width) * size_t(height);
    frame.Slots = std::shared_ptr<uint8_t[]>(LargeMemory::AllocateArray<uint8_t>(frame.SlotCount));
    if (!frame.Slots)
        throw std::bad_alloc();
    Diffuse(rows, width, height, frame.Palette, frame.Slots.get());
    return frame;
}

} // namespace

TGifConvertedFrame ConvertToGifFrame(const QImage& picture) {
    const int width = picture.width(), height = picture.height();
    // Only this exact format is read in place; ARGB32, for one, takes the converted path below.
    if (picture.format() == QImage::Format_RGB32)
        return Convert(Rgb32Rows{picture}, width, height);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // convertToFormat reports failed memory by a null image, which would otherwise be read through
    // null rows.
    if (rgb.isNull())
        throw std::bad_alloc();
    return Convert(Rgb888Rows{rgb}, width, height);
}
