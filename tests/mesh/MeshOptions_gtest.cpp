// The face of the model writers: which names are model files, how pictures are read into
// blocks, and the failures, which leave an existing file as it was.
#include "mesh/BlockGrid.h"
#include "outputs/ModelFile.h"

#include "base/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The last extension alone decides: "h.stl.gif" is no model because it ends in .gif, and "stl" is
// none because it has no dot. A folder before the name changes nothing, and an empty name must
// give false.
TEST(MeshOptions, ModelFileNamesByExtensionInAnyCase) {
    const struct {
        const char* name;
        bool model;
    } cases[] = {
        {"a.stl", true},  {"A.STL", true}, {"x/y.3mf", true},    {"b.Ply", true},
        {"c.obj", true},  {"d.glb", true}, {"e.VOX", true},      {"f.gltf", false},
        {"g.bmp", false}, {"stl", false},  {"h.stl.gif", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMeshFileName(QString::fromLatin1(c.name)), c.model) << c.name;
}

TEST(MeshOptions, PicturesReadAsTheModelBuilderReadsThem) {
    // Paletted: through the colour table, an index beyond it reads as black. Alpha is ignored.
    QImage indexed(4, 1, QImage::Format_Indexed8);
    // Index 0 is white and index 1 a dark blue; the table ends there, so index 7 below has no
    // entry.
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(10, 20, 30)});
    const uchar indices[4] = {0, 1, 0, 7};
    // The indices are copied straight into the row because setPixel refuses an index outside the
    // colour table, and 7 has to get in.
    std::memcpy(indexed.scanLine(0), indices, 4);
    const TBlockGrid fromIndexed(indexed);
    // Pixels 0 and 2 are white, the colour expected to give no block; indices 1 and 7 give the two
    // blocks counted.
    EXPECT_EQ(fromIndexed.BlockCount(), 2u);
    EXPECT_EQ(fromIndexed.ColorAt(1, 0), RGBToColor(10, 20, 30));
    EXPECT_EQ(fromIndexed.ColorAt(3, 0), RGBToColor(0, 0, 0));

    QImage alpha(3, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(1, 2, 3, 255));
    alpha.setPixel(1, 0, qRgba(1, 2, 3, 0)); // the key colour under another alpha: no block
    alpha.setPixel(2, 0, qRgba(9, 2, 3, 255));
    const TBlockGrid fromAlpha(alpha);
    EXPECT_EQ(fromAlpha.BlockCount(), 1u);
    EXPECT_FALSE(fromAlpha.IsBlock(1, 0));
    EXPECT_TRUE(fromAlpha.IsBlock(2, 0));

    // Other formats are converted: a 16-bit picture taller than one band of rows.
    QImage rgb16(3, 200, QImage::Format_RGB16);
    rgb16.fill(qRgb(0, 0, 0));
    // Black and white pass through 16 bits unchanged, so the colour can be compared exactly. The
    // pixel lies in the last row, which is reached only if the rows after the first band are read
    // too.
    rgb16.setPixel(2, 199, qRgb(255, 255, 255));
    const TBlockGrid fromRgb16(rgb16);
    EXPECT_EQ(fromRgb16.BlockCount(), 1u);
    EXPECT_EQ(fromRgb16.ColorAt(2, 199), RGBToColor(255, 255, 255));
}

TEST(MeshOptions, FailuresNameTheFaultAndKeepTheFile) {
    QImage blocks(2, 2, QImage::Format_RGB32);
    blocks.fill(qRgb(255, 255, 255));
    blocks.setPixel(1, 1, qRgb(0, 0, 0));
    QImage plain(2, 2, QImage::Format_RGB32);
    plain.fill(qRgb(40, 40, 40));
    // Gives default options with one change as a single expression, so that each row of the table
    // shows just the value under test.
    auto with = [](auto change) {
        TMeshOptions o;
        change(o);
        return o;
    };
    // NaN has its own row because it compares false with every number: a plain test for "<= 0"
    // would let it through.
    const struct {
        const char* what;
        QImage picture;
        TMeshOptions options;
        const char* file;
        const char* message;
    } cases[] = {
        {"pixel size 0", blocks, with([](TMeshOptions& o) { o.PixelSizeMm = 0; }), "m.stl",
         "The pixel size must be greater than 0"},
        {"pixel size NaN", blocks, with([](TMeshOptions& o) { o.PixelSizeMm = NAN; }), "m.stl",
         "The pixel size must be greater than 0"},
        {"length 0", blocks, with([](TMeshOptions& o) { o.Length = 0; }), "m.3mf",
         "The depth must be greater than 0"},
        {"depth below 0", blocks, with([](TMeshOptions& o) { o.DepthMm = -1; }), "m.ply",
         "The depth must be greater than 0"},
        {"base below 0", blocks, with([](TMeshOptions& o) { o.BaseMm = -0.5; }), "m.glb",
         "The base must be 0 or greater"},
        {"no blocks", plain, TMeshOptions{}, "m.obj",
         "The picture has no blocks: all its pixels have the key colour"},
        {"empty picture", QImage(), TMeshOptions{}, "m.vox",
         "The picture has no blocks: all its pixels have the key colour"},
        {"not a model", blocks, TMeshOptions{}, "m.gif", "Unknown model file extension (.gif)"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QLatin1String(c.file));
        {
            // The inner block closes the file before the writer runs, so "old" is on disk and no
            // open handle stands in the way of replacing it.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        try {
            WriteMeshFile(c.picture, c.options, path);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // Compared as std::string so that a mismatch prints readable text. An exception of
            // another type is not caught here and fails the test by itself.
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
    }

    // A plate alone is a model; a folder that does not exist cannot take the file.
    TMeshOptions plate;
    // The same plain picture fails in the table above with default options; a base of 2 mm is what
    // makes it writable.
    plate.BaseMm = 2;
    EXPECT_NO_THROW(WriteMeshFile(plain, plate, dir.filePath("plate.stl")));
    EXPECT_THROW(WriteMeshFile(blocks, TMeshOptions{}, dir.filePath("none/m.stl")), EFCreateError);
}
