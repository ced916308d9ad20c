// The reading side of TGIFImage: parses a GIF87a/GIF89a stream into its logical screen, colour
// tables and frames. Only the first frame is ever shown, so only its pixels are kept, once its
// size has passed the pixel budget; later frames are read through for their errors and their
// length, in time that follows the data.
#include "codecs/gif/GIFImage.h"

#include "codecs/gif/GifByteCursor.h"
#include "codecs/gif/GifLzwDecoder.h"
#include "codecs/PixelBudget.h"

#include <QIODevice>
#include <cstring>
#include <new>

namespace {

QString PrematureEnd() {
    return QStringLiteral("Premature end of data");
}

bool IsGifSignature(const uint8_t* bytes) {
    auto upper = [](uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; };
    return upper(bytes[0]) == 'G' && upper(bytes[1]) == 'I' && upper(bytes[2]) == 'F';
}

QList<QRgb> ReadColorTable(GifByteCursor& in, int sizeField) {
    const int count = 2 << (sizeField & 7);
    const uint8_t* rgb = in.Take(size_t(count) * 3);
    QList<QRgb> table;
    table.reserve(count);
    for (int i = 0; i < count; ++i, rgb += 3)
        table.append(qRgb(rgb[0], rgb[1], rgb[2]));
    return table;
}

// Data sub-blocks up to the zero-length one, content unused. The end of the stream where a size
// byte is due ends them; a sub-block cut short does not.
void SkipDataSubBlocks(GifByteCursor& in) {
    for (int size = in.ReadByte(); size > 0; size = in.ReadByte())
        in.Take(size_t(size));
}

// The sub-blocks of a "NETSCAPE2.0" or "ANIMEXTS1.0" extension: a loop count (id 1) or a buffer
// size (id 2) must be whole.
void ReadAnimationSubBlocks(GifByteCursor& in) {
    for (int size = in.ReadByte(); size > 0; size = in.ReadByte()) {
        const uint8_t* block = in.Take(size_t(size));
        const int id = block[0] & 7;
        if ((id == 1 && size < 3) || (id == 2 && size < 5))
            throw GIFException(QStringLiteral("Invalid GIF data"));
    }
}

void ReadApplicationExtension(GifByteCursor& in) {
    const int blockSize = in.ReadByte();
    if (blockSize < 0)
        throw GIFException(PrematureEnd());
    if (blockSize < 10)
        throw GIFException(QStringLiteral("Unsupported Application Extension block size"));
    const size_t idLength = blockSize == 10 ? 10 : 11;
    const uint8_t* id = in.Take(idLength);
    // A longer block: the extra bytes belong to the block and are passed over.
    in.Take(size_t(blockSize) - idLength);
    const bool animation = blockSize == 11 && (std::memcmp(id, "NETSCAPE2.0", 11) == 0 ||
                                               std::memcmp(id, "ANIMEXTS1.0", 11) == 0);
    if (animation)
        ReadAnimationSubBlocks(in);
    else
        SkipDataSubBlocks(in);
}

// The graphic control extension's fixed six bytes; a truncated one is ignored.
void ReadGraphicControl(GifByteCursor& in, TGIFImage::Frame& frame, bool& seenOne) {
    if (in.Remaining() < 6) {
        in.Skip(in.Remaining());
        return;
    }
    const uint8_t* block = in.Take(6);
    // The first one gives the index; any one with the flag makes the frame transparent.
    if (!seenOne)
        frame.transparentIndex = block[4];
    seenOne = true;
    if (block[1] & 1)
        frame.transparent = true;
}

// The extensions before an image. Ends at the first byte that is not 0x21.
void ReadExtensions(GifByteCursor& in, TGIFImage::Frame& frame) {
    bool seenGraphicControl = false;
    while (in.Peek() == 0x21) {
        in.ReadByte();
        const int label = in.ReadByte();
        switch (label) {
        case -1:
            return; // the stream ends after the introducer
        case 0xF9:
            ReadGraphicControl(in, frame, seenGraphicControl);
            break;
        case 0xFE:
            SkipDataSubBlocks(in);
            break;
        case 0x01:
            in.Take(13);
            SkipDataSubBlocks(in);
            break;
        case 0xFF:
            ReadApplicationExtension(in);
            break;
        default:
            throw GIFException(QStringLiteral("Unknown extension type"));
        }
    }
}

// Rows in the order an interlaced frame stores them.
template <class Visit> void ForEachInterlacedRow(int height, int rows, Visit&& visit) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    int stored = 0;
    for (int pass = 0; pass < 4; ++pass)
        for (int row = kStart[pass]; row < height; row += kStep[pass]) {
            if (stored == rows)
                return;
            visit(stored++, row);
        }
}

// The decoded pixels (data order) as the frame's rows from the top, up to the last row reached.
QByteArray DeinterlacedPixels(const QByteArray& decoded, const TGIFImage::Frame& frame) {
    const qsizetype width = frame.width;
    const qsizetype count = decoded.size();
    const int rows = int((count + width - 1) / width);
    int lastRow = -1;
    ForEachInterlacedRow(frame.height, rows,
                         [&](int, int row) { lastRow = row > lastRow ? row : lastRow; });
    QByteArray pixels(qsizetype(lastRow + 1) * width, char(frame.FillValue()));
    ForEachInterlacedRow(frame.height, rows, [&](int stored, int row) {
        const qsizetype from = qsizetype(stored) * width;
        std::memcpy(pixels.data() + qsizetype(row) * width, decoded.constData() + from,
                    size_t(std::min(width, count - from)));
    });
    return pixels;
}

// The minimum code size and the data sub-blocks of one frame.
// What the frames of one stream share: the joined data and the decoder's table.
struct FrameScratch {
    QByteArray joined;
    GifLzwDecoder decoder;
};

void ReadImageData(GifByteCursor& in, TGIFImage::Frame& frame, FrameScratch& scratch,
                   bool keepPixels) {
    QByteArray& joined = scratch.joined;
    const int minCodeSize = in.ReadByte();
    if (minCodeSize < 0)
        return; // no data: every pixel keeps the fill value

    // The sub-blocks joined, up to the zero-length one, the end of the stream, or a block that
    // the stream cannot fill.
    const size_t dataStart = in.Pos();
    joined.resize(0);
    for (int size = in.ReadByte(); size > 0; size = in.ReadByte()) {
        const size_t available = std::min(size_t(size), in.Remaining());
        joined.append(reinterpret_cast<const char*>(in.Take(available)), qsizetype(available));
        if (available < size_t(size))
            break;
    }
    // A code size beyond the 12-bit table cannot be decoded: the pixels keep the fill value.
    if (minCodeSize > kGifMaxMinCodeSize)
        return;

    const uint64_t total = uint64_t(frame.width) * uint64_t(frame.height);
    const auto* codes = reinterpret_cast<const uint8_t*>(joined.constData());
    GifLzwResult result;
    if (keepPixels) {
        QByteArray decoded;
        result = scratch.decoder.Decode(codes, size_t(joined.size()), minCodeSize, total, decoded);
        decoded.resize(qsizetype(result.pixels));
        if (frame.interlaced && !decoded.isEmpty()) {
            frame.pixels = DeinterlacedPixels(decoded, frame);
        } else {
            decoded.squeeze();
            frame.pixels = std::move(decoded);
        }
    } else {
        result = scratch.decoder.Skim(codes, size_t(joined.size()), minCodeSize, total);
    }

    if (result.codeAfterLastPixel) {
        // The block loop goes on after the sub-block that holds the code read past the last
        // pixel.
        size_t pos = dataStart;
        size_t taken = 0;
        const uint8_t* bytes = in.Data();
        while (taken < result.bytesUsed) {
            const size_t size = bytes[pos];
            pos += 1 + size;
            taken += size;
        }
        in.SetPos(pos);
    }
}

// The first frame keeps its pixels (`maxPixels` bounds its size); later ones keep none, unless
// every frame is to keep them.
TGIFImage::Frame ReadFrame(GifByteCursor& in, int screenWidth, int screenHeight,
                           FrameScratch& scratch, bool first, qint64 maxPixels) {
    TGIFImage::Frame frame;
    ReadExtensions(in, frame);
    const int next = in.Peek();
    if (next < 0 || next == 0x3B || next == 0x00)
        return frame; // extensions without an image

    const uint8_t* descriptor = in.Take(10);
    frame.left = GifByteCursor::Word(descriptor + 1);
    frame.top = GifByteCursor::Word(descriptor + 3);
    frame.width = GifByteCursor::Word(descriptor + 5);
    frame.height = GifByteCursor::Word(descriptor + 7);
    const uint8_t packed = descriptor[9];
    if (frame.width == 0 || frame.height == 0) {
        frame.width = screenWidth;
        frame.height = screenHeight;
    }
    frame.interlaced = (packed & 0x40) != 0;
    if (packed & 0x80)
        frame.localColorTable = ReadColorTable(in, packed & 7);
    frame.hasImage = true;
    // The pixel array of the frame that will be shown must fit before any of it is decoded.
    if (first)
        CheckPixelBudget(frame.width, frame.height, 1, maxPixels);
    ReadImageData(in, frame, scratch, first);
    return frame;
}

struct ParsedGif {
    int screenWidth = 0, screenHeight = 0;
    QList<QRgb> globalColorTable;
    std::vector<TGIFImage::Frame> frames;
};

// Parses the whole stream; returns the bytes taken.
size_t ParseGif(const QByteArray& bytes, ParsedGif& gif, qint64 maxPixels, bool keepAll) {
    GifByteCursor in(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));

    // Some files carry four bytes before the signature.
    if (!IsGifSignature(in.Take(6))) {
        in.SetPos(4);
        if (!IsGifSignature(in.Take(6)))
            throw GIFException(QStringLiteral("Invalid GIF signature"));
    }

    const uint8_t* screen = in.Take(7);
    gif.screenWidth = GifByteCursor::Word(screen);
    gif.screenHeight = GifByteCursor::Word(screen + 2);
    if (screen[4] & 0x80)
        gif.globalColorTable = ReadColorTable(in, screen[4] & 7);

    FrameScratch scratch;
    for (;;) {
        const int block = in.Peek();
        if (block < 0)
            break;
        if (block == 0x00) {
            in.ReadByte();
            continue;
        }
        if (block == 0x21 || block == 0x2C) {
            const bool first = gif.frames.empty() || keepAll;
            gif.frames.push_back(
                ReadFrame(in, gif.screenWidth, gif.screenHeight, scratch, first, maxPixels));
            continue;
        }
        in.ReadByte(); // the trailer, or a byte that ends the blocks all the same
        break;
    }
    return in.Pos();
}

} // namespace

void TGIFImage::LoadFromStream(QIODevice& stream) {
    const qint64 start = stream.pos();
    auto restore = [&] {
        if (!stream.isSequential())
            stream.seek(start);
    };
    try {
        const QByteArray bytes = stream.readAll();
        ParsedGif gif;
        const size_t used = ParseGif(bytes, gif, FMaxPixels, FKeepAllFrames);
        FScreenWidth = gif.screenWidth;
        FScreenHeight = gif.screenHeight;
        FGlobalColorTable = std::move(gif.globalColorTable);
        FFrames = std::move(gif.frames);
        if (!stream.isSequential())
            stream.seek(start + qint64(used));
    } catch (const std::bad_alloc&) {
        restore();
        throw EOutOfMemory(Messages::OutOfMemory());
    } catch (...) {
        restore();
        throw;
    }
}
