// Fuzz target of the BMP reader and of icon and metafile recognition; a picture the reader
// accepts is written back through the BMP writer at its own depth.
#include "base/Errors.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/bmp/BmpReader.h"
#include "codecs/picture/IconGraphic.h"
#include "codecs/picture/MetafileGraphic.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// Pictures of a billion bytes filled from a few bytes of data would only slow the fuzzer down;
// the size check itself is the same at any limit.
constexpr qint64 kFuzzMaxPixels = qint64(1) << 16;

template <class Graphic> void Recognise(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Graphic graphic;
    try {
        graphic.LoadFromStream(buffer);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QImage image = ReadBmp(bytes, kFuzzMaxPixels);
        if (!image.isNull()) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            SaveBitmapToStream(image, image.text(QStringLiteral("BitsPerPixel")).toInt(), out);
            const QImage back = ReadBmp(out.data(), kFuzzMaxPixels);
            if (back.size() != image.size())
                __builtin_trap();
        }
    } catch (const Exception&) {
    }
    Recognise<TIcon>(bytes);
    Recognise<TMetafile>(bytes);
    return 0;
}
