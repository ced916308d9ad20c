// GIF LZW encoder: a small open-addressing dictionary that stays in the first-level cache, and
// a shortcut that takes runs of one index through the run codes the table already holds.
#include "export/codecs/LzwEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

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

// The codes of the runs k, kk, kkk, ... of every index k that the table holds, so that a long
// run in the picture steps through them without a dictionary search per pixel. Kept out of line:
// the main loop stays small enough for its state to live in registers.
class RunIndex {
public:
    RunIndex() { Reset(); }

    [[gnu::noinline]] void Reset() {
        for (uint32_t k = 0; k < 256; ++k) {
            FRuns[k].assign(1, uint16_t(k));
            FLongest[k] = uint16_t(k);
        }
    }
    // Called for every new entry (prefix, index): a miss on the longest known run of `index`
    // followed by `index` makes a longer one.
    void Entered(uint32_t prefix, uint32_t index, uint32_t code) {
        if (prefix == FLongest[index]) [[unlikely]]
            Extend(index, code);
    }
    // From `index` alone at position i, takes the following repeats of it that the run codes
    // cover; returns the code reached and moves i past them. Only runs of four and more.
    bool Take(const uint8_t* indices, size_t count, size_t& i, uint32_t index, uint32_t& code) {
        // The four pixels first: they are at hand, and in dithered areas they seldom agree.
        if (i + 4 >= count)
            return false;
        uint32_t four;
        std::memcpy(&four, indices + i + 1, 4);
        if (four != index * 0x01010101u || FRuns[index].size() <= 4)
            return false;
        return TakeLong(indices, count, i, index, code);
    }

private:
    [[gnu::noinline]] void Extend(uint32_t index, uint32_t code) {
        FRuns[index].push_back(uint16_t(code));
        FLongest[index] = uint16_t(code);
    }
    [[gnu::noinline]] bool TakeLong(const uint8_t* indices, size_t count, size_t& i, uint32_t index,
                                    uint32_t& code) {
        const std::vector<uint16_t>& run = FRuns[index];
        const size_t most = std::min(run.size() - 1, count - 1 - i);
        size_t taken = 4;
        while (taken < most && indices[i + 1 + taken] == index)
            ++taken;
        code = run[taken];
        i += taken;
        return true;
    }

    std::array<std::vector<uint16_t>, 256> FRuns;
    std::array<uint16_t, 256> FLongest;
};

// At most one code per index, a clear code per 3837 codes, plus clear, last and end codes.
size_t MostCodeBytes(size_t count) {
    const size_t maxCodes = count + count / (kTableFull - kFirstFreeCode) + 4;
    return (maxCodes * kMaxWidth + 7) / 8;
}

// Packs the codes into `out`, which holds MostCodeBytes(count) bytes; returns the bytes used.
size_t PackCodes(const uint8_t* indices, size_t count, uint8_t* out) {
    BitPacker packer(out);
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

    RunIndex runs;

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
            if (nextFree >= kTableFull) {
                packer.Put(kClearCode, width); // at the width reached, 12 bits
                dictionary.Clear();
                runs.Reset();
                nextFree = kFirstFreeCode;
                width = kFirstWidth;
                limit = (1u << width) - 1;
            } else {
                runs.Entered(current, index, nextFree);
                dictionary.Insert(slot, pair, nextFree++);
            }
            current = index;
            // The pixels after a miss start from `index` alone: while they repeat it, each pair
            // is in the table as far as the run codes go, so they can be taken in one step.
            uint32_t reached;
            if (runs.Take(indices, count, i, index, reached))
                current = reached;
        }
        writeCode(current);
    }
    packer.Put(kEndCode, width);
    return packer.Finish();
}

} // namespace

std::vector<uint8_t> LzwEncodeCodes(const uint8_t* indices, size_t count) {
    // Not cleared beforehand: the worst case is far more than is written, and only the pages
    // written are ever touched.
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(MostCodeBytes(count));
    const size_t size = PackCodes(indices, count, buffer.get());
    return std::vector<uint8_t>(buffer.get(), buffer.get() + size);
}

void AppendLzwImageData(QByteArray& out, const uint8_t* indices, size_t count) {
    // The codes are packed straight into `out`, behind room for the sub-blocks' length bytes,
    // and then moved forward block by block to their framed places: no second buffer, and only
    // the pages written are touched.
    const size_t most = MostCodeBytes(count);
    const size_t mostBlocks = (most + 254) / 255;
    const qsizetype start = out.size();
    out.resize(start + 1 + qsizetype(mostBlocks + most) + 1);
    uint8_t* const base = reinterpret_cast<uint8_t*>(out.data()) + start;
    base[0] = 8; // minimum code size
    uint8_t* const packed = base + 1 + mostBlocks;
    const size_t size = PackCodes(indices, count, packed);
    uint8_t* framed = base + 1;
    for (size_t at = 0; at < size; at += 255) {
        const size_t length = std::min<size_t>(255, size - at);
        // Block k moves from 1 + mostBlocks + 255k to 1 + 256k, never past its source.
        *framed = uint8_t(length);
        std::memmove(framed + 1, packed + at, length);
        framed += 1 + length;
    }
    *framed++ = 0;
    out.resize(qsizetype(framed - reinterpret_cast<uint8_t*>(out.data())));
}
