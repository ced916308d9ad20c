// Hostile picture files built from bytes: GIF frames of a constant run that decode to billions of
// pixels from a few megabytes, JPEG files that claim huge sizes or repeat a scan thousands of
// times, and BMP files that claim far more rows than they hold.
#pragma once

#include "support/DirectJpeg.h"
#include "support/LittleEndian.h"

#include <QByteArray>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace HostileFiles {

// --- GIF ------------------------------------------------------------------------------------

// Codes packed least significant bit first into data sub-blocks, with the minimum code size
// before them and the zero-length block after.
class CodePacker {
public:
    void Put(int code, int width) {
        FBits |= uint64_t(code) << FCount;
        FCount += width;
        while (FCount >= 8) {
            FBytes.append(char(FBits & 0xFF));
            FBits >>= 8;
            FCount -= 8;
        }
    }
    QByteArray ImageData(int minCodeSize) {
        if (FCount > 0)
            FBytes.append(char(FBits & 0xFF));
        QByteArray out(1, char(minCodeSize));
        for (qsizetype i = 0; i < FBytes.size(); i += 255) {
            const QByteArray block = FBytes.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray FBytes;
    uint64_t FBits = 0;
    int FCount = 0;
};

// The LZW data of `pixels` pixels of index 0, as an encoder writes a constant run: each code one
// pixel longer than the last until the table is full, then the longest over and over. About 4000
// pixels for every 12 bits.
inline QByteArray ConstantRunData(uint64_t pixels) {
    constexpr int kClear = 4, kEnd = 5, kFirstFree = 6;
    CodePacker packer;
    packer.Put(kClear, 3);
    uint64_t done = 0;
    int nextFree = kFirstFree; // the decoder's next entry before each code is read
    bool firstCode = true;
    while (done < pixels) {
        const int width = firstCode ? 3 : std::min(12, int(std::bit_width(unsigned(nextFree))));
        // Code c >= 6 stands for c - 4 pixels; the longest code the table holds yet is the one
        // made last, or the one being made (the decoder takes it as the previous string + 1).
        const uint64_t longest = firstCode ? 1 : uint64_t(std::min(nextFree, 4095) - 4);
        const uint64_t length = std::min(longest, pixels - done);
        const int code = length == 1 ? 0 : int(length) + 4;
        packer.Put(code, width);
        done += length;
        if (!firstCode && nextFree < 4096)
            ++nextFree;
        firstCode = false;
    }
    packer.Put(kEnd, std::min(12, int(std::bit_width(unsigned(nextFree)))));
    return packer.ImageData(2);
}

inline QByteArray GifHeader(int screenWidth, int screenHeight) {
    // A global table of 4 colours: black, red, green, blue.
    return QByteArray("GIF89a") + Le16(screenWidth) + Le16(screenHeight) +
           Bytes({0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
}

inline QByteArray GifFrame(int left, int top, int width, int height, bool interlaced,
                           uint64_t pixels) {
    return Bytes({0x2C}) + Le16(left) + Le16(top) + Le16(width) + Le16(height) +
           Bytes({interlaced ? 0x40 : 0}) + ConstantRunData(pixels);
}

// --- JPEG -----------------------------------------------------------------------------------

// A small grey (or colour) picture compressed by libjpeg, baseline or progressive.
inline QByteArray SmallJpeg(bool progressive, bool colour = false) {
    const int components = colour ? 3 : 1;
    std::vector<unsigned char> pixels(size_t(16 * 16 * components));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * components; ++x)
            pixels[size_t(y * 16 * components + x)] = uint8_t(x * 16 + y);
    DirectJpegOptions options;
    options.progressive = progressive;
    QByteArray bytes;
    DirectJpegEncode(pixels.data(), 16, 16, 16 * components, components,
                     colour ? JCS_RGB : JCS_GRAYSCALE, options, &bytes);
    return bytes;
}

// The position of the first marker FF `code` at or after `from`.
inline qsizetype FindMarker(const QByteArray& jpeg, uint8_t code, qsizetype from = 0) {
    for (qsizetype i = from; i + 1 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == code)
            return i;
    return -1;
}

// The file with the frame header's height and width changed.
inline QByteArray ClaimSize(QByteArray jpeg, int width, int height) {
    qsizetype sof = FindMarker(jpeg, 0xC0);
    if (sof < 0)
        sof = FindMarker(jpeg, 0xC2);
    const QByteArray h = Bytes({height >> 8, height & 0xFF}), w = Bytes({width >> 8, width & 0xFF});
    jpeg.replace(sof + 5, 2, h);
    jpeg.replace(sof + 7, 2, w);
    return jpeg;
}

// A baseline file cut after its headers: the library fills the whole claimed picture itself.
inline QByteArray JpegClaiming(int width, int height, bool colour = false) {
    const QByteArray small = SmallJpeg(false, colour);
    const qsizetype sos = FindMarker(small, 0xDA);
    return ClaimSize(small.left(sos + 12), width, height);
}

// A progressive file whose first scan is repeated `scans` times, each with its few bytes of data.
inline QByteArray ScanBomb(int width, int height, int scans) {
    const QByteArray small = SmallJpeg(true);
    const qsizetype sos = FindMarker(small, 0xDA);
    const QByteArray scan = small.mid(sos, FindMarker(small, 0xDA, sos + 2) - sos);
    QByteArray bomb = small.left(sos);
    for (int i = 0; i < scans; ++i)
        bomb += scan;
    bomb += Bytes({0xFF, 0xD9});
    return ClaimSize(bomb, width, height);
}

// --- BMP ------------------------------------------------------------------------------------

inline QByteArray Bmp24(int width, int height, int dataBytes) {
    const QByteArray data(dataBytes, '\x7F');
    return QByteArray("BM") + Le32(54 + dataBytes) + Le32(0) + Le32(54) + Le32(40) + Le32(width) +
           Le32(height) + Le16(1) + Le16(24) + Le32(0) + Le32(dataBytes) + Le32(0) + Le32(0) +
           Le32(0) + Le32(0) + data;
}

} // namespace HostileFiles
