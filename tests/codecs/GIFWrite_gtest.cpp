// The GIF writer: palette, quantizer, colour lookup, error diffusion, file layout and LZW codes.
// Every file written here is also decoded with giflib where it is present, and must give the
// palette colours of the slots the writer chose.
#include "PlainLzw.h"
#include "base/Errors.h"
#include "codecs/palette/ColorLookup.h"
#include "codecs/palette/ErrorDiffusion.h"
#include "codecs/gif/LzwEncoder.h"
#include "codecs/palette/OctreeQuantizer.h"
#include "codecs/palette/PixelRuns.h"
#include "codecs/gif/GIFImage.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>
#include <sys/resource.h>

#ifdef VORRIN_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

constexpr int kImageDataOffset = 791; // header 13, image descriptor 10, colour table 768

QImage Picture(int width, int height, const std::function<QRgb(int x, int y)>& color) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, color(x, y));
    return picture;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

struct Written {
    TGIFImage gif;
    QByteArray file;
    const TGIFImage::Frame& frame() const { return gif.Frames().at(0); }
    int slot(int x, int y) const { return uint8_t(frame().pixels[y * frame().width + x]); }
    QRgb palette(int slot) const { return frame().localColorTable.at(slot); }
};

#ifdef VORRIN_HAVE_GIFLIB
int ReadFromBuffer(GifFileType* gif, GifByteType* out, int length) {
    auto* buffer = static_cast<QBuffer*>(gif->UserData);
    return int(buffer->read(reinterpret_cast<char*>(out), length));
}
#endif

// giflib must read the file back to exactly the palette colours of the chosen slots.
void ExpectGiflibDecodes(const Written& w) {
#ifdef VORRIN_HAVE_GIFLIB
    QByteArray copy = w.file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType* gif = DGifOpen(&buffer, ReadFromBuffer, &error);
    ASSERT_NE(gif, nullptr) << error;
    const bool hasImage = !w.gif.Frames().empty() && w.frame().hasImage;
    if (!hasImage) {
        // A stream without an image is well formed, but giflib's slurp wants at least one.
        EXPECT_EQ(DGifSlurp(gif), GIF_ERROR);
        EXPECT_EQ(gif->Error, D_GIF_ERR_NO_IMAG_DSCR);
        EXPECT_EQ(gif->SWidth, w.gif.ScreenWidth());
    } else {
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
        ASSERT_EQ(gif->ImageCount, 1);
        const SavedImage& image = gif->SavedImages[0];
        const TGIFImage::Frame& frame = w.frame();
        ASSERT_EQ(image.ImageDesc.Width, frame.width);
        ASSERT_EQ(image.ImageDesc.Height, frame.height);
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr);
        ASSERT_EQ(image.ImageDesc.ColorMap->ColorCount, 256);
        for (int i = 0; i < frame.width * frame.height; ++i) {
            const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[i]];
            const QRgb expected = frame.localColorTable.at(uint8_t(frame.pixels[i]));
            ASSERT_EQ(qRgb(c.Red, c.Green, c.Blue), expected) << "pixel " << i;
        }
    }
    DGifCloseFile(gif, &error);
#else
    (void)w;
#endif
}

void Write(const QImage& picture, Written& w) {
    w.gif.Add(picture);
    QBuffer buffer(&w.file);
    buffer.open(QIODevice::WriteOnly);
    w.gif.SaveToStream(buffer);
    ExpectGiflibDecodes(w);
}

// The code bytes of the one image, after checking the sub-block framing: full blocks of 255,
// then one of 1 to 255 bytes, then the terminator and the trailer.
QByteArray CodeBytes(const QByteArray& file) {
    QByteArray codes;
    EXPECT_EQ(uint8_t(file[kImageDataOffset]), 8); // minimum code size
    qsizetype at = kImageDataOffset + 1;
    for (;;) {
        const int length = uint8_t(file[at]);
        if (length == 0)
            break;
        codes.append(file.mid(at + 1, length));
        at += 1 + length;
        if (uint8_t(file[at]) != 0) {
            EXPECT_EQ(length, 255) << "a short sub-block before the last";
        }
    }
    EXPECT_EQ(at + 2, file.size());
    EXPECT_EQ(uint8_t(file.back()), 0x3B);
    return codes;
}

struct Code {
    int code, width;
    bool operator==(const Code&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Code& c) {
    return os << c.code << '@' << c.width;
}

// Reads codes as a decoder does: after every code but the first since a clear, the decoder's
// table gains an entry, and the width grows when the next entry would not fit it.
std::vector<Code> ReadCodes(const QByteArray& bytes) {
    std::vector<Code> codes;
    int width = 9, nextFree = 258;
    bool first = true;
    uint64_t bits = 0;
    int count = 0;
    qsizetype at = 0;
    for (;;) {
        while (count < width && at < bytes.size()) {
            bits |= uint64_t(uint8_t(bytes[at++])) << count;
            count += 8;
        }
        if (count < width)
            break;
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        codes.push_back({code, width});
        if (code == 257)
            break;
        if (code == 256) {
            width = 9;
            nextFree = 258;
            first = true;
            continue;
        }
        if (!first)
            ++nextFree;
        first = false;
        if (nextFree == (1 << width) && width < 12)
            ++width;
    }
    EXPECT_EQ(bits, 0u) << "padding bits must be zero";
    return codes;
}

TEST(GIFWrite, EmptyCaptureIsAFourteenByteFile) {
    Written w;
    Write(QImage(), w);
    EXPECT_EQ(w.file, Bytes({0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0, 0, 0, 0, 0x77, 0, 0, 0x3B}));
}

TEST(GIFWrite, OnePixelFileLayout) {
    Written w;
    Write(Picture(1, 1, [](int, int) { return qRgb(40, 90, 200); }), w);
    ASSERT_EQ(w.file.size(), kImageDataOffset + 7 + 1);
    EXPECT_EQ(w.file.left(23), Bytes({'G', 'I',  'F', '8', '7', 'a', 1, 0, 1, 0, 0x77, 0,
                                      0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0x87}));
    EXPECT_EQ(w.slot(0, 0), 10);
    // Codes 256, 10 and 257 at 9 bits, in one sub-block of 4 bytes, then the terminator.
    EXPECT_EQ(w.file.mid(kImageDataOffset), Bytes({8, 4, 0x00, 0x15, 0x04, 0x04, 0, 0x3B}));

    // The colour table: system colours 0-9, the picture's colour, black, system colours 10-19.
    const QByteArray table = w.file.mid(23, 768);
    auto entry = [&](int slot) {
        return qRgb(uint8_t(table[3 * slot]), uint8_t(table[3 * slot + 1]),
                    uint8_t(table[3 * slot + 2]));
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(entry(i), qRgb(kSystemColors[i].r, kSystemColors[i].g, kSystemColors[i].b));
    EXPECT_EQ(entry(10), qRgb(40, 90, 200));
    for (int slot = 11; slot < 246; ++slot)
        EXPECT_EQ(entry(slot), qRgb(0, 0, 0)) << slot;
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(entry(236 + i), qRgb(kSystemColors[i].r, kSystemColors[i].g, kSystemColors[i].b));
    for (int slot = 0; slot < 256; ++slot)
        EXPECT_EQ(w.palette(slot), entry(slot));
}

TEST(GIFWrite, LogicalScreenTakesTheFrameSize) {
    Written w;
    Write(Picture(300, 2, [](int x, int) { return qRgb(x & 255, 0, 0); }), w);
    EXPECT_EQ(w.gif.ScreenWidth(), 300);
    EXPECT_EQ(w.gif.ScreenHeight(), 2);
    EXPECT_EQ(w.file.mid(6, 4), Bytes({0x2C, 0x01, 2, 0}));
    EXPECT_EQ(w.file.mid(18, 4), Bytes({0x2C, 0x01, 2, 0}));
    CodeBytes(w.file);
}

TEST(GIFWrite, OneColourPictureMapsToSlotTenEvenForSystemWhite) {
    for (QRgb color : {qRgb(255, 255, 255), qRgb(77, 11, 199), qRgb(3, 250, 129)}) {
        Written w;
        Write(Picture(7, 5, [&](int, int) { return color; }), w);
        EXPECT_EQ(w.palette(10), color);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(w.slot(x, y), 10) << qRed(color);
    }
}

TEST(GIFWrite, ColourInTheCellOfASystemColourMapsToIt) {
    // (130, 2, 5) shares its cell with system colour 1 (128, 0, 0), which is prefilled first.
    Written w;
    Write(Picture(1, 1, [](int, int) { return qRgb(130, 2, 5); }), w);
    EXPECT_EQ(w.palette(10), qRgb(130, 2, 5));
    EXPECT_EQ(w.slot(0, 0), 1);
}

TEST(GIFWrite, UpTo236ColoursAreEachFoundExactly) {
    // One colour per cell, none in the cell of a system colour (blue 100 is in no such cell).
    std::vector<QRgb> colors;
    for (int i = 0; i < 236; ++i)
        colors.push_back(qRgb(8 * (i % 32) + 3, 8 * (i / 32) + 5, 100));
    std::shuffle(colors.begin(), colors.end(), std::mt19937(7));
    Written w;
    Write(Picture(20, 12, [&](int x, int y) { return colors[(y * 20 + x) % 236]; }), w);

    std::vector<QRgb> slotColors(w.frame().localColorTable.begin() + 10,
                                 w.frame().localColorTable.begin() + 246);
    EXPECT_EQ(std::set<QRgb>(slotColors.begin(), slotColors.end()),
              std::set<QRgb>(colors.begin(), colors.end()));
    // Depth-first order with children by index is the order of the bits interleaved red, green,
    // blue from the top bit down.
    auto treeKey = [](QRgb c) {
        uint32_t key = 0;
        for (int bit = 7; bit >= 0; --bit)
            key = (key << 3) | (((qRed(c) >> bit) & 1) << 2) | (((qGreen(c) >> bit) & 1) << 1) |
                  ((qBlue(c) >> bit) & 1);
        return key;
    };
    EXPECT_TRUE(std::is_sorted(slotColors.begin(), slotColors.end(),
                               [&](QRgb a, QRgb b) { return treeKey(a) < treeKey(b); }));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(w.palette(w.slot(x, y)), colors[(y * 20 + x) % 236]);
}

TEST(GIFWrite, OnePixelWidePictureKeepsAnErrorChainPerRowParity) {
    // (130, 2, 7) maps to system slot 1 with the error (2, 2, 7). With one column the even rows
    // read entry 0 and the odd rows entry 2, so the error of row 0 first shows in row 2, and that
    // of row 1 in row 3: blue 7 + (21 + 8) / 16 = 8 leaves the cell, and slot 10 is nearest.
    Written w;
    Write(Picture(1, 4, [](int, int) { return qRgb(130, 2, 7); }), w);
    EXPECT_EQ(w.palette(10), qRgb(130, 2, 7));
    EXPECT_EQ(w.frame().pixels, Bytes({1, 1, 10, 10}));
}

TEST(GIFWrite, FullCodeTableWritesAClearAtTwelveBitsThenGoesOnAtNine) {
    std::mt19937 random(3);
    Written w;
    Write(Picture(160, 160,
                  [&](int, int) { return qRgb(random() & 255, random() & 255, random() & 255); }),
          w);
    const std::vector<Code> codes = ReadCodes(CodeBytes(w.file));
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), (Code{256, 9}));
    EXPECT_EQ(codes.back().code, 257);
    int clears = 0;
    size_t previousClear = 0;
    for (size_t i = 1; i + 1 < codes.size(); ++i) {
        ASSERT_LE(codes[i].code, 4094);
        if (codes[i].code != 256)
            continue;
        ++clears;
        // Codes were written with the next free code at 258 up to 4095, one each.
        EXPECT_EQ(i - previousClear, 1u + 4095 - 258 + 1);
        EXPECT_EQ(codes[i].width, 12);
        EXPECT_EQ(codes[i + 1].width, 9);
        previousClear = i;
    }
    EXPECT_GE(clears, 2);
}

TEST(GIFWrite, LzwCodesOfARun) {
    // 0 0 0 0: 0 is written and (0, 0) becomes 258; then 258, then the last 0.
    const uint8_t run[] = {0, 0, 0, 0};
    const std::vector<uint8_t> packed = LzwEncodeCodes(run, 4);
    const QByteArray bytes(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size()));
    EXPECT_EQ(ReadCodes(bytes), (std::vector<Code>{{256, 9}, {0, 9}, {258, 9}, {0, 9}, {257, 9}}));
}

TEST(GIFWrite, LzwWidthGrowsWhereADecoderExpectsIt) {
    // Pairs that seldom repeat: the codes go through every width from 9 to 12 and past a full
    // table, and a decoder that follows the same width rules gets the indices back.
    std::vector<uint8_t> indices;
    std::mt19937 random(11);
    for (int i = 0; i < 12000; ++i)
        indices.push_back(uint8_t(random()));
    const std::vector<uint8_t> packed = LzwEncodeCodes(indices.data(), indices.size());
    const QByteArray bytes(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size()));
    const std::vector<Code> codes = ReadCodes(bytes);
    ASSERT_EQ(codes.back().code, 257);
    EXPECT_GE(std::count(codes.begin(), codes.end(), Code{256, 12}), 2);
    // Decode to check the reader followed the same widths: rebuild the indices.
    std::vector<std::vector<uint8_t>> table;
    std::vector<uint8_t> out, previous;
    for (const Code& c : codes) {
        if (c.code == 257)
            break;
        if (c.code == 256) {
            table.assign(258, {});
            for (int i = 0; i < 256; ++i)
                table[size_t(i)] = {uint8_t(i)};
            previous.clear();
            continue;
        }
        std::vector<uint8_t> entry;
        if (size_t(c.code) < table.size()) {
            entry = table[size_t(c.code)];
        } else {
            ASSERT_EQ(size_t(c.code), table.size());
            entry = previous;
            entry.push_back(previous.at(0));
        }
        if (!previous.empty()) {
            std::vector<uint8_t> added = previous;
            added.push_back(entry[0]);
            table.push_back(added);
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = entry;
    }
    EXPECT_EQ(out, indices);
}

TEST(GIFWrite, LzwEncoderFollowsThePlainRules) {
    std::mt19937 random(17);
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back(std::vector<uint8_t>(70000, 9)); // one run over many tables
    for (int n = 0; n < 12; ++n) {
        // Runs of every length from 1 up to beyond the run codes a table holds.
        std::vector<uint8_t> indices;
        const int alphabet = 1 + int(random() % 6), longest = 1 + int(random() % 3000);
        while (indices.size() < 60000)
            indices.insert(indices.end(), 1 + random() % longest, uint8_t(random() % alphabet));
        inputs.push_back(indices);
    }
    std::vector<uint8_t> noise(200000); // codes of some 250 KB, which leave the packer in pieces
    for (uint8_t& index : noise)
        index = uint8_t(random());
    inputs.push_back(noise);
    for (const std::vector<uint8_t>& indices : inputs)
        ASSERT_EQ(LzwEncodeCodes(indices.data(), indices.size()), PlainLzw(indices));
}

TEST(GIFWrite, LzwEncoderFollowsThePlainRulesAtShortLengths) {
    // The encoder looks ahead for runs and handles the last pixels apart: every length up to
    // well past that look-ahead, with a run reaching the very end, one ending just before it,
    // and no runs at all.
    std::mt19937 random(23);
    for (size_t length = 1; length <= 40; ++length) {
        std::vector<uint8_t> runToEnd(length, 5), runBeforeEnd(length, 5), mixed(length);
        for (size_t i = 0; i < length / 2; ++i)
            runToEnd[i] = uint8_t(i % 3);
        runBeforeEnd.back() = 6;
        for (uint8_t& index : mixed)
            index = uint8_t(random() % 3);
        for (const std::vector<uint8_t>* indices : {&runToEnd, &runBeforeEnd, &mixed})
            ASSERT_EQ(LzwEncodeCodes(indices->data(), indices->size()), PlainLzw(*indices))
                << "length " << length;
    }
}

TEST(GIFWrite, OctreeReducesTheNewestDeepestNodeFirst) {
    // Reds 0 to 235 fill 236 leaves, two under each level-7 node. Red 236 makes a 237th leaf
    // under a new level-7 node; reducing that node merges one child and saves nothing, so the
    // next node of the list, the one of 234 and 235, is merged: (234 + 235) / 2 = 234.
    OctreeQuantizer quantizer;
    for (int r = 0; r <= 236; ++r)
        quantizer.AddPixel(uint8_t(r), 0, 0);
    EXPECT_EQ(quantizer.LeafCount(), 236);
    std::vector<PaletteColor> expected;
    for (int r = 0; r <= 233; ++r)
        expected.push_back({uint8_t(r), 0, 0});
    expected.push_back({234, 0, 0});
    expected.push_back({236, 0, 0});
    EXPECT_EQ(quantizer.Colors(), expected);

    // A later pixel of that node's range is added to it: no new leaf, nothing else reduced.
    quantizer.AddPixel(235, 1, 1);
    EXPECT_EQ(quantizer.LeafCount(), 236);
    EXPECT_EQ(quantizer.Colors(), expected);
}

TEST(GIFWrite, RunsOfOneColourStopAtTheFirstOtherColourAndAtTheEnd) {
    // 40 pixels of one colour, whose top bytes vary and do not count, and one other colour at
    // `other`, with more of the colour past every end tried (as the next row of a picture); every
    // start and end around the 4- and 8-pixel steps, counted one by one here. The same for the
    // octree's count from pixels read channel by channel (24-bit rows).
    constexpr uint32_t kColor = 0x123456;
    for (int other = -1; other < 40; ++other) {
        std::vector<uint32_t> pixels(48);
        for (size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = kColor | uint32_t(k * 37 % 256) << 24;
        if (other >= 0)
            pixels[size_t(other)] = kColor ^ (other % 2 ? 0x010000 : 0x000001);
        const auto channels = [&](size_t x, uint32_t& r, uint32_t& g, uint32_t& b) {
            r = (pixels[x] >> 16) & 0xFF;
            g = (pixels[x] >> 8) & 0xFF;
            b = pixels[x] & 0xFF;
        };
        for (size_t from = 0; from <= 12; ++from) {
            for (size_t end = from; end <= 40; ++end) {
                size_t expected = 0;
                while (from + expected < end && int(from + expected) != other)
                    ++expected;
                EXPECT_EQ(PixelRuns::Length(pixels.data(), from, end, kColor), expected)
                    << "from " << from << " to " << end << ", other colour at " << other;
                if (from > 0) { // the pixels after pixel from - 1
                    EXPECT_EQ(OctreeQuantizer::RepeatsAfter(channels, from - 1, end, kColor),
                              expected)
                        << "octree, after " << from - 1 << " to " << end << ", other colour at "
                        << other;
                }
            }
            const bool four = other < int(from) || other >= int(from + 4);
            EXPECT_EQ(PixelRuns::FourHave(pixels.data() + from, kColor), four)
                << "four from " << from << ", other colour at " << other;
        }
    }
}

TEST(GIFWrite, OctreeSumsStayExactPastFourBillion) {
    // 8300 rows of 2048: 16998400 white pixels, whose channel sum (4.33e9) passes 2^32. Once in
    // runs of one colour, once each white pixel after a black one; the averages stay exact.
    const struct {
        const char* name;
        bool alternating;
    } cases[] = {{"runs", false}, {"alternating with black", true}};
    for (const auto& c : cases) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 2048; ++x) {
            const uint8_t rgb[3] = {255, 254, 253};
            row.insert(row.end(), rgb, rgb + 3);
            if (c.alternating)
                row.insert(row.end(), 3, uint8_t(0));
        }
        OctreeQuantizer quantizer;
        for (int y = 0; y < 8300; ++y)
            quantizer.AddPixels(row.data(), row.size() / 3);
        std::vector<PaletteColor> expected;
        if (c.alternating)
            expected.push_back({0, 0, 0});
        expected.push_back({255, 254, 253});
        EXPECT_EQ(quantizer.Colors(), expected) << c.name;
    }
}

TEST(GIFWrite, LookupCellKeepsItsFirstSlot) {
    Palette256 palette{}; // black but for four slots
    palette[3] = {100, 100, 100};
    palette[4] = {101, 100, 100}; // in the cell of slot 3, which is prefilled first
    palette[5] = {200, 10, 10};
    palette[6] = {202, 8, 10};
    ColorLookup lookup(palette);
    EXPECT_EQ(lookup.Slot(101, 100, 100), 3); // although slot 4 matches exactly
    EXPECT_EQ(lookup.Slot(0, 0, 0), 0);       // the lowest of the black slots
    // (201, 9, 18) lies in an empty cell, 10 away from both slot 5 and slot 6: the lower wins.
    EXPECT_EQ(lookup.Slot(201, 9, 18), 5);
    // The cell keeps slot 5 for (202, 8, 16), though slot 6 is nearer to it (6 against 10).
    EXPECT_EQ(lookup.Slot(202, 8, 16), 5);
}

TEST(GIFWrite, DiffusionIntegerRules) {
    // Grey levels; the lookup knows slots 0 (0), 1 (200) and 2 (255) and records what it is
    // asked. Width 2, four rows, computed by hand with E the error row, c/b/bp the carried terms:
    // row 0 ->  v = 250 (e -5: E0 -15, bp -25, b -5, c -35); v = 200 + (0 - 35 + 8) / 16 = 199,
    //           truncated towards zero (e -1: E1 -28, bp -10); end: E2 = -10.
    // row 1 <-  p 3: v = 200 (e 0: only c = 0); p 2: v = 50 + (-10 + 8) / 16 = 50
    //           (e 50: E2 150, bp 250, b 50, c 350); end: E1 = 250.
    // row 2 ->  p 0: v = 10 + (-15 + 8) / 16 = 10 (e 10: E0 30, bp 50, b 10, c 70);
    //           p 1: v = 255 + (250 + 70 + 8) / 16 = 275, clamped to 255 (e 0); end: E2 = 50.
    // row 3 <-  p 3: v = 100 (slot 200, e -100: c -700); p 2: v = 100 + (50 - 700 + 8) / 16 = 60.
    const int source[4][2] = {{250, 200}, {50, 200}, {10, 255}, {100, 100}};
    std::vector<int> asked;
    auto lookup = [&](int r, int g, int b) {
        EXPECT_TRUE(r == g && g == b);
        asked.push_back(r);
        if (r < 100)
            return FloydSteinbergDiffuser::Mapped{0, 0, 0, 0};
        if (r < 228)
            return FloydSteinbergDiffuser::Mapped{1, 200, 200, 200};
        return FloydSteinbergDiffuser::Mapped{2, 255, 255, 255};
    };
    FloydSteinbergDiffuser diffuser(2);
    int chosen[4][2];
    for (int y = 0; y < 4; ++y) {
        diffuser.BeginRow(y);
        EXPECT_EQ(diffuser.LeftToRight(), y % 2 == 0);
        for (int i = 0; i < 2; ++i) {
            const int x = diffuser.LeftToRight() ? i : 1 - i;
            const int s = source[y][x];
            chosen[y][x] = diffuser.Diffuse(s, s, s, lookup);
        }
        diffuser.EndRow();
    }
    EXPECT_EQ(asked, (std::vector<int>{250, 199, 200, 50, 10, 255, 100, 60}));
    const int expectedSlots[4][2] = {{2, 1}, {0, 1}, {0, 2}, {0, 1}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(chosen[y][x], expectedSlots[y][x]) << x << ',' << y;
}

TEST(GIFWrite, PhotoLikePictureRoundTrips) {
    // Many colours: reduced while read, diffused, several code tables.
    Written w;
    Write(Picture(97, 61,
                  [](int x, int y) {
                      return qRgb((x * 5 + y * 3) & 255, (x * y) & 255, (255 - x * 2 + y) & 255);
                  }),
          w);
    CodeBytes(w.file);
    EXPECT_EQ(w.frame().localColorTable.size(), 256);
}

TEST(GIFWrite, SaveToFileWritesTheStream) {
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.png"); // any name gets GIF data
    TGIFImage gif;
    gif.Add(Picture(3, 2, [](int x, int y) { return qRgb(x * 80, y * 100, 30); }));
    gif.SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    gif.SaveToStream(buffer);
    EXPECT_EQ(file.readAll(), expected);
}

TEST(GIFWrite, MissingFolderCannotBeCreated) {
    QTemporaryDir dir;
    const QString name = dir.filePath("missing/picture.gif");
    TGIFImage gif;
    gif.Add(Picture(1, 1, [](int, int) { return qRgb(1, 2, 3); }));
    try {
        gif.SaveToFile(name);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file %1").arg(name));
    }
    EXPECT_FALSE(QFile::exists(name));
}

TEST(GIFWrite, FailedWriteLeavesTheExistingFile) {
    // A file size limit makes the writes fail part way (EFBIG instead of the signal).
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.gif");
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    TGIFImage gif;
    std::mt19937 random(5);
    gif.Add(Picture(64, 64, [&](int, int) { return qRgb(random() & 255, random() & 255, 9); }));

    const std::optional<QString> message =
        WriteErrorBeyondSizeLimit(512, [&] { gif.SaveToFile(name); });
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, QStringLiteral("Stream write error"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture.gif"});
}

TEST(GIFWrite, PictureLargerThanAGifCanSayIsRefused) {
    // Sizes are 16-bit in the file: a wider picture would be written with a wrong header.
    for (QSize size : {QSize(65536, 1), QSize(1, 65536)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        TGIFImage gif;
        try {
            gif.Add(picture);
            ADD_FAILURE() << "no error";
        } catch (const GIFException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Image is too large to be saved as GIF"));
        }
        EXPECT_TRUE(gif.Frames().empty());
        EXPECT_EQ(gif.ScreenWidth(), 0);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define VORRIN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORRIN_UNDER_ASAN 1
#endif
#endif

TEST(GIFWrite, FrameWithoutMemoryIsAnOutOfMemoryError) {
#ifdef VORRIN_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not live under an address-space limit";
#endif
    // An address-space limit a little above what the process holds: the 16 MB of the frame's
    // slots cannot be had.
    QImage picture(4096, 4096, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    long pages = 0;
    {
        QFile statm("/proc/self/statm");
        ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
        pages = statm.readAll().split(' ').at(0).toLong();
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(pages) * 4096 + (4 << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    QString message;
    TGIFImage gif;
    try {
        gif.Add(picture);
    } catch (const EOutOfMemory& e) {
        message = e.Message();
    }
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(message, QStringLiteral("Failed to allocate memory for GIF DIB"));
    EXPECT_TRUE(gif.Frames().empty());
}

} // namespace
