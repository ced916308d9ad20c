// Fuzz target of the JPEG reader: the picture kind's load (header check), then the pixels decoded
// as on a true-colour display and as on a palette display, and at the preview's reduced scale.
#include "base/Errors.h"
#include "codecs/jpeg/JPEGImage.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {
// A few bytes can claim a picture of 65500 x 65500; the limit check is the same at any size.
constexpr qint64 kFuzzMaxPixels = qint64(1) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TJPEGImage image;
    try {
        image.LoadFromStream(buffer);
    } catch (const Exception&) {
        return 0;
    }
    for (const bool quantize : {false, true}) {
        try {
            const QImage picture = DecodeJpeg(image.Data(), quantize, kFuzzMaxPixels);
            const bool indexed = picture.format() == QImage::Format_Indexed8;
            if (picture.isNull() || (quantize && !indexed))
                __builtin_trap();
            if (indexed) {
                // Every index must name an entry of the colour table.
                const int colors = picture.colorCount();
                if (colors == 0 || colors > 256)
                    __builtin_trap();
                for (int y = 0; y < picture.height(); ++y) {
                    const uchar* row = picture.constScanLine(y);
                    for (int x = 0; x < picture.width(); ++x)
                        if (row[x] >= colors)
                            __builtin_trap();
                }
            }
        } catch (const Exception&) {
        }
    }
    // The preview's decode at an eighth of the size.
    try {
        const QImage preview = DecodeJpeg(image.Data(), false, kFuzzMaxPixels, 8);
        if (!preview.isNull() && (preview.width() > (image.Size().width() + 7) / 8 ||
                                  preview.height() > (image.Size().height() + 7) / 8))
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
