// The GIF writer's conversion of a true-colour picture into palette slots.
#include "codecs/gif/GifFrameConversion.h"

#include "base/LargeMemory.h"
#include "codecs/palette/ColorLookup.h"
#include "codecs/palette/ErrorDiffusion.h"
#include "codecs/palette/OctreeQuantizer.h"

#include <new>
#include <type_traits>
#include <utility>

namespace {

// Pixels as the snapshot holds them, 0xffRRGGBB, read in place.
struct Rgb32Rows {
    const QImage& picture;
    const QRgb* Row(int y) const { return reinterpret_cast<const QRgb*>(picture.constScanLine(y)); }
    template <class Channel>
    static void Get(const QRgb* row, int x, Channel& r, Channel& g, Channel& b) {
        const QRgb c = row[x];
        r = Channel((c >> 16) & 0xFF);
        g = Channel((c >> 8) & 0xFF);
        b = Channel(c & 0xFF);
    }
};

// Every other format, converted once to packed red, green, blue bytes.
struct Rgb888Rows {
    const QImage& picture;
    const uint8_t* Row(int y) const { return picture.constScanLine(y); }
    template <class Channel>
    static void Get(const uint8_t* row, int x, Channel& r, Channel& g, Channel& b) {
        r = row[3 * x];
        g = row[3 * x + 1];
        b = row[3 * x + 2];
    }
};

// One row of pixels for the octree and the diffusion: channel by channel, and for rows of 32-bit
// pixels also as the words themselves, which the run tests compare several at a time.
template <class Rows> struct RowPixels {
    const decltype(std::declval<const Rows&>().Row(0)) row;
    template <class Index, class Channel>
    void operator()(Index x, Channel& r, Channel& g, Channel& b) const {
        Rows::Get(row, int(x), r, g, b);
    }
    const uint32_t* Pixels() const
        requires std::is_same_v<Rows, Rgb32Rows>
    {
        return row;
    }
};

template <class Rows>
[[gnu::noinline]] std::vector<PaletteColor> QuantizedColors(const Rows& rows, int width,
                                                            int height) {
    OctreeQuantizer quantizer;
    for (int y = 0; y < height; ++y) {
        quantizer.AddEach(size_t(width), RowPixels<Rows>{rows.Row(y)});
    }
    return quantizer.Colors();
}

template <class Rows>
[[gnu::noinline]] void Diffuse(const Rows& rows, int width, int height, const Palette256& palette,
                               uint8_t* target) {
    ColorLookup lookup(palette);
    auto map = [&](int r, int g, int b) {
        const ColorLookup::Entry entry = lookup.Find(r, g, b);
        return FloydSteinbergDiffuser::Mapped{entry.Slot(), entry.R(), entry.G(), entry.B()};
    };
    FloydSteinbergDiffuser diffuser(width);
    for (int y = 0; y < height; ++y) {
        diffuser.DiffuseRow(y, RowPixels<Rows>{rows.Row(y)}, target + qsizetype(y) * width, map);
    }
}

template <class Rows> TGifConvertedFrame Convert(const Rows& rows, int width, int height) {
    TGifConvertedFrame frame;
    frame.Palette = MakeWriterPalette(QuantizedColors(rows, width, height));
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
    if (picture.format() == QImage::Format_RGB32)
        return Convert(Rgb32Rows{picture}, width, height);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw std::bad_alloc();
    return Convert(Rgb888Rows{rgb}, width, height);
}
