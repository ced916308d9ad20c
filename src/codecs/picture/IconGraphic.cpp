// Icon recognition: the file header (reserved 0, type 1, at least one image) and a directory
// whose every entry points at image data inside the file.
#include "codecs/picture/IconGraphic.h"

#include "base/Errors.h"

#include <QIODevice>
#include <cstdint>

namespace {

constexpr qint64 kIconHeaderSize = 6;
constexpr qint64 kIconEntrySize = 16;

// Builds the value low byte first, so neither host byte order nor alignment matters: bytes 02 00
// give 2.
uint16_t U16(const uchar* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uchar* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // overflow a signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool IsIcon(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < kIconHeaderSize)
        return false;
    const uint16_t count = U16(data + 4);
    if (U16(data) != 0 || U16(data + 2) != 1 || count == 0)
        return false;
    // Two images end the directory at 6 + 2 * 16 = 38, the lowest offset their data may have.
    const qint64 directoryEnd = kIconHeaderSize + count * kIconEntrySize;
    if (directoryEnd > size)
        return false;
    for (qint64 e = kIconHeaderSize; e < directoryEnd; e += kIconEntrySize) {
        // Held in 64 bits so that offset plus size, each up to 2^32 - 1, cannot wrap past the
        // bounds test.
        const qint64 imageSize = U32(data + e + 8);
        const qint64 imageOffset = U32(data + e + 12);
        if (imageSize == 0 || imageOffset < directoryEnd || imageOffset + imageSize > size)
            return false;
    }
    return true;
}

} // namespace

void TIcon::LoadFromStream(QIODevice& stream) {
    // The bytes are only checked, not kept.
    if (!IsIcon(stream.readAll()))
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
}
