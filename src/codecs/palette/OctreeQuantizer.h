// Octree colour quantizer of the GIF writer: reads the picture pixel by pixel, reducing the tree
// as it goes so that it never holds more than 236 colours, and yields them in depth-first order.
#pragma once

#include "codecs/palette/PixelRuns.h"
#include "codecs/palette/SystemPalette.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class OctreeQuantizer {
public:
    static constexpr int kMaxColors = kPictureSlots;

    OctreeQuantizer();

    // Adds `count` pixels of packed red, green, blue bytes, in picture order.
    void AddPixels(const uint8_t* rgb, size_t count) {
        AddEach(count, [rgb](size_t i, uint32_t& r, uint32_t& g, uint32_t& b) {
            r = rgb[3 * i];
            g = rgb[3 * i + 1];
            b = rgb[3 * i + 2];
        });
    }
    void AddPixel(uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t rgb[3] = {r, g, b};
        AddPixels(rgb, 1);
    }
    // Adds `count` pixels in picture order, pixel i from `get(i, r, g, b)`. A `get` that also
    // has `Pixels()`, the pixels as 32-bit words (0x??RRGGBB), lets runs be counted from those.
    template <class Get> void AddEach(size_t count, Get&& get) {
        for (size_t done = 0; done < count;) {
            const size_t part = std::min(count - done, kFlushEvery - FSinceFlush);
            AddPart(done, part, get);
            done += part;
            FSinceFlush += part;
            if (FSinceFlush == kFlushEvery)
                FlushPartials();
        }
    }

    // How many pixels after pixel i, before `end`, repeat `color`: from the 32-bit pixels where
    // `get` has them, otherwise counted four at a time with one test (flat areas, as on a screen)
    // and the rest one by one. Out of line, so that the loop over pixels that change from one to
    // the next keeps its registers.
    template <class Get>
    [[gnu::noinline]] static size_t RepeatsAfter(Get& get, size_t i, size_t end, uint32_t color) {
        if constexpr (requires { get.Pixels(); })
            return PixelRuns::Length(get.Pixels(), i + 1, end, color);
        size_t at = i + 1;
        for (; at + 4 <= end; at += 4) {
            bool same = true;
            for (size_t k = 0; k < 4; ++k) {
                uint32_t r, g, b;
                get(at + k, r, g, b);
                same &= (r << 16 | g << 8 | b) == color;
            }
            if (!same)
                break;
        }
        for (; at < end; ++at) {
            uint32_t r, g, b;
            get(at, r, g, b);
            if ((r << 16 | g << 8 | b) != color)
                break;
        }
        return at - (i + 1);
    }

    // The colours of the leaves, depth first with children in index order; each channel is the
    // truncated average of the leaf's pixels, black for a leaf without pixels.
    std::vector<PaletteColor> Colors() const;
    int LeafCount() const { return FLeafCount; }

private:
    // Pixels i to i + count - 1, with no flush of the partial sums due among them.
    template <class Get> void AddPart(size_t from, size_t count, Get& get) {
        uint32_t lastColor = FLastColor, lastLeaf = FLastLeaf;
        // Further pixels of the last colour, counted here and added to its leaf in one step.
        uint32_t repeats = 0;
        for (size_t i = from; i < from + count; ++i) {
            uint32_t r, g, b;
            get(i, r, g, b);
            const uint32_t color = r << 16 | g << 8 | b;
            if (color == lastColor) {
                const size_t more = RepeatsAfter(get, i, from + count, color);
                repeats += 1 + uint32_t(more);
                i += more;
                continue;
            }
            if (repeats != 0) {
                FPartials[lastLeaf].AddRepeats(lastColor, repeats);
                repeats = 0;
            }
            const uint32_t shortcut = FShortcut[Key(r, g, b)];
            if (!(shortcut & kLeafMark)) [[unlikely]] {
                AddByWalk(r, g, b, shortcut);
                lastColor = FLastColor;
                lastLeaf = FLastLeaf;
                continue;
            }
            lastColor = color;
            lastLeaf = shortcut & ~kLeafMark;
            FPartials[lastLeaf].Add(color);
        }
        if (repeats != 0)
            FPartials[lastLeaf].AddRepeats(lastColor, repeats);
        FLastColor = lastColor;
        FLastLeaf = lastLeaf;
    }

    static constexpr int kDepth = 8;
    static constexpr int kShortcutLevel = 5;
    static constexpr uint16_t kNone = 0;          // the root is node 0 and is nobody's child
    static constexpr uint16_t kLeafMark = 0x8000; // in the shortcut: the node is a leaf

    // What the walk down the tree reads, kept small so that the tree stays in the nearest cache.
    struct Node {
        uint16_t child[8] = {};
        uint16_t nextReducible = kNone; // also links free nodes
        uint16_t path = 0;              // child indices from the root, 3 bits a level
        uint8_t level = 0;
        bool leaf = false;
    };
    // The sums of the pixels a node took since the last flush, in 32-bit lanes (blue, green, red,
    // count) that one vector addition updates: the per-pixel work of the quantizer. They are
    // moved into the 64-bit sums every kFlushEvery pixels, before any lane can overflow.
    struct alignas(16) Partial {
        uint32_t lanes[4] = {0, 0, 0, 0};
        void Add(uint32_t color) {
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i pixel = _mm_or_si128(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(color)), zero), zero),
                _mm_setr_epi32(0, 0, 0, 1));
            auto* at = reinterpret_cast<__m128i*>(lanes);
            _mm_store_si128(at, _mm_add_epi32(_mm_load_si128(at), pixel));
#else
            lanes[0] += color & 0xFF;
            lanes[1] += (color >> 8) & 0xFF;
            lanes[2] += (color >> 16) & 0xFF;
            lanes[3] += 1;
#endif
        }
        void AddRepeats(uint32_t color, uint32_t times) {
            lanes[0] += (color & 0xFF) * times;
            lanes[1] += ((color >> 8) & 0xFF) * times;
            lanes[2] += ((color >> 16) & 0xFF) * times;
            lanes[3] += times;
        }
        void Add(const Partial& other) {
            for (int k = 0; k < 4; ++k)
                lanes[k] += other.lanes[k];
        }
    };
    // At most this many pixels between flushes: 2^24 x 255 stays below 2^32 however they fall.
    static constexpr size_t kFlushEvery = size_t(1) << 24;

    struct Sums {
        uint64_t r = 0, g = 0, b = 0; // 64-bit: a big one-colour picture fits
        uint32_t count = 0;
        void Add(uint32_t red, uint32_t green, uint32_t blue) {
            ++count;
            r += red;
            g += green;
            b += blue;
        }
        void Add(const Partial& partial) {
            count += partial.lanes[3];
            r += partial.lanes[2];
            g += partial.lanes[1];
            b += partial.lanes[0];
        }
        void Add(const Sums& other) {
            count += other.count;
            r += other.r;
            g += other.g;
            b += other.b;
        }
    };

    // The first five child indices of a colour's path, 3 bits each: the cell of its shortcut.
    uint32_t Key(uint32_t r, uint32_t g, uint32_t b) const {
        return uint32_t(FKeyBits[r]) << 2 | uint32_t(FKeyBits[g]) << 1 | FKeyBits[b];
    }
    void AddByWalk(uint32_t r, uint32_t g, uint32_t b, uint32_t from);
    uint16_t NewNode(int level, uint16_t path);
    void FreeNode(uint16_t node);
    uint16_t ShortcutTo(uint32_t node) const;
    void ReduceOnce();
    void FlushPartials();
    void CollectColors(uint32_t node, std::vector<PaletteColor>& out) const;

    // Nodes live in one pool and link by index; freed nodes are kept for reuse. A tree of 237
    // leaves holds at most 237 + 8 x 237 interior nodes, far below what 15-bit links can name.
    std::vector<Node> FNodes;
    std::vector<Sums> FSums;
    std::vector<Partial> FPartials;
    size_t FSinceFlush = 0; // pixels added since the partial sums were last flushed
    uint16_t FFreeList = kNone;
    uint16_t FReducible[kDepth] = {}; // front of each level's list; kNone when empty
    int FLeafCount = 0;
    // The leaf the previous pixel reached: a pixel of the same colour reaches it again unless a
    // reduction has changed the tree since.
    uint32_t FLastColor = 0xFFFFFFFF;
    uint32_t FLastLeaf = kNone;
    // Per channel value, its top five bits spread three apart, as they stand in a path.
    std::array<uint16_t, 256> FKeyBits;
    // For each cell of five path levels, the node at level 5 on that path, or the leaf above it
    // where the path ends earlier, with kLeafMark when it is a leaf; kNone where no pixel has been
    // there since it last changed.
    std::vector<uint16_t> FShortcut;
};
