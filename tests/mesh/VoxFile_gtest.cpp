// MagicaVoxel files: the chunk structure, models of at most 256 voxels a side placed by the
// scene graph so that together they give back every voxel of the relief, and the palette.
#include "outputs/ModelFile.h"
#include "mesh/MeshReaders.h"
#include "mesh/MeshWriters.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

struct TVoxel {
    int x, y, z;
    uint32_t rgb;
    auto operator<=>(const TVoxel&) const = default;
};

// The voxels the relief should have: per pixel (column x, row from the bottom y) the plate's
// layers in the key colour, then the block's layers in its colour.
std::set<TVoxel> Expected(const QImage& picture, int plate, int depth) {
    std::set<TVoxel> voxels;
    const QRgb key = picture.pixel(0, 0);
    for (int row = 0; row < picture.height(); ++row) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, row);
            const int y = picture.height() - 1 - row;
            for (int z = 0; z < plate; ++z)
                voxels.insert({x, y, z, key & 0xFFFFFF});
            if (c != key)
                for (int z = plate; z < plate + depth; ++z)
                    voxels.insert({x, y, z, c & 0xFFFFFF});
        }
    }
    return voxels;
}

// The voxels the file places in the world: root transform -> group -> transforms -> shapes.
std::set<TVoxel> Placed(const TVoxFile& vox) {
    std::set<TVoxel> voxels;
    EXPECT_EQ(vox.nodes.at(0).kind, "nTRN");
    const TVoxNode& group = vox.nodes.at(vox.nodes.at(0).children.at(0));
    EXPECT_EQ(group.kind, "nGRP");
    std::set<int> models;
    for (int child : group.children) {
        const TVoxNode& transform = vox.nodes.at(child);
        EXPECT_EQ(transform.kind, "nTRN");
        const TVoxNode& shape = vox.nodes.at(transform.children.at(0));
        EXPECT_EQ(shape.kind, "nSHP");
        const int id = shape.children.at(0);
        EXPECT_TRUE(models.insert(id).second) << "a model placed twice";
        const TVoxModel& model = vox.models.at(size_t(id));
        std::istringstream t(transform.frame.at("_t"));
        int tx, ty, tz;
        t >> tx >> ty >> tz;
        // A model's translation is the place of its centre voxel.
        const int ox = tx - model.sx / 2, oy = ty - model.sy / 2, oz = tz - model.sz / 2;
        for (const auto& v : model.voxels) {
            EXPECT_LT(v[0], model.sx);
            EXPECT_LT(v[1], model.sy);
            EXPECT_LT(v[2], model.sz);
            EXPECT_GE(v[3], 1);
            EXPECT_TRUE(
                voxels.insert({ox + v[0], oy + v[1], oz + v[2], vox.palette[v[3] - 1]}).second)
                << "a voxel twice";
        }
    }
    EXPECT_EQ(models.size(), vox.models.size()) << "every model placed";
    return voxels;
}

} // namespace

TEST(VoxFile, LargeReliefsAreSplitIntoPlacedModelsOfAtMost256) {
    // 300 x 260 pixels with 3 + 1 layers: two tiles across, two up the rows; and a thin picture
    // deep enough (1 + 260 layers) for two tiles in depth.
    struct TCase {
        QImage picture;
        TMeshOptions options;
        int plate, depth;
        size_t models;
    };
    QImage wide(300, 260, QImage::Format_RGB32);
    wide.fill(qRgb(255, 255, 255));
    for (int y = 10; y < 250; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x / 7 + y / 5) % 3 == 0)
                wide.setPixel(x, y, (x / 50) % 2 ? qRgb(200, 0, 0) : qRgb(0, 0, 90 + y / 50));
    QImage thin(5, 3, QImage::Format_RGB32);
    thin.fill(qRgb(0, 0, 0));
    thin.setPixel(2, 1, qRgb(10, 220, 30));
    thin.setPixel(4, 2, qRgb(10, 220, 30));

    TMeshOptions wideOptions;
    wideOptions.Length = 3;
    wideOptions.BaseMm = 1;
    TMeshOptions thinOptions;
    thinOptions.PixelSizeMm = 0.5;
    thinOptions.DepthMm = 130; // 260 layers
    thinOptions.BaseMm = 0.4;  // rounds to 1 layer
    const TCase cases[] = {{wide, wideOptions, 1, 3, 4}, {thin, thinOptions, 1, 260, 2}};

    QTemporaryDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.picture.width());
        const QString path = dir.filePath("relief.vox");
        WriteMeshFile(c.picture, c.options, path);
        const TVoxFile vox = ReadVox(ReadWholeFile(path));
        EXPECT_EQ(vox.version, 150);
        ASSERT_EQ(vox.models.size(), c.models);
        for (const TVoxModel& m : vox.models) {
            EXPECT_TRUE(m.sx >= 1 && m.sx <= 256 && m.sy >= 1 && m.sy <= 256 && m.sz >= 1 &&
                        m.sz <= 256);
        }
        // SIZE and XYZI in pairs first, then the scene graph, then the palette.
        for (size_t k = 0; k < c.models; ++k) {
            EXPECT_EQ(vox.chunkOrder[2 * k], "SIZE");
            EXPECT_EQ(vox.chunkOrder[2 * k + 1], "XYZI");
        }
        EXPECT_EQ(vox.chunkOrder.back(), "RGBA");
        EXPECT_TRUE(Placed(vox) == Expected(c.picture, c.plate, c.depth));
    }
}

TEST(VoxFile, ManyColoursShareAPaletteOfAtMost255) {
    // A gradient of 4096 colours: the palette is the octree's (at most 236), and each block takes
    // the palette colour nearest to its own.
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    QTemporaryDir dir;
    const QString path = dir.filePath("gradient.vox");
    TMeshOptions options;
    options.Length = 1;
    WriteMeshFile(picture, options, path);
    const TVoxFile vox = ReadVox(ReadWholeFile(path));
    ASSERT_EQ(vox.models.size(), 1u);
    std::set<int> used;
    for (const auto& v : vox.models[0].voxels)
        used.insert(v[3]);
    const int last = *used.rbegin(); // the palette's colours are entries 1 to last
    auto distance = [](QRgb pixel, uint32_t rgb) {
        auto d = [](int a, int b) { return long(a - b) * (a - b); };
        return d(qRed(pixel), int(rgb >> 16)) + d(qGreen(pixel), int((rgb >> 8) & 255)) +
               d(qBlue(pixel), int(rgb & 255));
    };
    long worst = 0;
    int notNearest = 0;
    for (const auto& v : vox.models[0].voxels) {
        const QRgb pixel = picture.pixel(v[0], 63 - v[1]);
        const long got = distance(pixel, vox.palette[v[3] - 1]);
        for (int other = 1; other <= last; ++other)
            notNearest += distance(pixel, vox.palette[size_t(other - 1)]) < got;
        worst = std::max(worst, got);
    }
    EXPECT_EQ(notNearest, 0);
    EXPECT_EQ(vox.models[0].voxels.size(), 64u * 64u - 1); // all but the key pixel
    EXPECT_GT(used.size(), 100u);
    EXPECT_LE(used.size(), 236u);
    EXPECT_LT(worst, 3 * 24 * 24) << "a palette colour far from its blocks";
}

TEST(VoxFile, NotesSayWhatTheWholeVoxelsRoundAndToWhat) {
    auto shape = [](double pixel, double depth, double base) {
        TMeshShape s;
        s.pixelSize = pixel, s.depth = depth, s.base = base;
        return s;
    };
    const struct {
        const char* what;
        TMeshShape shape;
        QStringList notes;
    } cases[] = {
        {"whole voxels", shape(0.5, 25, 1.5), {}},
        {"whole voxels of a size no binary fraction", shape(0.1, 5, 0.3), {}},
        {"a depth below one voxel",
         shape(1, 0.1, 0),
         {"the VOX file rounds the depth of 0.1 mm to 1 voxel (1 mm)"}},
        {"depth and plate between voxels",
         shape(0.3, 2, 1),
         {"the VOX file rounds the depth of 2 mm to 7 voxels (2.1 mm)",
          "the VOX file rounds the base of 1 mm to 3 voxels (0.9 mm)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoxSizeNotes(c.shape), c.notes) << c.what;
}
