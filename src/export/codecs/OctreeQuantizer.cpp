// Octree colour quantizer of the GIF writer.
#include "export/codecs/OctreeQuantizer.h"

OctreeQuantizer::OctreeQuantizer() {
    FNodes.reserve(2048);
    // Made first so that it lands at index 0, where AddPixels and CollectColors start their walks.
    NewNode(0); // the root
}

uint32_t OctreeQuantizer::NewNode(int level) {
    uint32_t index;
    // The free list's next link must be read before the node is reset; the reset then clears the
    // old sums and children.
    if (FFreeList != kNone) {
        index = FFreeList;
        FFreeList = FNodes[index].nextReducible;
        FNodes[index] = Node{};
    } else {
        index = uint32_t(FNodes.size());
        FNodes.emplace_back();
    }
    Node& node = FNodes[index];
    node.level = uint8_t(level);
    // A node at the full depth is born a leaf and joins no reducible list, so FReducible needs
    // entries for levels 0 to 7 only.
    if (level == kDepth) {
        node.leaf = true;
        ++FLeafCount;
    } else {
        // Pushed at the front, so ReduceOnce takes the newest node of a level first.
        node.nextReducible = FReducible[level];
        FReducible[level] = index;
    }
    return index;
}

// The link can be reused because a node freed here is a leaf: it was never in a reducible list or
// was unlinked when it was reduced.
void OctreeQuantizer::FreeNode(uint32_t node) {
    FNodes[node].nextReducible = FFreeList;
    FFreeList = node;
}

void OctreeQuantizer::AddPixels(const uint8_t* rgb, size_t count) {
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        const uint32_t r = rgb[0], g = rgb[1], b = rgb[2];
        const uint32_t color = (r << 16) | (g << 8) | b;
        uint32_t node = 0;
        // The initial and reset value 0xFFFFFFFF never matches, as a colour here has only 24 bits.
        if (color == FLastColor) {
            node = FLastLeaf;
        } else {
            for (int level = 0; !FNodes[node].leaf; ++level) {
                const int shift = 7 - level;
                // One bit of each channel picks the child, highest bit first: red 0x80, green 0,
                // blue 0xFF gives child 5 at the root and child 1 at the next level.
                const uint32_t index =
                    (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
                uint32_t next = FNodes[node].child[index];
                if (next == kNone) {
                    next = NewNode(level + 1); // may move the pool: index again below
                    FNodes[node].child[index] = next;
                }
                node = next;
            }
            FLastColor = color;
            FLastLeaf = node;
        }
        // The reference is taken only after the descent, since NewNode may move the pool.
        Node& leaf = FNodes[node];
        ++leaf.count;
        leaf.sumR += r;
        leaf.sumG += g;
        leaf.sumB += b;
        // A loop, because folding a node with a single child leaves the leaf count as it was; the
        // next reduction may be the one that lowers it.
        while (FLeafCount > kMaxColors)
            ReduceOnce();
    }
}

void OctreeQuantizer::ReduceOnce() {
    int level = kDepth - 1;
    while (level > 0 && FReducible[level] == kNone)
        --level;
    const uint32_t index = FReducible[level];
    if (index == kNone)
        return; // only the root is left, a single leaf
    Node& node = FNodes[index];
    FReducible[level] = node.nextReducible;
    node.nextReducible = kNone;
    int children = 0;
    for (uint32_t& child : node.child) {
        if (child == kNone)
            continue;
        // The deepest non-empty level was taken, so every child is a leaf by now.
        const Node& c = FNodes[child];
        // Pixels are added to leaves only, so this node's sums start at zero, and adding whole
        // totals keeps the later average free of repeated rounding.
        node.count += c.count;
        node.sumR += c.sumR;
        node.sumG += c.sumG;
        node.sumB += c.sumB;
        FreeNode(child);
        child = kNone;
        ++children;
    }
    node.leaf = true;
    // The children go and this node becomes a leaf: three children folded lower the count by two.
    FLeafCount -= children - 1;
    FLastColor = 0xFFFFFFFF; // the previous pixel's leaf may be gone
}

void OctreeQuantizer::CollectColors(uint32_t index, std::vector<PaletteColor>& out) const {
    const Node& node = FNodes[index];
    if (node.leaf) {
        if (node.count == 0) {
            out.push_back(PaletteColor{});
        } else {
            // Division truncates: two pixels with reds 10 and 13 give 11.
            out.push_back(PaletteColor{uint8_t(node.sumR / node.count),
                                       uint8_t(node.sumG / node.count),
                                       uint8_t(node.sumB / node.count)});
        }
        return;
    }
    for (uint32_t child : node.child)
        if (child != kNone)
            CollectColors(child, out);
}

// Before any pixel is added the root is no leaf and has no children, so the result is empty.
std::vector<PaletteColor> OctreeQuantizer::Colors() const {
    std::vector<PaletteColor> colors;
    colors.reserve(size_t(kMaxColors));
    CollectColors(0, colors);
    return colors;
}
