// Metafile recognition: an enhanced metafile (a header record of type 1 carrying " EMF"), or a
// Windows metafile with or without the placeable header in front of its standard header.
#include "codecs/picture/MetafileGraphic.h"

#include "base/Errors.h"

#include <QIODevice>
#include <cstdint>

namespace {

constexpr uint32_t kEmfHeaderRecord = 1;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr qint64 kEmfMinHeaderSize = 88;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr qint64 kPlaceableSize = 22;
constexpr qint64 kWmfHeaderSize = 18;

uint16_t U16(const uchar* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uchar* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool IsEnhancedMetafile(const uchar* data, qint64 size) {
    if (size < kEmfMinHeaderSize)
        return false;
    const qint64 recordSize = U32(data + 4);
    return U32(data) == kEmfHeaderRecord && U32(data + 40) == kEmfSignature &&
           recordSize >= kEmfMinHeaderSize && recordSize <= size;
}

// The standard header: memory or disk metafile, a header of 9 words, version 1 or 3.
bool IsWmfHeader(const uchar* data, qint64 size) {
    if (size < kWmfHeaderSize)
        return false;
    const uint16_t type = U16(data);
    const uint16_t version = U16(data + 4);
    return (type == 1 || type == 2) && U16(data + 2) == kWmfHeaderSize / 2 &&
           (version == 0x0100 || version == 0x0300);
}

// The placeable header carries the XOR of its first ten words as a checksum.
bool IsPlaceableMetafile(const uchar* data, qint64 size) {
    if (size < kPlaceableSize || U32(data) != kPlaceableKey)
        return false;
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= U16(data + 2 * i);
    return sum == U16(data + 20) && IsWmfHeader(data + kPlaceableSize, size - kPlaceableSize);
}

bool IsMetafile(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size >= 4 && U32(data) == kPlaceableKey)
        return IsPlaceableMetafile(data, size);
    return IsEnhancedMetafile(data, size) || IsWmfHeader(data, size);
}

} // namespace

void TMetafile::LoadFromStream(QIODevice& stream) {
    if (!IsMetafile(stream.readAll()))
        throw EInvalidGraphic(QStringLiteral("Metafile is not valid"));
}
