// Octree colour quantizer of the GIF writer: reads the picture pixel by pixel, reducing the tree
// as it goes so that it never holds more than 236 colours, and yields them in depth-first order.
#pragma once

#include "export/codecs/SystemPalette.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OctreeQuantizer {
public:
    static constexpr int kMaxColors = kPictureSlots;

    OctreeQuantizer();

    // Adds `count` pixels of packed red, green, blue bytes, in picture order.
    void AddPixels(const uint8_t* rgb, size_t count);
    void AddPixel(uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t rgb[3] = {r, g, b};
        AddPixels(rgb, 1);
    }

    // The colours of the leaves, depth first with children in index order; each channel is the
    // truncated average of the leaf's pixels, black for a leaf without pixels.
    std::vector<PaletteColor> Colors() const;
    int LeafCount() const { return FLeafCount; }

private:
    static constexpr int kDepth = 8;
    static constexpr uint32_t kNone = 0; // the root is node 0 and is nobody's child

    struct Node {
        uint64_t sumR = 0, sumG = 0, sumB = 0; // 64-bit: a big one-colour picture fits
        uint32_t count = 0;
        uint32_t child[8] = {};
        uint32_t nextReducible = kNone; // also links free nodes
        uint8_t level = 0;
        bool leaf = false;
    };

    uint32_t NewNode(int level);
    void FreeNode(uint32_t node);
    void ReduceOnce();
    void CollectColors(uint32_t node, std::vector<PaletteColor>& out) const;

    // Nodes live in one pool and link by index; freed nodes are kept for reuse.
    std::vector<Node> FNodes;
    uint32_t FFreeList = kNone;
    uint32_t FReducible[kDepth] = {}; // front of each level's list; kNone when empty
    int FLeafCount = 0;
    // The leaf the previous pixel reached: a pixel of the same colour reaches it again unless a
    // reduction has changed the tree since.
    uint32_t FLastColor = 0xFFFFFFFF;
    uint32_t FLastLeaf = kNone;
};
