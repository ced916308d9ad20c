// The set of block colours of a model, as one bit per 24-bit colour (2 MB whatever the picture),
// numbered in increasing colour-value order.
#pragma once

#include "base/ColorValue.h"
#include "mesh/BlockGrid.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

class TColorSet {
public:
    TColorSet() : FBits(kWords, 0) {}
    // The colours of all blocks, and the key colour when the model has a plate.
    TColorSet(const TBlockGrid& grid, bool withKey);

    void Add(TColor c) { FBits[c >> 6] |= uint64_t(1) << (c & 63); }
    bool Contains(TColor c) const { return (FBits[c >> 6] >> (c & 63)) & 1; }
    // Call once every colour is in; then Index and Count hold.
    void Number();
    uint32_t Index(TColor c) const {
        return FRanks[c >> 6] +
               uint32_t(std::popcount(FBits[c >> 6] & ((uint64_t(1) << (c & 63)) - 1)));
    }
    uint32_t Count() const { return FCount; }
    template <class Visit> void ForEach(Visit visit) const {
        for (uint32_t w = 0; w < kWords; ++w)
            for (uint64_t bits = FBits[w]; bits; bits &= bits - 1)
                visit(TColor(w * 64 + uint32_t(std::countr_zero(bits))));
    }

private:
    static constexpr uint32_t kWords = (uint32_t(1) << 24) / 64;
    std::vector<uint64_t> FBits;
    std::vector<uint32_t> FRanks;
    uint32_t FCount = 0;
};

// The colour most of the counted blocks have, of those as common the lowest colour value: the
// one colour of the back faces, which lie on the plate side where nobody sees them. 0 when no
// block is counted.
TColor MostCommonColor(const TBlockGrid& grid, const std::function<bool(int x, int y)>& counted);
