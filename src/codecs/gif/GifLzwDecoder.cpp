// GIF LZW decoding into a growing pixel buffer. Every table entry's string already stands in the
// output (the previous code's string and one character more), so an entry is kept as the place
// and length of that copy, and decoding a code is a short forward copy.
#include "codecs/gif/GifLzwDecoder.h"

#include "codecs/gif/GIFImage.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxCodeWidth = 12;
// Short strings are copied 16 bytes at a time; the buffer keeps that much room past its end.
constexpr int kSlack = 16;

QString CircularEntry() {
    return QStringLiteral("Circular decoder table entry");
}

} // namespace

// The string table. An entry of length 0 is not in the table: the clear and end codes, entries
// beyond the next free code, and entries built on such a code (which includes an entry whose
// prefix is the entry itself). Roots (length 1) are their first character.
struct GifLzwDecoder::Table {
    uint32_t offset[kTableSize]; // where the string stands in the output
    uint16_t length[kTableSize];
    uint8_t first[kTableSize];
};

namespace {

// Copies a string that ends before `dst`; up to 16 bytes are moved at once, loaded before stored.
inline void CopyString(uint8_t* dst, const uint8_t* src, int count) {
    if (count <= kSlack) {
        uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + 8, &b, 8);
    } else {
        std::memcpy(dst, src, size_t(count));
    }
}

// Codes from a contiguous run of bytes, least significant bit first.
class CodeReader {
public:
    CodeReader(const uint8_t* data, size_t size) : FBegin(data), FPos(data), FEnd(data + size) {}

    bool Read(int width, int& code) {
        if (FCount < width) {
            if (FEnd - FPos >= 8) {
                // Whole bytes up to 56 bits or more in one load.
                uint64_t word;
                std::memcpy(&word, FPos, 8);
                FBits |= word << FCount;
                FPos += (63 - FCount) >> 3;
                FCount |= 56;
            } else {
                while (FCount <= 56 && FPos < FEnd) {
                    FBits |= uint64_t(*FPos++) << FCount;
                    FCount += 8;
                }
                if (FCount < width)
                    return false;
            }
        }
        code = int(FBits & ((uint64_t(1) << width) - 1));
        FBits >>= width;
        FCount -= width;
        return true;
    }

    // Bytes that hold the bits read so far, the last one perhaps in part.
    size_t BytesUsed() const {
        const uint64_t bits = uint64_t(FPos - FBegin) * 8 - uint64_t(FCount);
        return size_t((bits + 7) / 8);
    }

private:
    const uint8_t* FBegin;
    const uint8_t* FPos;
    const uint8_t* FEnd;
    uint64_t FBits = 0;
    int FCount = 0;
};

} // namespace

GifLzwDecoder::GifLzwDecoder() : FTable(std::make_unique<Table>()) {}
GifLzwDecoder::~GifLzwDecoder() = default;

GifLzwResult GifLzwDecoder::Decode(const uint8_t* data, size_t size, int minCodeSize,
                                   uint64_t total, QByteArray& out) {
    return Run<true>(data, size, minCodeSize, total, &out);
}

GifLzwResult GifLzwDecoder::Skim(const uint8_t* data, size_t size, int minCodeSize,
                                 uint64_t total) {
    return Run<false>(data, size, minCodeSize, total, nullptr);
}

template <bool Keep>
GifLzwResult GifLzwDecoder::Run(const uint8_t* data, size_t size, int minCodeSize, uint64_t total,
                                QByteArray* out) {
    GifLzwResult result;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    const int firstFree = clear + 2;
    const int initialWidth = minCodeSize + 1;

    Table* table = FTable.get();
    std::fill(table->length, table->length + FUsed, uint16_t(0));
    for (int i = 0; i < clear; ++i) {
        table->length[i] = 1;
        table->first[i] = uint8_t(i);
    }
    // Until this frame ends well, all of the table counts as used.
    FUsed = kTableSize;
    int used = firstFree;

    // The buffer starts at a size in proportion to the data and grows as pixels come.
    uint64_t capacity = 0;
    uint8_t* pixels = nullptr;
    if constexpr (Keep) {
        capacity = std::min<uint64_t>(total, uint64_t(size) * 64 + 4096);
        out->resize(qsizetype(capacity + kSlack));
        pixels = reinterpret_cast<uint8_t*>(out->data());
    }
    auto reserve = [&](uint64_t needed) {
        if (needed <= capacity || capacity == total)
            return;
        capacity = std::min(total, std::max(needed, capacity * 2));
        out->resize(qsizetype(capacity + kSlack));
        pixels = reinterpret_cast<uint8_t*>(out->data());
    };

    CodeReader reader(data, size);
    int width = initialWidth;
    int nextFree = firstFree;
    int prev = -1; // -1: the next code is the first after a clear
    uint64_t pos = 0;
    uint64_t prevPos = 0; // where the previous code's string starts
    int code = 0;
    bool dataLeft = true;
    while (pos < total) {
        if (!reader.Read(width, code)) {
            dataLeft = false;
            break;
        }
        if (code == clear) {
            used = std::max(used, nextFree);
            std::fill(table->length + firstFree, table->length + nextFree, uint16_t(0));
            nextFree = firstFree;
            width = initialWidth;
            prev = -1;
            continue;
        }
        if (code == end) {
            result.endCode = true;
            break;
        }
        if (prev < 0) {
            // The first code after a clear is a pixel as it stands.
            if constexpr (Keep) {
                if (pos >= capacity)
                    reserve(pos + 1);
                pixels[pos] = uint8_t(code);
            }
            prevPos = pos++;
            prev = code;
            continue;
        }

        // The string: an entry of the table, or (a code not yet in it, or beyond it) the previous
        // string and its first character.
        const bool known = code < nextFree;
        const int base = known ? code : prev;
        const int baseLen = table->length[base];
        if (baseLen == 0)
            throw GIFException(CircularEntry());
        const int len = known ? baseLen : baseLen + 1;
        if constexpr (Keep) {
            const uint8_t firstChar = table->first[base];

            if (pos + uint64_t(len) > capacity)
                reserve(pos + uint64_t(len));
            uint8_t* dst = pixels + pos;
            if (pos + uint64_t(len) <= total) {
                if (baseLen == 1)
                    dst[0] = firstChar;
                else
                    CopyString(dst, pixels + table->offset[base], baseLen);
                if (!known)
                    dst[baseLen] = firstChar;
            } else {
                // The string runs past the last pixel: only its beginning is kept.
                const int count = int(total - pos);
                if (baseLen == 1)
                    dst[0] = firstChar;
                else
                    std::memcpy(dst, pixels + table->offset[base],
                                size_t(std::min(count, baseLen)));
            }
        }

        if (nextFree < kTableSize) {
            // The previous string and this one's first character stand at the previous place.
            const int prevLen = table->length[prev];
            table->length[nextFree] = prevLen != 0 ? uint16_t(prevLen + 1) : uint16_t(0);
            if constexpr (Keep) {
                table->offset[nextFree] = uint32_t(prevPos);
                table->first[nextFree] = table->first[prev];
            }
            ++nextFree;
            if (nextFree >= (1 << width) && width < kMaxCodeWidth)
                ++width;
        }
        prevPos = pos;
        pos = std::min(total, pos + uint64_t(len));
        prev = code;
    }
    result.pixels = pos;
    FUsed = std::max(used, nextFree);

    if (pos == total && dataLeft && !result.endCode) {
        // One further code after the last pixel.
        if (reader.Read(width, code)) {
            if (code == end) {
                result.endCode = true;
            } else {
                result.codeAfterLastPixel = true;
                result.bytesUsed = reader.BytesUsed();
            }
        }
    }
    return result;
}
