// The BMP writer: the 14-byte file header and the 40-byte information header field by field,
// the colour table at 8 bits or fewer, then the rows from the bottom up, each padded to 4 bytes.
#include "codecs/bmp/BmpWriter.h"

#include "base/Errors.h"
#include "codecs/ReplacingFile.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr qint64 kHeadersSize = 14 + 40;
// The file goes to the disk in pieces of this size at offsets that are multiples of it: the page
// cache then takes each piece in a few large folios, and a piece still fits in the cache while
// the next rows are laid out.
constexpr qint64 kChunkBytes = 1024 * 1024;

void PutU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        PutU16(p, v);
        PutU16(p + 2, v >> 16);
    }
}

void WriteAll(QIODevice& stream, const void* data, qint64 size) {
    if (stream.write(static_cast<const char*>(data), size) != size)
        throw EWriteError(Messages::StreamWriteError());
}

// The depths a BMP file holds; another depth is written at the next larger one.
int FileDepth(int bitsPerPixel) {
    for (int depth : {1, 4, 8, 16, 24})
        if (bitsPerPixel <= depth)
            return depth;
    return 32;
}

// Used when a true-colour picture has more colours than a 1- or 4-bit table holds.
QList<QRgb> StandardPalette(int bits) {
    if (bits == 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// The picture's own colours when they fit in 2^bits entries; otherwise a null image.
QImage ExactIndexed(const QImage& rgb, int bits) {
    const int limit = 1 << bits;
    QHash<QRgb, int> indices;
    QList<QRgb> table;
    QImage out(rgb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = src[x] | 0xFF000000u;
            auto it = indices.constFind(colour);
            if (it == indices.constEnd()) {
                if (table.size() == limit)
                    return QImage();
                it = indices.insert(colour, int(table.size()));
                table.append(colour);
            }
            dst[x] = uchar(*it);
        }
    }
    out.setColorTable(table);
    return out;
}

// The picture as colour-table indices that fit in `bits`: an indexed picture keeps its table
// when it fits; otherwise its own colours, or Qt's palette at 8 bits, or the standard one.
QImage ToIndexed(const QImage& picture, int bits) {
    if (picture.format() == QImage::Format_Indexed8 && picture.colorCount() <= (1 << bits))
        return picture;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage exact = ExactIndexed(rgb, bits);
    if (!exact.isNull())
        return exact;
    if (bits == 8)
        return rgb.convertToFormat(QImage::Format_Indexed8);
    return rgb.convertToFormat(QImage::Format_Indexed8, StandardPalette(bits));
}

QImage ToTrueColour(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Blue, green, red and a zero byte per pixel: the whole of a save's own work on a 32-bit
// picture, so it runs as wide as the processor allows.
__attribute__((target_clones("avx2", "default"))) void ClearAlpha(const QRgb* in, uint8_t* dst,
                                                                   int width) {
    for (int x = 0; x < width; ++x)
        PutU32(dst + 4 * x, in[x] & 0x00FFFFFF);
}

void EncodeRow(const uchar* src, uint8_t* dst, int width, int bits) {
    switch (bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            dst[x >> 3] |= uint8_t((src[x] & 1) << (7 - (x & 7)));
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            dst[x >> 1] |= uint8_t((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        break;
    case 8:
        std::memcpy(dst, src, size_t(width));
        break;
    case 16: {
        const auto* in = reinterpret_cast<const QRgb*>(src);
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            PutU16(dst + 2 * x, ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
        }
        break;
    }
    case 24: {
        const auto* in = reinterpret_cast<const QRgb*>(src);
        int x = 0;
        // Four pixels into three little-endian words: B0G0R0B1 G1R1B2G2 R2B3G3R3.
        for (; x + 4 <= width; x += 4, dst += 12) {
            const uint32_t p0 = in[x] & 0xFFFFFF, p1 = in[x + 1] & 0xFFFFFF,
                           p2 = in[x + 2] & 0xFFFFFF, p3 = in[x + 3] & 0xFFFFFF;
            PutU32(dst, p0 | (p1 << 24));
            PutU32(dst + 4, (p1 >> 8) | (p2 << 16));
            PutU32(dst + 8, (p2 >> 16) | (p3 << 8));
        }
        for (; x < width; ++x, dst += 3) {
            dst[0] = uint8_t(qBlue(in[x]));
            dst[1] = uint8_t(qGreen(in[x]));
            dst[2] = uint8_t(qRed(in[x]));
        }
        break;
    }
    case 32:
        ClearAlpha(reinterpret_cast<const QRgb*>(src), dst, width);
        break;
    }
}

} // namespace

void SaveBitmapToStream(const QImage& picture, int bitsPerPixel, QIODevice& stream) {
    const int bits = FileDepth(bitsPerPixel);
    // A picture without rows or columns still makes a whole file: the headers (and the colour
    // table) with no pixel rows.
    const QImage source = picture.isNull() ? QImage()
                          : bits <= 8      ? ToIndexed(picture, bits)
                                           : ToTrueColour(picture);
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    const qint64 rowSize = (width * bits + 31) / 32 * 4;
    const qint64 imageSize = rowSize * height;
    const qint64 colours = bits <= 8 ? (1 << bits) : 0;
    const qint64 pixelOffset = kHeadersSize + 4 * colours;
    if (pixelOffset + imageSize > qint64(UINT32_MAX))
        throw EWriteError(Messages::StreamWriteError());

    // The headers and the rows are laid out one after another in `chunk`; whenever a whole piece
    // of kChunkBytes is ready it is written, and what lies beyond it (less than a row) moves to
    // the front.
    const qint64 fileSize = pixelOffset + imageSize;
    const qint64 chunkCapacity = std::min(fileSize, kChunkBytes + rowSize);
    const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(size_t(chunkCapacity));
    uint8_t* h = chunk.get();
    std::memset(h, 0, size_t(pixelOffset));
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, uint32_t(fileSize));
    PutU32(h + 10, uint32_t(pixelOffset));
    PutU32(h + 14, 40);
    PutU32(h + 18, uint32_t(width));
    PutU32(h + 22, uint32_t(height));
    PutU16(h + 26, 1);
    PutU16(h + 28, uint32_t(bits));
    PutU32(h + 34, uint32_t(imageSize));
    PutU32(h + 46, uint32_t(colours));
    if (colours > 0) {
        const QList<QRgb> table = source.colorTable();
        for (qint64 i = 0; i < std::min<qint64>(colours, table.size()); ++i) {
            uint8_t* e = h + kHeadersSize + 4 * i;
            e[0] = uint8_t(qBlue(table[i]));
            e[1] = uint8_t(qGreen(table[i]));
            e[2] = uint8_t(qRed(table[i]));
        }
    }

    qint64 filled = pixelOffset;
    // Packed depths OR their pixels in; the others only need the padding cleared.
    const qint64 written = bits < 8 ? 0 : width * (bits / 8);
    for (qint64 y = height - 1; y >= 0; --y) {
        uint8_t* row = chunk.get() + filled;
        if (written < rowSize)
            std::memset(row + written, 0, size_t(rowSize - written));
        EncodeRow(source.constScanLine(int(y)), row, int(width), bits);
        filled += rowSize;
        if (filled >= kChunkBytes) {
            const qint64 whole = filled / kChunkBytes * kChunkBytes;
            WriteAll(stream, chunk.get(), whole);
            std::memmove(chunk.get(), chunk.get() + whole, size_t(filled - whole));
            filled -= whole;
        }
    }
    if (filled > 0)
        WriteAll(stream, chunk.get(), filled);
}

void SaveBitmapToFile(const QImage& picture, int bitsPerPixel, const QString& fileName) {
    TReplacingFile file(fileName);
    SaveBitmapToStream(picture, bitsPerPixel, file.Device());
    file.Commit();
}
