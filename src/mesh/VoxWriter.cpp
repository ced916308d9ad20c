// MagicaVoxel .vox (version 150): one voxel per pixel per layer, the depth and the plate rounded
// to whole pixel sizes (at least one layer each). A model holds at most 256 x 256 x 256 voxels,
// so larger reliefs are cut into tiles, each its own model placed by a transform node under one
// group node. The palette is at most 236 colours from the octree quantizer; each block takes
// the nearest of them.
#include "codecs/palette/OctreeQuantizer.h"
#include "mesh/ByteOutput.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr int kTile = 256;

struct TTile {
    int x0, y0,
        z0; // voxel coordinates of the tile's first voxel: column, row from the bottom, layer
    int sx, sy, sz;
    uint64_t voxels = 0;
};

// Chunk bodies built in memory: all but the voxel lists are small.
struct TChunkText {
    std::string bytes;
    void I32(int32_t v) {
        for (int b = 0; b < 4; ++b)
            bytes += char(uint32_t(v) >> (8 * b));
    }
    void String(const std::string& s) {
        I32(int32_t(s.size()));
        bytes += s;
    }
    void Dict(std::initializer_list<std::pair<std::string, std::string>> pairs) {
        I32(int32_t(pairs.size()));
        for (const auto& [key, value] : pairs) {
            String(key);
            String(value);
        }
    }
};

std::string Chunk(const char id[5], const std::string& content) {
    TChunkText c;
    c.bytes.append(id, 4);
    c.I32(int32_t(content.size()));
    c.I32(0);
    c.bytes += content;
    return c.bytes;
}

int Layers(double mm, double pixel) {
    const double layers = std::round(mm / pixel);
    if (!(layers < 1e6))
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("VOX")));
    return std::max(1, int(layers));
}

// A size in millimetres as the notes write it.
QString Mm(double mm) {
    return QString::number(mm, 'g', 6);
}

} // namespace

QStringList VoxSizeNotes(const TMeshShape& shape) {
    QStringList notes;
    auto note = [&](const char* what, double mm) {
        const int layers = Layers(mm, shape.pixelSize);
        const double kept = layers * shape.pixelSize;
        if (std::abs(kept - mm) > 1e-9 * mm)
            notes << QStringLiteral("the VOX file rounds the %1 of %2 mm to %3 voxel%4 (%5 mm)")
                         .arg(QLatin1String(what), Mm(mm))
                         .arg(layers)
                         .arg(layers == 1 ? "" : "s", Mm(kept));
    };
    note("depth", shape.depth);
    if (shape.base > 0)
        note("base", shape.base);
    return notes;
}

void WriteVox(const TBlockGrid& grid, const TMeshShape& shape, QIODevice& device) {
    if (shape.surface == TSurfaceKind::Smooth)
        throw EMeshError(Messages::MeshSmoothVox());
    const int w = grid.Width(), h = grid.Height();
    const int plateLayers = shape.base > 0 ? Layers(shape.base, shape.pixelSize) : 0;
    // With heights, each level its own number of layers (none for a depth of 0).
    const bool levels = shape.heights.On() && grid.HasLevels();
    std::vector<int> levelLayers;
    int blockLayers = Layers(shape.depth, shape.pixelSize);
    if (levels) {
        blockLayers = 0;
        for (int k = 0; k < shape.heights.Levels; ++k) {
            const double depth = BlockLevelDepth(shape.heights, k);
            levelLayers.push_back(depth > 0 ? Layers(depth, shape.pixelSize) : 0);
            blockLayers = std::max(blockLayers, levelLayers.back());
        }
    }
    auto topOf = [&](int x, int row) {
        return plateLayers + (levels ? levelLayers[size_t(grid.Level(x, row))] : blockLayers);
    };
    const int layers = std::max(1, plateLayers + blockLayers);

    // The palette, from every block's colour (and the plate's, once per pixel).
    OctreeQuantizer quantizer;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (plateLayers)
                quantizer.AddPixel(uint8_t(GetRValue(grid.Key())), uint8_t(GetGValue(grid.Key())),
                                   uint8_t(GetBValue(grid.Key())));
            if (grid.IsBlock(x, y)) {
                const TColor c = grid.ColorAt(x, y);
                quantizer.AddPixel(uint8_t(GetRValue(c)), uint8_t(GetGValue(c)),
                                   uint8_t(GetBValue(c)));
            }
        }
    }
    const std::vector<PaletteColor> palette = quantizer.Colors();
    auto nearest = [&](TColor c) {
        int best = 0;
        long bestDistance = std::numeric_limits<long>::max();
        for (size_t k = 0; k < palette.size(); ++k) {
            const long dr = long(palette[k].r) - GetRValue(c),
                       dg = long(palette[k].g) - GetGValue(c),
                       db = long(palette[k].b) - GetBValue(c);
            const long distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance)
                bestDistance = distance, best = int(k);
        }
        return uint8_t(best + 1); // colour index 0 is no voxel
    };
    // One colour index per pixel: the plate's where there is no block.
    std::vector<uint8_t> index(size_t(w) * size_t(h));
    const uint8_t keyIndex = nearest(grid.Key());
    TColor last = grid.Key();
    uint8_t lastIndex = keyIndex;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t& slot = index[size_t(y) * size_t(w) + size_t(x)];
            if (!grid.IsBlock(x, y)) {
                slot = keyIndex;
                continue;
            }
            const TColor c = grid.ColorAt(x, y);
            if (c != last)
                last = c, lastIndex = nearest(c);
            slot = lastIndex;
        }
    }

    // The tiles that hold voxels, in z, then rows from the bottom, then columns.
    std::vector<TTile> tiles;
    for (int z0 = 0; z0 < layers; z0 += kTile) {
        for (int y0 = 0; y0 < h; y0 += kTile) {
            for (int x0 = 0; x0 < w; x0 += kTile) {
                TTile tile{x0,
                           y0,
                           z0,
                           std::min(kTile, w - x0),
                           std::min(kTile, h - y0),
                           std::min(kTile, layers - z0)};
                const int z1 = z0 + tile.sz;
                const uint64_t plate = uint64_t(std::max(0, std::min(z1, plateLayers) - z0));
                for (int vy = y0; vy < y0 + tile.sy; ++vy) {
                    for (int x = x0; x < x0 + tile.sx; ++x) {
                        const int row = h - 1 - vy;
                        const int block =
                            grid.IsBlock(x, row)
                                ? std::max(0, std::min(z1, topOf(x, row)) - std::max(z0, plateLayers))
                                : 0;
                        tile.voxels += plate + uint64_t(block);
                    }
                }
                if (tile.voxels)
                    tiles.push_back(tile);
            }
        }
    }
    if (tiles.size() > 100000)
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("VOX")));

    // Scene graph: root transform 0 -> group 1 -> per model k a transform 2 + 2k placing it
    // and a shape 3 + 2k holding it. A model's translation is where its centre voxel
    // (size / 2, rounded down) lies.
    std::string scene;
    {
        TChunkText root;
        root.I32(0);
        root.Dict({});
        root.I32(1);
        root.I32(-1);
        root.I32(-1);
        root.I32(1);
        root.Dict({});
        scene += Chunk("nTRN", root.bytes);
        TChunkText group;
        group.I32(1);
        group.Dict({});
        group.I32(int32_t(tiles.size()));
        for (size_t k = 0; k < tiles.size(); ++k)
            group.I32(int32_t(2 + 2 * k));
        scene += Chunk("nGRP", group.bytes);
        for (size_t k = 0; k < tiles.size(); ++k) {
            const TTile& t = tiles[k];
            TChunkText node;
            node.I32(int32_t(2 + 2 * k));
            node.Dict({});
            node.I32(int32_t(3 + 2 * k));
            node.I32(-1);
            node.I32(0);
            node.I32(1);
            node.Dict(
                {{"_t", std::to_string(t.x0 + t.sx / 2) + ' ' + std::to_string(t.y0 + t.sy / 2) +
                            ' ' + std::to_string(t.z0 + t.sz / 2)}});
            scene += Chunk("nTRN", node.bytes);
            TChunkText shapeNode;
            shapeNode.I32(int32_t(3 + 2 * k));
            shapeNode.Dict({});
            shapeNode.I32(1);
            shapeNode.I32(int32_t(k));
            shapeNode.Dict({});
            scene += Chunk("nSHP", shapeNode.bytes);
        }
        TChunkText layer;
        layer.I32(0);
        layer.Dict({});
        layer.I32(-1);
        scene += Chunk("LAYR", layer.bytes);
        TChunkText rgba;
        for (int k = 0; k < 256; ++k) {
            const PaletteColor c = size_t(k) < palette.size() ? palette[size_t(k)] : PaletteColor{};
            rgba.bytes += char(c.r);
            rgba.bytes += char(c.g);
            rgba.bytes += char(c.b);
            rgba.bytes += char(255);
        }
        scene += Chunk("RGBA", rgba.bytes);
    }

    uint64_t children = scene.size();
    for (const TTile& t : tiles)
        children += 24 + 16 + 4 * t.voxels;
    if (children > uint64_t(std::numeric_limits<int32_t>::max()))
        throw EMeshTooLarge(Messages::MeshTooLarge(QStringLiteral("VOX")));

    TByteOutput out(device);
    out.Text("VOX ");
    out.I32(150);
    out.Text("MAIN");
    out.I32(0);
    out.I32(int32_t(children));
    for (const TTile& t : tiles) {
        out.Text("SIZE");
        out.I32(12);
        out.I32(0);
        out.I32(t.sx);
        out.I32(t.sy);
        out.I32(t.sz);
        out.Text("XYZI");
        out.I32(int32_t(4 + 4 * t.voxels));
        out.I32(0);
        out.I32(int32_t(t.voxels));
        const int z1 = t.z0 + t.sz;
        for (int vy = t.y0; vy < t.y0 + t.sy; ++vy) {
            const int row = h - 1 - vy;
            for (int x = t.x0; x < t.x0 + t.sx; ++x) {
                const bool block = grid.IsBlock(x, row);
                const int top = block ? std::min(z1, topOf(x, row)) : std::min(z1, plateLayers);
                const uint8_t color = index[size_t(row) * size_t(w) + size_t(x)];
                for (int z = t.z0; z < top; ++z) {
                    const uint8_t colorAt = z < plateLayers ? keyIndex : color;
                    const uint8_t voxel[4] = {uint8_t(x - t.x0), uint8_t(vy - t.y0),
                                              uint8_t(z - t.z0), colorAt};
                    out.Bytes(voxel, 4);
                }
            }
        }
    }
    out.Text(scene);
    out.Flush();
}
