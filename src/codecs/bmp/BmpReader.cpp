// The BMP file parser: headers, colour table and masks first (a file that ends inside them is a
// read error), then the pixel data, which is taken as far as it goes.
#include "codecs/bmp/BmpReader.h"

#include "base/Errors.h"

#include <QBuffer>
#include <QFileDevice>
#include <QList>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;

[[noreturn]] void NotValid() {
    throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
}
// The stream ended before the data it must hold: the system's words when reading failed, else
// the file is simply too short.
[[noreturn]] void ReadError(const QIODevice& in) {
    const auto* file = qobject_cast<const QFileDevice*>(&in);
    const QString cause = file && file->error() != QFileDevice::NoError
                              ? file->errorString()
                              : QStringLiteral("the file ends before the picture it holds");
    throw EReadError(Messages::StreamReadError(), cause);
}
[[noreturn]] void OutOfMemory() {
    throw EOutOfMemory(Messages::OutOfMemory());
}

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads the headers, masks and colour table front to back and keeps them; running out of bytes
// there is a read error. A stated length is read in pieces, so that a header claiming gigabytes
// fails when the data ends instead of allocating them.
class Cursor {
public:
    explicit Cursor(QIODevice& in) : FIn(in) {}
    // Reads up to `count` more bytes; how many are now held beyond the position.
    qint64 Fill(qint64 count) {
        while (FBuffer.size() - FPos < count) {
            const qint64 piece = std::min<qint64>(count - (FBuffer.size() - FPos), 1 << 20);
            const QByteArray got = FIn.read(piece);
            if (got.isEmpty())
                break;
            FBuffer += got;
        }
        return FBuffer.size() - FPos;
    }
    // The next `count` bytes; valid until the next call.
    const uint8_t* Take(qint64 count) {
        if (Fill(count) < count)
            ReadError(FIn);
        const auto* p = reinterpret_cast<const uint8_t*>(FBuffer.constData()) + FPos;
        FPos += count;
        return p;
    }
    uint32_t TakeU32() { return U32(Take(4)); }
    qint64 Pos() const { return FPos; }
    const QByteArray& Held() const { return FBuffer; }

private:
    QIODevice& FIn;
    QByteArray FBuffer;
    qint64 FPos = 0;
};

// The pixel data: whatever the cursor read beyond the pixel offset, then the rest of the stream.
class PixelSource {
public:
    PixelSource(QIODevice& in, const QByteArray& held, qint64 start) : FIn(in) {
        if (start <= held.size())
            FLeft = held.mid(start);
        else
            FEnded = FIn.skip(start - held.size()) < start - held.size();
    }
    // Reads up to `count` bytes; fewer only where the data ends.
    qint64 Read(uint8_t* dst, qint64 count) {
        qint64 done = std::min<qint64>(count, FLeft.size() - FLeftPos);
        std::memcpy(dst, FLeft.constData() + FLeftPos, size_t(done));
        FLeftPos += done;
        while (done < count && !FEnded) {
            const qint64 got = FIn.read(reinterpret_cast<char*>(dst) + done, count - done);
            if (got <= 0)
                FEnded = true;
            else
                done += got;
        }
        return done;
    }
    QByteArray ReadAll() { return FLeft.mid(FLeftPos) + (FEnded ? QByteArray() : FIn.readAll()); }

private:
    QIODevice& FIn;
    QByteArray FLeft;
    qint64 FLeftPos = 0;
    bool FEnded = false;
};

struct Header {
    qint64 width = 0;
    qint64 height = 0; // rows, always positive
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kCompressionRgb;
    uint32_t colorsUsed = 0;
    bool core = false;
    uint32_t headerSize = 0;
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue, when held in the header
};

Header ReadInfoHeader(Cursor& in) {
    Header h;
    h.headerSize = in.TakeU32();
    if (h.headerSize == kCoreHeaderSize) {
        const uint8_t* p = in.Take(8);
        h.core = true;
        h.width = U16(p);
        h.height = U16(p + 2);
        if (U16(p + 4) != 1)
            NotValid();
        h.bits = U16(p + 6);
        return h;
    }
    // Every other length is the Windows form; fields past the stated length count as zero.
    // Below 16 bytes the header cannot even hold the size, planes and depth.
    if (h.headerSize < 16)
        NotValid();
    const uint8_t* p = in.Take(qint64(h.headerSize) - 4) - 4;
    const auto field = [&](uint32_t offset) {
        return offset + 4 <= h.headerSize ? U32(p + offset) : 0;
    };
    const int32_t width = int32_t(U32(p + 4));
    const int32_t height = int32_t(U32(p + 8));
    if (U16(p + 12) != 1)
        NotValid();
    h.bits = U16(p + 14);
    h.compression = field(16);
    h.colorsUsed = field(32);
    h.masks[0] = field(40);
    h.masks[1] = field(44);
    h.masks[2] = field(48);
    if (width < 0)
        NotValid();
    h.width = width;
    h.topDown = height < 0;
    h.height = h.topDown ? -qint64(height) : qint64(height);
    return h;
}

void CheckDepthAndCompression(const Header& h) {
    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        NotValid();
    }
    switch (h.compression) {
    case kCompressionRgb:
        break;
    case kCompressionRle8:
        if (h.bits != 8)
            NotValid();
        break;
    case kCompressionRle4:
        if (h.bits != 4)
            NotValid();
        break;
    case kCompressionBitFields:
        if (h.bits != 16 && h.bits != 32)
            NotValid();
        break;
    default:
        NotValid(); // JPEG, PNG and the rarer forms are not read
    }
}

// A colour table of 2^bits entries: the file's entries, then black.
QList<QRgb> ReadColorTable(Cursor& in, const Header& h) {
    const uint32_t full = 1u << h.bits;
    const uint32_t stated = h.core || h.colorsUsed == 0 ? full : std::min(h.colorsUsed, full);
    const int entrySize = h.core ? 3 : 4;
    const uint8_t* p = in.Take(qint64(stated) * entrySize);
    QList<QRgb> table(full, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < stated; ++i, p += entrySize)
        table[i] = qRgb(p[2], p[1], p[0]);
    return table;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
class Channel {
public:
    explicit Channel(uint32_t mask) : FMask(mask) {
        if (mask == 0)
            return;
        FShift = std::countr_zero(mask);
        int width = std::bit_width(mask >> FShift);
        if (width > 8) {
            FShift += width - 8;
            width = 8;
        }
        const uint32_t max = (1u << width) - 1;
        for (uint32_t v = 0; v <= max; ++v)
            FLevels[v] = uint8_t((v * 255 + max / 2) / max);
    }
    uint32_t operator()(uint32_t pixel) const {
        return FLevels[((pixel & FMask) >> FShift) & 0xFF];
    }

private:
    uint32_t FMask;
    int FShift = 0;
    uint8_t FLevels[256] = {};
};

struct BitFields {
    Channel red, green, blue;
};

#if defined(__x86_64__) || defined(__i386__)
// Blue, green, red triples to opaque 32-bit pixels, four at a time with one byte shuffle; it
// reads 16 bytes for every 12 it uses, so it stops two pixels short of the row's end. Returns
// the number of pixels done.
__attribute__((target("ssse3"))) qint64 ExpandBgrSsse3(const uint8_t* src, QRgb* out,
                                                       qint64 width) {
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    qint64 x = 0;
    for (; x + 6 <= width; x += 4, src += 12) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(bgr, shuffle), opaque));
    }
    return x;
}

qint64 ExpandBgrFast(const uint8_t* src, QRgb* out, qint64 width) {
    return __builtin_cpu_supports("ssse3") ? ExpandBgrSsse3(src, out, width) : 0;
}
#else
qint64 ExpandBgrFast(const uint8_t*, QRgb*, qint64) {
    return 0;
}
#endif

// Decodes the first `w` pixels of a stored row into an image row.
void DecodeRow(const uint8_t* src, uchar* dst, qint64 w, const Header& h, const BitFields* fields) {
    switch (h.bits) {
    case 1:
        for (qint64 x = 0; x < w; ++x)
            dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    case 4:
        for (qint64 x = 0; x < w; ++x)
            dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
        break;
    case 8:
        std::memcpy(dst, src, size_t(w));
        break;
    case 16: {
        auto* out = reinterpret_cast<QRgb*>(dst);
        for (qint64 x = 0; x < w; ++x) {
            const uint32_t v = U16(src + 2 * x);
            out[x] = qRgb(fields->red(v), fields->green(v), fields->blue(v));
        }
        break;
    }
    case 24: {
        auto* out = reinterpret_cast<QRgb*>(dst);
        qint64 x = ExpandBgrFast(src, out, w);
        src += 3 * x;
        // Four pixels from three little-endian words: B0G0R0B1 G1R1B2G2 R2B3G3R3.
        for (; x + 4 <= w; x += 4, src += 12) {
            const uint32_t w0 = U32(src), w1 = U32(src + 4), w2 = U32(src + 8);
            out[x] = 0xFF000000u | w0;
            out[x + 1] = 0xFF000000u | (w0 >> 24) | (w1 << 8);
            out[x + 2] = 0xFF000000u | (w1 >> 16) | (w2 << 16);
            out[x + 3] = 0xFF000000u | (w2 >> 8);
        }
        for (; x < w; ++x, src += 3)
            out[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
        break;
    }
    case 32: {
        auto* out = reinterpret_cast<QRgb*>(dst);
        if (h.compression == kCompressionBitFields) {
            for (qint64 x = 0; x < w; ++x) {
                const uint32_t v = U32(src + 4 * x);
                out[x] = qRgb(fields->red(v), fields->green(v), fields->blue(v));
            }
        } else {
            for (qint64 x = 0; x < w; ++x)
                out[x] = 0xFF000000u | (U32(src + 4 * x) & 0x00FFFFFF);
        }
        break;
    }
    }
}

// The image row that holds the file's row `fileRow` (files store the bottom row first unless
// their height is negative).
uchar* ImageRow(QImage& image, const Header& h, qint64 fileRow) {
    return image.scanLine(int(h.topDown ? fileRow : h.height - 1 - fileRow));
}

// The image starts all 0, so rows and pixels that the data does not reach are left alone: a file
// that claims millions of rows with a few bytes of data costs as little as its data.
void DecodeUncompressed(QImage& image, const Header& h, const BitFields* fields,
                        PixelSource& source) {
    // Rows are read a few at a time into a buffer that stays in the cache while they are decoded.
    // The buffer is left uninitialised: of a huge row that the data does not fill, only the part
    // read is ever touched.
    const qint64 rowSize = (h.width * h.bits + 31) / 32 * 4;
    const qint64 rowsPerChunk = std::clamp<qint64>((256 * 1024) / rowSize, 1, h.height);
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[size_t(rowsPerChunk * rowSize)]);
    if (!chunk)
        OutOfMemory();
    for (qint64 r = 0; r < h.height; r += rowsPerChunk) {
        const qint64 rows = std::min(rowsPerChunk, h.height - r);
        const qint64 got = source.Read(chunk.get(), rows * rowSize);
        for (qint64 i = 0; i < rows && got > i * rowSize; ++i) {
            // Where the data ends, the whole pixels present are taken and the rest stay 0.
            const qint64 present = std::min<qint64>(got - i * rowSize, rowSize);
            const qint64 pixels = std::min(h.width, present * 8 / h.bits);
            DecodeRow(chunk.get() + i * rowSize, ImageRow(image, h, r + i), pixels, h, fields);
        }
        if (got < rows * rowSize)
            return;
    }
}

// RLE8 and RLE4: runs, absolute runs, end of line, end of bitmap and deltas. Everything that
// would fall outside the bitmap is dropped; the data ending early ends the picture.
void DecodeRle(QImage& image, const Header& h, const uint8_t* data, qint64 size) {
    const bool rle4 = h.compression == kCompressionRle4;
    qint64 x = 0;
    qint64 y = 0;
    qint64 p = 0;
    const auto put = [&](qint64 column, uint8_t index) {
        if (column < h.width)
            ImageRow(image, h, y)[column] = index;
    };
    while (y < h.height && p + 2 <= size) {
        const uint8_t count = data[p];
        const uint8_t value = data[p + 1];
        p += 2;
        if (count > 0) {
            const qint64 n = std::min<qint64>(count, std::max<qint64>(h.width - x, 0));
            if (rle4) {
                for (qint64 i = 0; i < n; ++i)
                    put(x + i, (i & 1) ? (value & 0x0F) : (value >> 4));
            } else if (n > 0) {
                std::memset(ImageRow(image, h, y) + x, value, size_t(n));
            }
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            if (p + 2 > size)
                return;
            x += data[p];
            y += data[p + 1];
            p += 2;
            break;
        default: { // absolute run of `value` pixels, padded to a 16-bit boundary
            const qint64 bytes = rle4 ? (value + 1) / 2 : value;
            const qint64 present = std::min(bytes, size - p);
            for (qint64 i = 0; i < value; ++i) {
                const qint64 byte = rle4 ? i / 2 : i;
                if (byte >= present)
                    break;
                const uint8_t b = data[p + byte];
                put(x + i, rle4 ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            p += (bytes + 1) & ~qint64(1);
            x += value;
            break;
        }
        }
    }
}

} // namespace

QImage ReadBmp(QByteArrayView bytes, qint64 maxPixels) {
    QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    return ReadBmp(buffer, maxPixels);
}

QImage ReadBmp(QIODevice& stream, qint64 maxPixels) {
    Cursor in(stream);
    if (in.Fill(1) == 0)
        return QImage();
    const uint8_t* fileHeader = in.Take(kFileHeaderSize);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        NotValid();
    const uint32_t pixelOffset = U32(fileHeader + 10);

    Header h = ReadInfoHeader(in);
    CheckDepthAndCompression(h);

    // Without bit fields, 16 bits are 5-5-5 and 32 bits are blue, green, red and one unused byte.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.bits == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    if (h.compression == kCompressionBitFields) {
        if (h.headerSize < kInfoHeaderSize + 12) {
            const uint8_t* p = in.Take(12);
            for (int i = 0; i < 3; ++i)
                masks[i] = U32(p + 4 * i);
        } else {
            std::copy_n(h.masks, 3, masks);
        }
    }
    const qint64 headersEnd = in.Pos();
    QList<QRgb> colorTable;
    if (h.bits <= 8)
        colorTable = ReadColorTable(in, h);

    // The pixel rows start where the file header says, unless that points into the headers.
    const qint64 pixelStart = pixelOffset >= headersEnd ? qint64(pixelOffset) : in.Pos();

    if (h.width == 0 || h.height == 0)
        return QImage();
    QImage image = NewZeroedPicture(
        h.width, h.height, h.bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32, maxPixels);
    if (h.bits <= 8)
        image.setColorTable(colorTable);

    PixelSource pixels(stream, in.Held(), pixelStart);
    if (h.compression == kCompressionRle8 || h.compression == kCompressionRle4) {
        const QByteArray data = pixels.ReadAll();
        DecodeRle(image, h, reinterpret_cast<const uint8_t*>(data.constData()), data.size());
    } else {
        const BitFields fields{Channel(masks[0]), Channel(masks[1]), Channel(masks[2])};
        DecodeUncompressed(image, h, &fields, pixels);
    }
    image.setText(QStringLiteral("BitsPerPixel"), QString::number(h.bits));
    return image;
}
