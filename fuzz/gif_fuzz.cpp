// Fuzz target of the GIF reader: loads the bytes and converts the first frame into a bitmap, on a
// true-colour or a palette display as the input's last byte says. Only crashes, hangs, memory
// out of proportion and broken invariants count; the program's own errors are expected.
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "source/codecs/GIFImage.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

// Bitmaps above this are built correctly but slowly; leaving them out keeps the fuzzer fast.
constexpr qint64 kMaxConvertedPixels = qint64(1) << 22;

qint64 BitmapPixels(const TGIFImage& gif) {
    const auto& frame = gif.Frames().front();
    if (frame.width == gif.ScreenWidth() && frame.height == gif.ScreenHeight())
        return qint64(frame.width) * frame.height;
    return qint64(gif.ScreenWidth()) * gif.ScreenHeight();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDisplayDepth(size > 0 && (data[size - 1] & 1) ? 8 : 32);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TGIFImage gif;
    try {
        gif.LoadFromStream(buffer);
    } catch (const Exception&) {
        if (buffer.pos() != 0)
            std::abort(); // a failed load puts the stream back
        return 0;
    }
    for (const TGIFImage::Frame& frame : gif.Frames())
        if (frame.pixels.size() > qint64(frame.width) * frame.height)
            std::abort();
    if (gif.Frames().empty() || BitmapPixels(gif) > kMaxConvertedPixels)
        return 0;
    try {
        const QImage bitmap = gif.AssignToBitmap();
        if (!bitmap.isNull()) {
            const QImage& shown = bitmap;
            volatile uchar sink = shown.constScanLine(shown.height() - 1)[0];
            (void)sink;
            if (bitmap.format() == QImage::Format_Indexed8) {
                // Every index must have a colour.
                const int colors = int(bitmap.colorCount());
                for (int y = 0; y < bitmap.height(); ++y) {
                    const uchar* line = bitmap.constScanLine(y);
                    for (int x = 0; x < bitmap.width(); ++x)
                        if (line[x] >= colors)
                            std::abort();
                }
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
