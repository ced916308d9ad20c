// Fuzz target of the GIF reader: loads the bytes and converts the first frame into a bitmap, on a
// true-colour or a palette display as the input's last byte says. Only crashes, hangs, memory
// out of proportion and broken invariants count; the program's own errors are expected.
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/gif/GIFImage.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

// Pictures above this are built correctly but slowly; a lower budget keeps the fuzzer fast, and
// the budget's checks are the same at any figure.
constexpr qint64 kFuzzMaxPixels = qint64(1) << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDisplayDepth(size > 0 && (data[size - 1] & 1) ? 8 : 32);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TGIFImage gif;
    gif.SetMaxPixels(kFuzzMaxPixels);
    try {
        gif.LoadFromStream(buffer);
    } catch (const Exception&) {
        if (buffer.pos() != 0)
            std::abort(); // a failed load puts the stream back
        return 0;
    }
    // Only the first frame keeps pixels, never more than it has.
    for (size_t i = 0; i < gif.Frames().size(); ++i) {
        const TGIFImage::Frame& frame = gif.Frames()[i];
        if (frame.pixels.size() > (i == 0 ? qint64(frame.width) * frame.height : 0))
            std::abort();
    }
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
