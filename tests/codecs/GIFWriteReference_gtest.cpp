// The GIF writer against a second, plain implementation of its rules, written here without any
// of the writer's shortcuts: an octree of owned nodes with lists pushed and popped at the front, a
// cache of optional cells, the error diffusion channel by channel, and the LZW table as a map.
// Every picture of a varied table must give the same file, byte for byte.
#include "PlainLzw.h"
#include "codecs/gif/GIFImage.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace {

struct Rgb {
    // The zero defaults make an unset entry black, and PlainGifFile relies on that when it sizes
    // the palette to 256 entries and then fills only some of them.
    int r = 0, g = 0, b = 0;
};

// Each colour sinks through up to eight levels, one bit of each channel per level, to a leaf that
// sums what reaches it. Merging happens while colours are still being added, so the order of the
// Add calls affects the final colours.
class PlainOctree {
public:
    PlainOctree() : FRoot(Make(0)) {}

    void Add(int r, int g, int b) {
        Node* node = FRoot.get();
        while (!node->leaf) {
            const int shift = 7 - node->level;
            // For (200, 100, 50) the top bits are 1, 0, 0, which gives child 4; the next bits are
            // 1, 1, 0, which gives child 6. The walk ends before level 8 where Reduce has turned a
            // node into a leaf.
            const int i = 4 * ((r >> shift) & 1) + 2 * ((g >> shift) & 1) + ((b >> shift) & 1);
            if (!node->child[i])
                node->child[i] = Make(node->level + 1);
            node = node->child[i].get();
        }
        // The sums must be in the leaf before the loop below, since Reduce may merge this very
        // leaf at once.
        node->count += 1;
        node->r += uint64_t(r);
        node->g += uint64_t(g);
        node->b += uint64_t(b);
        // 236 is the 256 palette slots less the 20 system colours. One call may not be enough:
        // merging a node with a single child removes one leaf and makes another, so the count
        // stays at 237 and the loop goes on.
        while (FLeaves > 236)
            Reduce();
    }

    std::vector<Rgb> Colors() const {
        std::vector<Rgb> out;
        Collect(*FRoot, out);
        return out;
    }

private:
    struct Node {
        int level = 0;
        bool leaf = false;
        uint64_t count = 0, r = 0, g = 0, b = 0;
        std::unique_ptr<Node> child[8];
    };

    // The caller owns the node, while an inner node is also listed by raw pointer at the front of
    // its level. That pointer stays there until Reduce pops it.
    std::unique_ptr<Node> Make(int level) {
        auto node = std::make_unique<Node>();
        node->level = level;
        if (level == 8) {
            node->leaf = true;
            ++FLeaves;
        } else {
            FReducible[size_t(level)].push_front(node.get());
        }
        return node;
    }

    // Merges the newest node of the deepest level that still has inner nodes. Its children are
    // then all leaves, since an inner child would be listed one level deeper, so freeing them
    // leaves no dangling pointer in FReducible. The root is not reached from Add: with its eight
    // children at most, more than 236 leaves need inner nodes below it.
    void Reduce() {
        int level = 7;
        while (level > 0 && FReducible[size_t(level)].empty())
            --level;
        Node* node = FReducible[size_t(level)].front();
        FReducible[size_t(level)].pop_front();
        int children = 0;
        for (std::unique_ptr<Node>& child : node->child) {
            if (!child)
                continue;
            node->count += child->count;
            node->r += child->r;
            node->g += child->g;
            node->b += child->b;
            child.reset();
            ++children;
        }
        node->leaf = true;
        // The children go and the node itself becomes a leaf, so three children mean two leaves
        // fewer.
        FLeaves -= children - 1;
    }

    // Visiting children in index order fixes which palette slot each colour gets, and so the bytes
    // of the file. Averages round down: a sum of 5 over 2 pixels gives 2.
    static void Collect(const Node& node, std::vector<Rgb>& out) {
        if (node.leaf) {
            if (node.count == 0)
                out.push_back({});
            else
                out.push_back(
                    {int(node.r / node.count), int(node.g / node.count), int(node.b / node.count)});
            return;
        }
        for (const std::unique_ptr<Node>& child : node.child)
            if (child)
                Collect(*child, out);
    }

    // This and FLeaves must stay declared before FRoot: members are initialised in declaration
    // order, and Make(0) for the root already pushes into this array.
    std::array<std::deque<Node*>, 8> FReducible;
    int FLeaves = 0;
    std::unique_ptr<Node> FRoot;
};

constexpr Rgb kSystem[20] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                             {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                             {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Maps a colour to a slot through 32 x 32 x 32 cells, each holding one slot once known. The first
// colour searched in a cell decides for all later ones there, even if another slot is nearer to
// them, so results depend on the order of Find calls.
class PlainLookup {
public:
    explicit PlainLookup(const std::vector<Rgb>& palette) : FPalette(palette), FCells(32768) {
        for (int slot = 0; slot < 256; ++slot) {
            // The lowest slot in a cell keeps it, so system slots 0 to 9 win over octree colours,
            // and those win over slots 246 to 255. Unused black slots claim nothing, because slot
            // 0 already holds their cell.
            std::optional<int>& cell = FCells[size_t(Cell(palette[size_t(slot)]))];
            if (!cell)
                cell = slot;
        }
    }
    int Find(const Rgb& c) {
        std::optional<int>& cell = FCells[size_t(Cell(c))];
        if (!cell) {
            // The starting distance lies above the largest possible one, 3 * 255 = 765, and the
            // strict comparison below gives a tie to the lowest slot.
            int best = 0, bestDistance = 0x30000;
            for (int slot = 0; slot < 256; ++slot) {
                const Rgb& p = FPalette[size_t(slot)];
                const int d = std::abs(c.r - p.r) + std::abs(c.g - p.g) + std::abs(c.b - p.b);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = slot;
                }
            }
            cell = best;
        }
        return *cell;
    }

private:
    // (130, 2, 5) falls in cell 16, as does the system colour (128, 0, 0), so it maps to slot 1
    // without a search. Channels must be within 0 to 255 to stay inside the table.
    static int Cell(const Rgb& c) { return (c.b / 8) * 1024 + (c.g / 8) * 32 + (c.r / 8); }
    std::vector<Rgb> FPalette;
    std::vector<std::optional<int>> FCells;
};

QByteArray PlainGifFile(const QImage& picture) {
    const int width = picture.width(), height = picture.height();
    auto pixel = [&](int x, int y) {
        const QRgb c = picture.pixel(x, y);
        return Rgb{qRed(c), qGreen(c), qBlue(c)};
    };
    PlainOctree octree;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            octree.Add(c.r, c.g, c.b);
        }
    // Slots the octree leaves free are black (the writer's choice for unused slots).
    std::vector<Rgb> palette(256);
    for (int i = 0; i < 10; ++i) {
        palette[size_t(i)] = kSystem[i];
        palette[size_t(246 + i)] = kSystem[10 + i];
    }
    const std::vector<Rgb> colors = octree.Colors();
    // The octree returns at most 236 colours, so the last possible slot is 245 and the system
    // colours from 246 on are not overwritten.
    for (size_t i = 0; i < colors.size(); ++i)
        palette[10 + i] = colors[i];

    // The lookup copies the palette and claims cells from it at once, so the palette must be
    // complete here.
    PlainLookup lookup(palette);
    std::vector<uint8_t> indices(size_t(width) * size_t(height));
    std::array<std::vector<int>, 3> error;
    for (std::vector<int>& row : error)
        row.assign(size_t(width) + 2, 0);
    for (int y = 0; y < height; ++y) {
        const bool leftToRight = y % 2 == 0;
        // Even rows use positions 0 to width - 1 and finish on width; odd rows use width + 1 down
        // to 2 and finish on 1. Hence the width + 2 entries.
        int p = leftToRight ? 0 : width + 1;
        int cur[3] = {}, below[3] = {}, belowPrev[3] = {};
        for (int i = 0; i < width; ++i) {
            const int x = leftToRight ? i : width - 1 - i;
            const Rgb s = pixel(x, y);
            const int source[3] = {s.r, s.g, s.b};
            int v[3];
            // Errors are kept in sixteenths, and the 8 is for rounding. The division truncates
            // towards zero: (-20 + 8) / 16 is 0, where a right shift by 4 would give -1. All three
            // channels are needed before the slot can be looked up.
            for (int c = 0; c < 3; ++c)
                v[c] =
                    std::clamp(source[c] + (error[size_t(c)][size_t(p)] + cur[c] + 8) / 16, 0, 255);
            const int slot = lookup.Find({v[0], v[1], v[2]});
            const Rgb& chosen = palette[size_t(slot)];
            const int P[3] = {chosen.r, chosen.g, chosen.b};
            for (int c = 0; c < 3; ++c) {
                const int e = v[c] - P[c];
                // An error of 2 is spread as 6, 10, 2 and 14 sixteenths, 32 in all. A channel that
                // matches exactly only clears its carry to the next pixel; its stored row entry,
                // below and belowPrev stay as they are, so running the first branch with e = 0
                // could give other bytes.
                if (e != 0) {
                    error[size_t(c)][size_t(p)] = belowPrev[c] + 3 * e;
                    belowPrev[c] = below[c] + 5 * e;
                    below[c] = e;
                    cur[c] = 7 * e;
                } else {
                    cur[c] = 0;
                }
            }
            indices[size_t(y) * size_t(width) + size_t(x)] = uint8_t(slot);
            p += leftToRight ? 1 : -1;
        }
        // The last sum is still pending when the row ends, and p has already moved one past the
        // last pixel's position.
        for (int c = 0; c < 3; ++c)
            error[size_t(c)][size_t(p)] = belowPrev[c];
    }

    QByteArray file("GIF87a");
    // Low byte first, as GIF requires: 700 is written as BC 02.
    auto word = [&](int v) {
        file.append(char(v & 0xFF));
        file.append(char(v >> 8));
    };
    word(width);
    word(height);
    // The explicit length is needed because the literal contains zero bytes. The top bit of 0x77
    // is clear, so no global colour table follows; 0x2C starts the image descriptor.
    file.append("\x77\x00\x00\x2C", 4);
    word(0);
    word(0);
    word(width);
    word(height);
    // The top bit announces a local colour table and the low three bits, 7, give its size as 2^(7
    // + 1) = 256 entries.
    file.append(char(0x87));
    for (const Rgb& c : palette) {
        file.append(char(c.r));
        file.append(char(c.g));
        file.append(char(c.b));
    }
    file.append(char(8));
    const std::vector<uint8_t> codes = PlainLzw(indices);
    // Each block carries its length in one byte, hence the limit of 255: 600 code bytes become
    // blocks of 255, 255 and 90. The zero byte after the loop ends the chain.
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        file.append(char(n));
        file.append(reinterpret_cast<const char*>(codes.data() + at), qsizetype(n));
    }
    file.append(char(0));
    file.append(char(0x3B));
    return file;
}

QByteArray WriterFile(const QImage& picture) {
    TGIFImage gif;
    gif.Add(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    gif.SaveToStream(buffer);
    return bytes;
}

QImage Make(int width, int height, const std::function<QRgb(int, int)>& color,
            QImage::Format format = QImage::Format_RGB32) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, color(x, y));
    return picture.convertToFormat(format);
}

// Each channel swings around 127.5 by at most 127.5, so the values stay within 0 to 255.
QRgb Plasma(int x, int y) {
    const double v = std::sin(x * 0.031) + std::sin(y * 0.047) + std::sin((x + y) * 0.019);
    return qRgb(int(127.5 + 127.5 * std::sin(v * 1.7)), int(127.5 + 127.5 * std::sin(v * 2.3 + 1)),
                int(127.5 + 127.5 * std::cos(x * 0.013 - y * 0.021)));
}

TEST(GIFWriteReference, EveryPictureGivesThePlainRulesBytes) {
    std::mt19937 random(5);
    std::vector<QRgb> noise(160 * 90);
    for (QRgb& c : noise)
        c = qRgb(int(random() & 255), int(random() & 255), int(random() & 255));
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {
        // Smooth and many colours: reductions at every level, many searched cells, full tables.
        {"plasma 700 x 500", Make(700, 500, Plasma)},
        {"noise", Make(160, 90, [&](int x, int y) { return noise[size_t(y * 160 + x)]; })},
        {"one colour", Make(33, 17, [](int, int) { return qRgb(255, 255, 255); })},
        {"five flat colours", Make(200, 100,
                                   [](int x, int y) {
                                       static const QRgb colours[5] = {
                                           qRgb(10, 200, 30), qRgb(130, 2, 5), qRgb(250, 250, 250),
                                           qRgb(0, 0, 0), qRgb(90, 90, 200)};
                                       return colours[(x / 23 + y / 17) % 5];
                                   })},
        {"screen-like: flat, a gradient and hard edges",
         Make(257, 129,
              [](int x, int y) {
                  if (y < 20)
                      return qRgb(x, 255 - x / 2, 128);
                  if ((x / 7 + y / 5) % 3 == 0 && x > 40)
                      return qRgb(0, 0, 0);
                  return qRgb(236, 233, 216);
              })},
        // Flat areas whose colour maps with an error, in steady runs and broken runs.
        {"flat colour in a system colour's cell",
         Make(150, 60, [](int, int) { return qRgb(130, 2, 5); })},
        {"flat colour with scattered dots", Make(211, 70,
                                                 [&](int x, int y) {
                                                     // The picture is wider than the noise table's rows,
                                                     // so x wraps at 160; y stays below 70 of its 90
                                                     // rows.
                                                     return (x * 7 + y * 3) % 13 == 0
                                                                ? noise[size_t(y * 160 + x % 160)]
                                                                : qRgb(200, 120, 40);
                                                 })},
        {"one column", Make(1, 300, [](int, int y) { return qRgb(y % 256, 255 - y % 256, 60); })},
        {"one row", Make(500, 1, Plasma)},
        {"24-bit source", Make(120, 80, Plasma, QImage::Format_RGB888)},
        {"with alpha", Make(
                           90, 70, [](int x, int y) { return Plasma(x, y) & 0x80FFFFFF; },
                           QImage::Format_ARGB32)},
    };
    // A 32-bit picture whose top bytes are not all 0xff (as a snapshot may have them): only the
    // colours count, in the flat runs too.
    const auto dotted = std::find_if(std::begin(cases), std::end(cases), [](const auto& c) {
        return std::string_view(c.name) == "flat colour with scattered dots";
    });
    ASSERT_NE(dotted, std::end(cases));
    // A copy, so that the picture in the table keeps its own top bytes for the comparison.
    QImage stray = dotted->picture.copy();
    for (int y = 0; y < stray.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(stray.scanLine(y));
        for (int x = 0; x < stray.width(); ++x)
            row[x] = (row[x] & 0xFFFFFF) | uint32_t((x * 29 + y * 7) % 256) << 24;
    }
    ASSERT_EQ(stray.format(), QImage::Format_RGB32);
    EXPECT_TRUE(WriterFile(stray) == WriterFile(dotted->picture))
        << "top bytes of a 32-bit picture changed the file";

    for (const auto& c : cases) {
        const QByteArray ours = WriterFile(c.picture);
        // The plain implementation reads the same colours the writer reads.
        const QByteArray plain = PlainGifFile(c.picture.convertToFormat(QImage::Format_RGB888));
        // If one file is a prefix of the other, this ends at the shorter size. The palette
        // occupies bytes 23 to 790, so a first difference there points to the octree, and one from
        // 792 on to the colour mapping, the diffusion or the LZW coding.
        qsizetype first = 0;
        while (first < std::min(ours.size(), plain.size()) && ours[first] == plain[first])
            ++first;
        EXPECT_TRUE(ours == plain) << c.name << ": sizes " << ours.size() << " and " << plain.size()
                                   << ", first difference at byte " << first;
    }
}

} // namespace
