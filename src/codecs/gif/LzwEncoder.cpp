// GIF LZW encoder: an open-addressing dictionary looked up once per pixel without a branch on
// hit or miss, the codes of each table gathered and packed afterwards, and a shortcut that takes
// runs of one index through the run codes the table already holds.
#include "codecs/gif/LzwEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

// Codes are packed and pixels compared eight bytes at a time, as 64-bit numbers whose lowest
// byte is the one at the lowest address (swapped on a big-endian processor).
uint64_t LittleEndian(uint64_t word) {
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(word);
    return word;
}

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFreeCode = 258;
constexpr uint32_t kTableFull = 4095; // a new table starts here, so codes never exceed 4094
constexpr uint32_t kEntries = kTableFull - kFirstFreeCode; // entries a table takes: 3837
constexpr int kFirstWidth = 9;
constexpr int kMaxWidth = 12;
// The packer stores eight bytes at a time, up to seven past the last byte it has filled.
constexpr size_t kStoreSlack = 8;
// A run starts where the four pixels after one repeat it.
constexpr size_t kRunLook = 4;

// Inside the encoder a code c is held as ((c + 1) * kSpread) mod 4096, a one-to-one mapping that
// spreads neighbouring codes apart, so that the dictionary can hash a pair by adding the held
// prefix to a random offset of the index. Code 4095, which never occurs, is held as 0.
constexpr uint32_t kSpread = 0x9E5;
constexpr uint32_t Inverse(uint32_t odd) {
    uint32_t inverse = 1;
    for (int step = 0; step < 4; ++step) // Newton's iteration doubles the correct low bits
        inverse *= 2 - odd * inverse;
    return inverse;
}
constexpr uint32_t kGather = Inverse(kSpread);
static_assert(((kSpread * kGather) & 0xFFF) == 1);
constexpr uint32_t Spread(uint32_t code) { return ((code + 1) * kSpread) & 0xFFF; }
constexpr uint32_t Gather(uint32_t held) { return (held * kGather - 1) & 0xFFF; }
static_assert(Spread(kTableFull) == 0 && Gather(Spread(kClearCode)) == kClearCode);

// The random offsets of the indices have 15 bits: the 3837 entries of a table spread over some
// 36000 slots, so that a probe seldom finds another pair in the way. A larger table would leave
// the second-level cache.
constexpr int kHashBits = 15;

// Per index: its code as held, and its part of the dictionary hash.
struct IndexTables {
    std::array<uint16_t, 256> alone;
    std::array<uint16_t, 256> home;
};
constexpr IndexTables MakeIndexTables() {
    IndexTables tables{};
    for (uint32_t k = 0; k < 256; ++k) {
        tables.alone[k] = uint16_t(Spread(k));
        tables.home[k] = uint16_t((k * 0x9E3779B1u) >> (32 - kHashBits));
    }
    return tables;
}
constexpr IndexTables kIndex = MakeIndexTables();

// Keeps the compiler from turning a condition computed without a branch back into one.
uint32_t Opaque(uint32_t value) {
    asm("" : "+r"(value));
    return value;
}

// The same for a pointer: keeps a row start from being folded into the slot arithmetic, so that
// the lookup is one load from the row start and the prefix.
template <typename T> T* OpaquePointer(T* pointer) {
    asm("" : "+r"(pointer));
    return pointer;
}

uint64_t Load64(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return LittleEndian(word);
}

// The most bytes one table's codes take: its 3837 entries' codes, the one that finds it full and
// the clear or end code after it, at 12 bits; the clear code before the first table; and the
// packer's slack.
constexpr size_t kMostTableBytes = ((kEntries + 2) * kMaxWidth + kFirstWidth + 7) / 8 + kStoreSlack;
// The packer's buffer, which stays in the cache: the bytes leave it every few tables.
constexpr size_t kPackedBufferBytes = 32 * 1024;

// Least significant bit first, into a buffer that is handed to `drain` whenever the next table
// might not fit.
class BitPacker {
public:
    BitPacker(uint8_t* buffer, size_t capacity, const ByteSink& drain)
        : FOut(buffer), FStart(buffer), FCapacity(capacity), FDrain(drain) {}

    void Put(uint32_t code, unsigned width) {
        FBits |= uint64_t(code) << FCount;
        FCount += width;
        Flush();
    }

    // The codes of one table in order, as held (see Spread): the j-th was written while the next
    // free code was 258 + j, and its width follows from that (9 bits up to 512, 10 up to 1024,
    // 11 up to 2048, then 12).
    void PutTable(const uint16_t* codes, size_t n) {
        MakeRoom();
        constexpr size_t kEnds[] = {512 - kFirstFreeCode + 1, 1024 - kFirstFreeCode + 1,
                                    2048 - kFirstFreeCode + 1};
        size_t j = 0;
        j = PutSpan<9>(codes, j, std::min(n, kEnds[0]));
        j = PutSpan<10>(codes, j, std::min(n, kEnds[1]));
        j = PutSpan<11>(codes, j, std::min(n, kEnds[2]));
        PutSpan<12>(codes, j, n);
    }

    // Pads the last byte with zero bits and drains what is left; the packer is done then.
    void Finish() const {
        const size_t bytes = size_t(FOut - FStart) + (FCount > 0 ? 1 : 0);
        if (bytes > 0)
            FDrain(FStart, bytes);
    }

private:
    template <unsigned Width> size_t PutSpan(const uint16_t* codes, size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            FBits |= uint64_t(Gather(codes[j])) << FCount;
            FCount += Width;
            Flush();
        }
        return std::max(from, to);
    }
    // Stores the bits held and moves past the whole bytes among them; at most seven stay, in
    // FBits (and stored at FOut, which the next store overwrites).
    void Flush() {
        const uint64_t bytes = LittleEndian(FBits); // the lowest bits go first
        std::memcpy(FOut, &bytes, 8);
        FOut += FCount >> 3;
        FBits >>= FCount & ~7u;
        FCount &= 7;
    }
    // Drains the whole bytes when a table might not fit after them; the bits of a byte not yet
    // whole stay in FBits and are stored again at the start.
    void MakeRoom() {
        if (size_t(FOut - FStart) + kMostTableBytes > FCapacity) {
            FDrain(FStart, size_t(FOut - FStart));
            FOut = FStart;
        }
    }

    uint8_t* FOut;
    uint8_t* FStart;
    size_t FCapacity;
    const ByteSink& FDrain;
    uint64_t FBits = 0;
    unsigned FCount = 0;
};

// Frames the code stream in sub-blocks of up to 255 bytes after their length byte, behind the
// minimum code size and before the terminator, and hands the framed bytes to `sink` in pieces.
class SubBlocks {
public:
    explicit SubBlocks(const ByteSink& sink) : FSink(sink) {
        FBuffer[0] = 8; // minimum code size
        FUsed = 1;
    }
    void Put(const uint8_t* bytes, size_t size) {
        while (size > 0) {
            const size_t take = std::min(size, 255 - FInBlock);
            std::memcpy(FBuffer + FUsed + 1 + FInBlock, bytes, take);
            FInBlock += take;
            bytes += take;
            size -= take;
            if (FInBlock == 255)
                CloseBlock();
        }
    }
    // Closes the last block and hands out the rest with the terminator; the framing is done then.
    void Finish() {
        if (FInBlock > 0)
            CloseBlock();
        FBuffer[FUsed++] = 0;
        FSink(FBuffer, FUsed);
    }

private:
    static constexpr size_t kBufferBytes = 32 * 1024;
    void CloseBlock() {
        FBuffer[FUsed] = uint8_t(FInBlock);
        FUsed += 1 + FInBlock;
        FInBlock = 0;
        // Room for another whole block and the terminator.
        if (FUsed + 1 + 255 + 1 > kBufferBytes) {
            FSink(FBuffer, FUsed);
            FUsed = 0;
        }
    }

    const ByteSink& FSink;
    size_t FUsed = 0;    // bytes of whole blocks (and the code size) in the buffer
    size_t FInBlock = 0; // bytes of the open block, which follow its length byte's place
    uint8_t FBuffer[kBufferBytes];
};

// (prefix, index) -> code, all codes as held. An entry holds the 20-bit pair above the 12-bit
// code, so an entry xor the pair shifted up leaves the code alone below 4096 exactly when the pair
// matches. An empty slot holds 0, the pair of code 4095, which is never a prefix; a real entry
// never is 0, since its prefix is not held as 0.
class Dictionary {
public:
    static constexpr uint32_t kEmpty = 0;
    // A home slot is a held prefix plus the index's offset: below 4096 + 2^15.
    static constexpr uint32_t kHomes = 4096 + (1u << kHashBits);
    // Probes run on past the home slots rather than wrap around: a table of 3837 entries leaves
    // an empty slot within 3838 of any home.
    static constexpr uint32_t kSlots = kHomes + kEntries + 1;

    void Clear() {
        std::memset(FEntries, 0, sizeof(uint32_t) * std::max(FReached, kHomes));
        FReached = 0;
    }

    static uint32_t Key(uint32_t prefix, uint32_t index) { return (prefix << 20) | (index << 12); }
    // The home slots of the pairs (p, index), at p from here.
    uint32_t* Row(uint32_t index) { return OpaquePointer(FEntries + kIndex.home[index]); }

    // Moves `at` from the home slot of `key` in `row` to the key's slot or to the empty slot where
    // it would go, and sets `entry` to what that slot holds; returns the entry xor `key`: the
    // code on a hit, 4096 or more on a miss.
    uint32_t Probe(const uint32_t* row, uint32_t key, uint32_t& at, uint32_t& entry) {
        entry = row[at];
        uint32_t found = entry ^ key;
        while (Opaque(uint32_t(found >= 4096) & uint32_t(entry != kEmpty))) [[unlikely]] {
            ++at;
            entry = row[at];
            found = entry ^ key;
            FReached = std::max(FReached, uint32_t(row + at - FEntries) + 1);
        }
        return found;
    }
    // The code of (prefix, index), or 4096 and more if the table lacks it.
    uint32_t Find(uint32_t prefix, uint32_t index) {
        uint32_t at = prefix, entry;
        return Probe(Row(index), Key(prefix, index), at, entry);
    }

private:
    alignas(64) uint32_t FEntries[kSlots];
    uint32_t FReached = kSlots; // the slots a probe may have gone past since the last clear
};

// The codes of the runs k, kk, kkk, ... of every index k, as far as the table holds them and as
// far as they were needed so far, so that a long run in the picture steps through them without a
// dictionary search per pixel. The table only grows until it is cleared, so what is known stays
// true.
class RunIndex {
public:
    // Only the indices whose runs were learnt need a reset.
    void Reset() {
        for (uint32_t k : FGrown)
            FLonger[k].clear();
        FGrown.clear();
    }
    // From `index` alone at position i, takes the repeats of it that follow, as far as the
    // table's run codes go; returns how many it took (possibly none) and sets `code` to the code
    // reached.
    size_t Take(Dictionary& dictionary, const uint8_t* indices, size_t count, size_t i,
                uint32_t index, uint32_t& code) {
        const std::vector<uint16_t>& longer = FLonger[index];
        const size_t most = count - 1 - i;
        size_t taken = 0;
        for (;;) {
            const size_t known = std::min(longer.size(), most);
            taken += Repeats(indices + i + 1 + taken, known - taken, index);
            if (taken < longer.size() || taken == most || indices[i + 1 + taken] != index)
                break;
            // The pixels repeat past the longest run code known: the table may hold a longer one.
            if (!Learn(dictionary, index))
                break;
        }
        code = taken == 0 ? kIndex.alone[index] : longer[taken - 1];
        return taken;
    }

private:
    // How many of the `most` bytes from `at` on are `index`, from the first on.
    static size_t Repeats(const uint8_t* at, size_t most, uint32_t index) {
        const uint64_t all = index * 0x0101010101010101u;
        size_t same = 0;
        for (; same + 8 <= most; same += 8)
            if (const uint64_t differ = Load64(at + same) ^ all)
                return same + size_t(__builtin_ctzll(differ) >> 3);
        while (same < most && at[same] == index)
            ++same;
        return same;
    }
    bool Learn(Dictionary& dictionary, uint32_t index) {
        std::vector<uint16_t>& longer = FLonger[index];
        const uint32_t found =
            dictionary.Find(longer.empty() ? kIndex.alone[index] : longer.back(), index);
        if (found >= 4096)
            return false;
        if (longer.empty())
            FGrown.push_back(index);
        longer.push_back(uint16_t(found));
        return true;
    }

    // The codes of the runs of two, three, ... of each index; a run of one is the index alone.
    std::array<std::vector<uint16_t>, 256> FLonger;
    std::vector<uint32_t> FGrown;
};

// The first position from `from` on, and before `end`, where a run starts; `end` if none. Reads
// up to kRunLook + 7 bytes past `end - 1`, which the caller makes sure exist.
size_t NextRun(const uint8_t* indices, size_t from, size_t end) {
    constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    for (size_t at = from; at < end; at += 8) {
        const uint64_t first = Load64(indices + at);
        uint64_t differ = 0;
        for (size_t step = 1; step <= kRunLook; ++step)
            differ |= first ^ Load64(indices + at + step);
        // The lowest zero byte of `differ` is where a run starts.
        const uint64_t zero = (differ - kLow) & ~differ & kHigh;
        if (zero != 0)
            return std::min(end, at + size_t(__builtin_ctzll(zero) >> 3));
    }
    return end;
}

struct Encoder {
    Dictionary dictionary;
    RunIndex runs;
    // The codes written since the last clear: those of the 3837 entries, the one that finds the
    // table full, and the clear or end code after it.
    uint16_t codes[kEntries + 2];
    alignas(64) uint8_t packed[kPackedBufferBytes];
};

// Packs the codes and hands them to `drain` in pieces, in order.
void PackCodes(const uint8_t* indices, size_t count, const ByteSink& drain) {
    const auto encoder = std::make_unique_for_overwrite<Encoder>();
    BitPacker packer(encoder->packed, kPackedBufferBytes, drain);
    packer.Put(kClearCode, kFirstWidth);
    Dictionary& dictionary = encoder->dictionary;
    RunIndex& runs = encoder->runs;
    uint16_t* const codes = encoder->codes;
    dictionary.Clear();

    uint32_t n = 0; // codes of this table so far: the next free code is 258 + n
    if (count > 0) {
        uint32_t current = kIndex.alone[indices[0]];
        // The run search reads whole words ahead: it stops well before the end.
        const size_t searchEnd = count > kRunLook + 8 ? count - kRunLook - 8 : 0;
        size_t i = 1;
        // Where the next run starts; past the search, the last pixels have none.
        auto runFrom = [&](size_t from) {
            const size_t at = NextRun(indices, from, searchEnd);
            return at == searchEnd ? count : at;
        };
        size_t nextRun = runFrom(i);
        for (;;) {
            // Up to the next run, and while the table has room, every pixel is one probe: a hit
            // moves `current` on, a miss writes it, enters the pair and starts again from the
            // index. Both are done with selects rather than a branch, since neither is
            // predictable in a photo.
            const size_t end = std::min<size_t>(nextRun, i + (kEntries - n));
            for (; i < end; ++i) {
                const uint32_t index = indices[i];
                const uint32_t key = Dictionary::Key(current, index);
                uint32_t* const row = dictionary.Row(index);
                uint32_t at = current, entry;
                const uint32_t found = dictionary.Probe(row, key, at, entry);
                // All ones on a miss, zero on a hit.
                const uint32_t miss = Opaque(0u - uint32_t(found >= 4096));
                codes[n] = uint16_t(current);
                const uint32_t fresh = key | Spread(kFirstFreeCode + n);
                row[at] = (fresh & miss) | (entry & ~miss);
                n -= miss;
                const uint32_t alone = kIndex.alone[index];
                current = __builtin_expect_with_probability(found >= 4096, 1, 0.5) ? alone : found;
            }
            if (i >= count)
                break;
            if (i < nextRun && n < kEntries)
                continue; // the room left was only a bound
            // A run, a full table or the last pixels: one step with branches.
            const uint32_t index = indices[i];
            const uint32_t key = Dictionary::Key(current, index);
            uint32_t* const row = dictionary.Row(index);
            uint32_t at = current, entry;
            const uint32_t found = dictionary.Probe(row, key, at, entry);
            if (found < 4096) {
                current = found;
            } else {
                codes[n] = uint16_t(current);
                if (kFirstFreeCode + n >= kTableFull) {
                    codes[n + 1] = Spread(kClearCode); // at the width reached, 12 bits
                    packer.PutTable(codes, n + 2);
                    dictionary.Clear();
                    runs.Reset();
                    n = 0;
                } else {
                    row[at] = key | Spread(kFirstFreeCode + n);
                    ++n;
                }
                current = kIndex.alone[index];
                // After a miss the pixels start from `index` alone: while they repeat it, each
                // pair is in the table as far as the run codes go, so they can be taken at once.
                uint32_t reached;
                if (const size_t taken = runs.Take(dictionary, indices, count, i, index, reached)) {
                    current = reached;
                    i += taken;
                }
            }
            ++i;
            if (i > nextRun)
                nextRun = runFrom(i);
        }
        codes[n++] = uint16_t(current);
    }
    // The end code takes the width that follows the last code.
    codes[n++] = Spread(kEndCode);
    packer.PutTable(codes, n);
    packer.Finish();
}

} // namespace

std::vector<uint8_t> LzwEncodeCodes(const uint8_t* indices, size_t count) {
    std::vector<uint8_t> codes;
    PackCodes(indices, count, [&codes](const uint8_t* bytes, size_t size) {
        codes.insert(codes.end(), bytes, bytes + size);
    });
    return codes;
}

void PutLzwImageData(const uint8_t* indices, size_t count, const ByteSink& sink) {
    const auto blocks = std::make_unique<SubBlocks>(sink);
    PackCodes(indices, count,
              [&blocks](const uint8_t* bytes, size_t size) { blocks->Put(bytes, size); });
    blocks->Finish();
}

void AppendLzwImageData(QByteArray& out, const uint8_t* indices, size_t count) {
    PutLzwImageData(indices, count, [&out](const uint8_t* bytes, size_t size) {
        out.append(reinterpret_cast<const char*>(bytes), qsizetype(size));
    });
}
