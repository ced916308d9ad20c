// The transparent slot of a clear GIF: a slot no drawn pixel uses, or, when every slot is used,
// the least used one, its pixels given to the nearest other colour; and a clear still written as
// a GIF89a whose transparent index covers exactly the clear pixels.
#include "codecs/gif/GIFImage.h"
#include "codecs/gif/GifTransparency.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
// A frame of these slots (one row) under a palette of reds: slot i is (i, 0, 0).
TGifConvertedFrame Frame(const std::vector<uint8_t>& cells) {
    TGifConvertedFrame frame;
    for (int i = 0; i < 256; ++i)
        frame.Palette[size_t(i)] = PaletteColor{uint8_t(i), 0, 0};
    frame.SlotCount = cells.size();
    frame.Slots = std::shared_ptr<uint8_t[]>(new uint8_t[cells.size()]);
    std::copy(cells.begin(), cells.end(), frame.Slots.get());
    return frame;
}

// One row: clear where `clear` says, opaque elsewhere.
QImage Row(const std::vector<bool>& clear) {
    QImage picture(int(clear.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 0, clear[size_t(x)] ? qRgba(255, 255, 255, 0) : qRgb(9, 9, 9));
    return picture;
}
} // namespace

TEST(GifTransparency, TheLastSlotNoDrawnPixelUses) {
    // Slot 255 is used by a clear pixel only, 254 by a drawn one: 255 is free.
    TGifConvertedFrame frame = Frame({254, 255, 3, 3});
    const int slot = MarkTransparentSlot(frame, Row({false, true, true, false}));
    EXPECT_EQ(slot, 255);
    const std::vector<uint8_t> marked(frame.Slots.get(), frame.Slots.get() + 4);
    EXPECT_EQ(marked, (std::vector<uint8_t>{254, 255, 255, 3}));
}

TEST(GifTransparency, EverySlotUsedGivesUpTheLeastUsed) {
    // Every slot drawn twice but slot 200, drawn once; then one clear pixel.
    std::vector<uint8_t> cells;
    std::vector<bool> clear;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < (i == 200 ? 1 : 2); ++k) {
            cells.push_back(uint8_t(i));
            clear.push_back(false);
        }
    cells.push_back(0);
    clear.push_back(true);
    TGifConvertedFrame frame = Frame(cells);
    EXPECT_EQ(MarkTransparentSlot(frame, Row(clear)), 200);
    // The pixel of slot 200 takes the nearest red, 199 (201 is as near; the first wins).
    const uint8_t* marked = frame.Slots.get();
    EXPECT_EQ(marked[400], 199);
    EXPECT_EQ(marked[cells.size() - 1], 200);
    EXPECT_EQ(std::count(marked, marked + cells.size(), uint8_t(200)), 1);
}

TEST(GifTransparency, ClearStillIsAGif89aWithTheClearPixelsTransparent) {
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 255, 255, 0));
    for (int x = 1; x < 5; ++x)
        picture.setPixel(x, 1, qRgba(200, 10, 10, x < 3 ? 255 : 100)); // 100: under one half
    const auto written = [&](bool transparency) {
        TGIFImage gif;
        gif.Add(picture, transparency);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        gif.SaveToStream(buffer);
        return bytes;
    };
    const QByteArray clear = written(true), opaque = written(false);
    EXPECT_TRUE(opaque.startsWith("GIF87a"));
    ASSERT_TRUE(clear.startsWith("GIF89a"));
    TGIFImage read;
    QBuffer in(const_cast<QByteArray*>(&clear));
    in.open(QIODevice::ReadOnly);
    read.LoadFromStream(in);
    ASSERT_EQ(read.Frames().size(), 1u);
    const TGIFImage::Frame& frame = read.Frames()[0];
    ASSERT_TRUE(frame.transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(frame.PixelAt(x, y) == frame.transparentIndex, !(y == 1 && x >= 1 && x < 3))
                << x << "," << y;
}
