// GIF LZW encoder with a small open-addressing dictionary that stays in the first-level cache.
#include "export/codecs/LzwEncoder.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFreeCode = 258;
constexpr uint32_t kTableFull = 4095; // a new table starts here, so codes never exceed 4094
constexpr int kFirstWidth = 9;
constexpr int kMaxWidth = 12;

// Least significant bit first, into a buffer sized for the worst case beforehand.
class BitPacker {
public:
    explicit BitPacker(uint8_t* out) : FOut(out), FStart(out) {}

    void Put(uint32_t code, int width) {
        FBits |= uint64_t(code) << FCount;
        FCount += width;
        if (FCount >= 32) {
            FOut[0] = uint8_t(FBits);
            FOut[1] = uint8_t(FBits >> 8);
            FOut[2] = uint8_t(FBits >> 16);
            FOut[3] = uint8_t(FBits >> 24);
            FOut += 4;
            FBits >>= 32;
            FCount -= 32;
        }
    }

    // Pads the last byte with zero bits; returns the number of bytes written.
    size_t Finish() {
        while (FCount > 0) {
            *FOut++ = uint8_t(FBits);
            FBits >>= 8;
            FCount -= 8;
        }
        return size_t(FOut - FStart);
    }

private:
    uint8_t* FOut;
    uint8_t* FStart;
    uint64_t FBits = 0;
    int FCount = 0;
};

// (prefix code, index) -> code. An entry holds the 20-bit pair above the 12-bit code; no real
// pair reaches the empty marker, since prefixes stay below 4095.
class Dictionary {
public:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    Dictionary() { Clear(); }
    void Clear() { FEntries.fill(kEmpty); }

    // The code of `pair`, or -1 with `slot` set to where the pair would go.
    int Find(uint32_t pair, uint32_t& slot) const {
        uint32_t at = (pair * 0x9E3779B1u) >> (32 - kBits);
        for (;;) {
            const uint32_t entry = FEntries[at];
            if (entry == kEmpty) {
                slot = at;
                return -1;
            }
            if ((entry >> 12) == pair)
                return int(entry & 0xFFF);
            at = (at + 1) & (kSize - 1);
        }
    }
    void Insert(uint32_t slot, uint32_t pair, uint32_t code) {
        FEntries[slot] = (pair << 12) | code;
    }

private:
    static constexpr int kBits = 13;
    static constexpr uint32_t kSize = 1u << kBits; // at most 3837 entries: under half full
    std::array<uint32_t, kSize> FEntries;
};

} // namespace

std::vector<uint8_t> LzwEncodeCodes(const uint8_t* indices, size_t count) {
    // At most one code per index, a clear code per 3837 codes, plus clear, last and end codes.
    const size_t maxCodes = count + count / (kTableFull - kFirstFreeCode) + 4;
    std::vector<uint8_t> out((maxCodes * kMaxWidth + 7) / 8);
    BitPacker packer(out.data());
    Dictionary dictionary;

    int width = kFirstWidth;
    uint32_t limit = (1u << width) - 1; // the width grows once the next free code exceeds it
    uint32_t nextFree = kFirstFreeCode;
    auto writeCode = [&](uint32_t code) {
        packer.Put(code, width);
        if (nextFree > limit) {
            ++width;
            limit = width == kMaxWidth ? 4096 : (1u << width) - 1;
        }
    };

    packer.Put(kClearCode, width);
    if (count > 0) {
        uint32_t current = indices[0];
        for (size_t i = 1; i < count; ++i) {
            const uint32_t index = indices[i];
            const uint32_t pair = (current << 8) | index;
            uint32_t slot;
            const int code = dictionary.Find(pair, slot);
            if (code >= 0) {
                current = uint32_t(code);
                continue;
            }
            writeCode(current);
            current = index;
            if (nextFree >= kTableFull) {
                packer.Put(kClearCode, width); // at the width reached, 12 bits
                dictionary.Clear();
                nextFree = kFirstFreeCode;
                width = kFirstWidth;
                limit = (1u << width) - 1;
            } else {
                dictionary.Insert(slot, pair, nextFree++);
            }
        }
        writeCode(current);
    }
    packer.Put(kEndCode, width);
    out.resize(packer.Finish());
    return out;
}

void AppendLzwImageData(QByteArray& out, const uint8_t* indices, size_t count) {
    const std::vector<uint8_t> codes = LzwEncodeCodes(indices, count);
    out.reserve(out.size() + qsizetype(codes.size() + codes.size() / 255 + 3));
    out.append(char(8));
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t length = std::min<size_t>(255, codes.size() - at);
        out.append(char(length));
        out.append(reinterpret_cast<const char*>(codes.data() + at), qsizetype(length));
    }
    out.append(char(0));
}
