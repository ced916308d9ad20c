// The writing side of TGIFImage: a true-colour picture becomes a frame of palette slots (octree
// colours between the system colours, serpentine error diffusion), written as a GIF87a stream.
#include "codecs/gif/GIFImage.h"

#include "codecs/gif/GifFrameConversion.h"
#include "codecs/gif/GifTransparency.h"
#include "codecs/gif/LzwEncoder.h"
#include "codecs/ReplacingFile.h"

#include <QIODevice>
#include <algorithm>
#include <new>

namespace {

// GIF sizes and positions are 16-bit.
constexpr int kMaxGifSide = 65535;

QString FrameMemoryError() {
    return QStringLiteral("Failed to allocate memory for GIF DIB");
}

void ConvertToFrame(const QImage& bitmap, bool transparency, TGIFImage::Frame& frame) {
    TGifConvertedFrame converted = ConvertToGifFrame(bitmap);
    if (transparency) {
        frame.transparent = true;
        frame.transparentIndex = uint8_t(MarkTransparentSlot(converted, bitmap));
    }
    // The slots stay where the conversion put them; the frame keeps that memory alive.
    frame.pixels = QByteArray::fromRawData(reinterpret_cast<const char*>(converted.Slots.get()),
                                           qsizetype(converted.SlotCount));
    frame.pixelMemory = std::move(converted.Slots);
    frame.localColorTable.reserve(256);
    for (const PaletteColor& c : converted.Palette)
        frame.localColorTable.append(qRgb(c.r, c.g, c.b));
}

void AppendWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Always 256 entries: every slot number of a frame fits, and missing entries are black.
void AppendColorTable(QByteArray& out, const QList<QRgb>& table) {
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
}

} // namespace

void TGIFImage::Add(const QImage& bitmap, bool transparency) {
    Frame frame;
    frame.width = bitmap.isNull() ? 0 : bitmap.width();
    frame.height = bitmap.isNull() ? 0 : bitmap.height();
    if (frame.width > kMaxGifSide || frame.height > kMaxGifSide)
        throw GIFException(QStringLiteral("Image is too large to be saved as GIF"));
    frame.hasImage = frame.width > 0 && frame.height > 0;
    try {
        if (frame.hasImage)
            ConvertToFrame(bitmap, transparency, frame);
        FFrames.push_back(std::move(frame));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(FrameMemoryError());
    }
    FScreenWidth = std::max(FScreenWidth, FFrames.back().width);
    FScreenHeight = std::max(FScreenHeight, FFrames.back().height);
}

void TGIFImage::SaveToStream(QIODevice& stream) const {
    // The file is written as it is made: headers as they come, and each frame's image data in
    // pieces as its codes are packed.
    QByteArray data;
    const auto write = [&stream](const char* bytes, qsizetype size) {
        if (stream.write(bytes, size) != size)
            throw EWriteError(Messages::StreamWriteError());
    };
    const auto writeData = [&] {
        write(data.constData(), data.size());
        data.clear();
    };
    try {
        // No extension block and no sorted table: 87a suffices, unless a frame is transparent,
        // which takes a graphic control extension of 89a.
        const bool transparency = std::any_of(FFrames.begin(), FFrames.end(), [](const Frame& f) {
            return f.hasImage && f.transparent;
        });
        data.append(transparency ? "GIF89a" : "GIF87a", 6);
        AppendWord(data, FScreenWidth);
        AppendWord(data, FScreenHeight);
        data.append(char(0x77)); // no global colour table; colour resolution 7; size field 7
        data.append(char(0));    // background colour index
        data.append(char(0));    // pixel aspect ratio
        for (const Frame& frame : FFrames) {
            const qsizetype pixelCount = qsizetype(frame.width) * frame.height;
            if (!frame.hasImage || pixelCount == 0)
                continue; // an empty frame has no image to write
            if (transparency && frame.transparent) {
                // Graphic control extension: no disposal, no delay, the transparent slot.
                data.append("\x21\xF9\x04\x01\x00\x00", 6);
                data.append(char(frame.transparentIndex));
                data.append(char(0));
            }
            data.append(char(0x2C));
            AppendWord(data, frame.left);
            AppendWord(data, frame.top);
            AppendWord(data, frame.width);
            AppendWord(data, frame.height);
            data.append(char(0x87)); // local colour table of 256 entries, no interlace
            AppendColorTable(data, frame.localColorTable.isEmpty() ? FGlobalColorTable
                                                                   : frame.localColorTable);
            writeData();
            // A frame read from a file may hold only the pixels its data reached; the rest
            // have the value the reader starts every pixel with.
            QByteArray padded;
            const QByteArray* pixels = &frame.pixels;
            if (frame.pixels.size() < pixelCount) {
                padded = frame.pixels;
                padded.append(pixelCount - padded.size(),
                              char(frame.transparent ? frame.transparentIndex : 0));
                pixels = &padded;
            }
            PutLzwImageData(reinterpret_cast<const uint8_t*>(pixels->constData()),
                            size_t(pixelCount), [&write](const uint8_t* bytes, size_t size) {
                                write(reinterpret_cast<const char*>(bytes), qsizetype(size));
                            });
        }
        data.append(char(0x3B));
        writeData();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(Messages::OutOfMemory());
    }
}

void TGIFImage::SaveToFile(const QString& fileName) const {
    TReplacingFile file(fileName);
    SaveToStream(file.Device());
    file.Commit();
}
