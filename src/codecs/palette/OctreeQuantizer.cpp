// Octree colour quantizer of the GIF writer. Most pixels reach their leaf through the shortcut
// table in one step; the walk from the root runs for new paths and below level 5.
#include "codecs/palette/OctreeQuantizer.h"

#include <algorithm>

OctreeQuantizer::OctreeQuantizer() : FShortcut(size_t(1) << (3 * kShortcutLevel), kNone) {
    for (int v = 0; v < 256; ++v) {
        uint16_t bits = 0;
        for (int level = 0; level < kShortcutLevel; ++level)
            bits |= uint16_t(((v >> (7 - level)) & 1) << (3 * (kShortcutLevel - 1 - level)));
        FKeyBits[size_t(v)] = bits;
    }
    FNodes.reserve(2048);
    FSums.reserve(2048);
    FPartials.reserve(2048);
    NewNode(0, 0); // the root
}

uint16_t OctreeQuantizer::NewNode(int level, uint16_t path) {
    uint16_t index;
    if (FFreeList != kNone) {
        index = FFreeList;
        FFreeList = FNodes[index].nextReducible;
        FNodes[index] = Node{};
        FSums[index] = Sums{};
        FPartials[index] = Partial{};
    } else {
        index = uint16_t(FNodes.size());
        FNodes.emplace_back();
        FSums.emplace_back();
        FPartials.emplace_back();
    }
    Node& node = FNodes[index];
    node.level = uint8_t(level);
    node.path = path;
    if (level == kDepth) {
        node.leaf = true;
        ++FLeafCount;
    } else {
        node.nextReducible = FReducible[level];
        FReducible[level] = index;
    }
    return index;
}

uint16_t OctreeQuantizer::ShortcutTo(uint32_t node) const {
    return uint16_t(FNodes[node].leaf ? node | kLeafMark : node);
}

void OctreeQuantizer::FreeNode(uint16_t node) {
    FNodes[node].nextReducible = FFreeList;
    FFreeList = node;
}

void OctreeQuantizer::AddByWalk(uint32_t r, uint32_t g, uint32_t b, uint32_t from) {
    uint32_t node = from; // the root when the shortcut is empty
    bool created = false;
    for (int level = FNodes[node].level; !FNodes[node].leaf; ++level) {
        const int shift = 7 - level;
        const uint32_t index =
            (((r >> shift) & 1u) << 2) | (((g >> shift) & 1u) << 1) | ((b >> shift) & 1u);
        uint32_t next = FNodes[node].child[index];
        if (next == kNone) {
            const uint16_t path =
                level < kShortcutLevel ? uint16_t(FNodes[node].path << 3 | index) : 0;
            next = NewNode(level + 1, path); // may move the pool: index again below
            FNodes[node].child[index] = uint16_t(next);
            created = true;
        }
        node = next;
        if (level + 1 == kShortcutLevel)
            FShortcut[Key(r, g, b)] = ShortcutTo(node);
    }
    if (FNodes[node].level < kShortcutLevel)
        FShortcut[Key(r, g, b)] = ShortcutTo(node);
    FLastColor = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    FLastLeaf = node;
    FSums[node].Add(r, g, b);
    // Only a new leaf can raise the leaf count.
    if (created)
        while (FLeafCount > kMaxColors)
            ReduceOnce();
}

void OctreeQuantizer::ReduceOnce() {
    int level = kDepth - 1;
    while (level > 0 && FReducible[level] == kNone)
        --level;
    const uint16_t index = FReducible[level];
    if (index == kNone)
        return; // nothing below the root to reduce: it has no more than 8 leaves
    Node& node = FNodes[index];
    Sums& sums = FSums[index];
    FReducible[level] = node.nextReducible;
    node.nextReducible = kNone;
    int children = 0;
    for (uint16_t& child : node.child) {
        if (child == kNone)
            continue;
        // The deepest non-empty level was taken, so every child is a leaf by now.
        sums.Add(FSums[child]);
        FPartials[index].Add(FPartials[child]); // bounded like any one node's
        FreeNode(child);
        child = kNone;
        ++children;
    }
    node.leaf = true;
    FLeafCount -= children - 1;
    FLastColor = 0xFFFFFFFF; // the previous pixel's leaf may be gone
    if (level <= kShortcutLevel) {
        // Every cell under this node now ends here; above level 5 the freed children may stand
        // in them, at level 5 the one cell of the node learns that it is a leaf now.
        const int below = 3 * (kShortcutLevel - level);
        const auto first = FShortcut.begin() + (ptrdiff_t(node.path) << below);
        std::fill(first, first + (ptrdiff_t(1) << below), ShortcutTo(index));
    }
}

void OctreeQuantizer::FlushPartials() {
    for (size_t node = 0; node < FSums.size(); ++node) {
        FSums[node].Add(FPartials[node]);
        FPartials[node] = Partial{};
    }
    FSinceFlush = 0;
}

void OctreeQuantizer::CollectColors(uint32_t index, std::vector<PaletteColor>& out) const {
    const Node& node = FNodes[index];
    if (node.leaf) {
        Sums sums = FSums[index];
        sums.Add(FPartials[index]);
        if (sums.count == 0) {
            out.push_back(PaletteColor{});
        } else {
            out.push_back(PaletteColor{uint8_t(sums.r / sums.count), uint8_t(sums.g / sums.count),
                                       uint8_t(sums.b / sums.count)});
        }
        return;
    }
    for (uint16_t child : node.child)
        if (child != kNone)
            CollectColors(child, out);
}

std::vector<PaletteColor> OctreeQuantizer::Colors() const {
    std::vector<PaletteColor> colors;
    colors.reserve(size_t(kMaxColors));
    CollectColors(0, colors);
    return colors;
}
