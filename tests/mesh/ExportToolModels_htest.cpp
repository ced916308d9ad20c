// vorrin3d-export writing 3D models, run as a user runs it with no display: the model of a text
// and of a picture with transparency, its size options, and its errors, which keep the file.
#include "exporttool/ExportInput.h"
#include "exporttool/ExportOptions.h"
#include "mesh/MeshChecks.h"
#include "mesh/MeshReaders.h"
#include "support/ExportToolRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ExportToolModels, TextBecomesAClosedModelOfItsBlocks) {
    QTemporaryDir dir;
    // Goes both to the tool and to ParseExportOptions below, so that the expected picture is drawn
    // from the very same text, font and colour.
    const QStringList drawing = {"--text", "Vorrin 3D", "--font",  "DejaVu Sans", "--size",
                                 "14",     "--bold",    "--color", "navy"};
    for (const char* extension : {"stl", "3mf"}) {
        SCOPED_TRACE(extension);
        const QString out = dir.filePath(QStringLiteral("text.") + QLatin1String(extension));
        const ToolRun run = Tool(drawing + QStringList{"--quiet", "--pixel-size", "0.4", "--base",
                                                       "1.2", "--length", "5", out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        // The same picture the tool draws, through its own option parser and text drawing.
        const QImage picture = LoadExportPicture(ParseExportOptions(drawing + QStringList{out}))
                                   .convertToFormat(QImage::Format_RGB32);
        // --length counts pixels while --base is in millimetres: 5 pixels of 0.4 mm make a depth
        // of 2 mm, on a plate of 1.2 mm.
        const TSolid solid{picture, 0.4, 5 * 0.4, 1.2};
        const QByteArray bytes = ReadWholeFile(out);
        const bool stl = QLatin1String(extension) == "stl";
        const TReadMesh mesh = stl ? ReadStl(bytes) : Read3mf(bytes);
        // 0.4 is no binary fraction: STL's single-precision corners round it.
        CheckSolid(mesh, solid, stl ? TVertexSharing::None : TVertexSharing::All,
                   stl ? 1e-6 : 1e-12);
        // Merged: far fewer triangles than twelve a block.
        const double blocks =
            (solid.Volume() - picture.width() * picture.height() * 0.4 * 0.4 * 1.2) /
            (0.4 * 0.4 * 2.0);
        // Guards the next check: a picture with next to no text would say nothing about merging.
        // Above 500 blocks the limit is more than 1200 triangles, or 2.4 a block.
        EXPECT_GT(blocks, 500);
        EXPECT_LT(double(mesh.triangles.size()), 12 * blocks / 5);
    }
}

TEST(ExportToolModels, PicturesWithTransparencyAndTheDepthOption) {
    QTemporaryDir dir;
    const QImage art = Picture({"....", ".rb.", ".bb.", "...r"});
    QImage withAlpha(art.size(), QImage::Format_ARGB32);
    // The white pixels become fully transparent but keep a dark colour. If the tool looked at the
    // colour and not at the alpha, they would turn into blocks and the model would no longer match
    // art.
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            withAlpha.setPixel(
                x, y, art.pixel(x, y) == qRgb(255, 255, 255) ? qRgba(9, 9, 9, 0) : art.pixel(x, y));
    const QString png = dir.filePath("in.png");
    ASSERT_TRUE(withAlpha.save(png));
    for (const char* extension : {"ply", "obj", "glb"}) {
        SCOPED_TRACE(extension);
        const QString out = dir.filePath(QStringLiteral("picture.") + QLatin1String(extension));
        const ToolRun run = Tool({"--quiet", "--depth", "2.5", png, out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QString ext = QLatin1String(extension);
        // ReadObj is given the path, the other readers the bytes.
        const TReadMesh mesh = ext == "ply"   ? ReadPly(ReadWholeFile(out))
                               : ext == "glb" ? ReadGlb(ReadWholeFile(out))
                                              : ReadObj(out);
        // No --pixel-size or --base is given, so the solid has pixels of 1 mm and no plate. GLB
        // gets the wider tolerance because glTF stores positions in single precision.
        CheckSolid(mesh, TSolid{art, 1, 2.5, 0},
                   ext == "obj" ? TVertexSharing::All : TVertexSharing::WithinColor,
                   ext == "glb" ? 1e-6 : 1e-12);
    }
}

TEST(ExportToolModels, ErrorsKeepTheFileAndHelpNamesTheOptions) {
    QTemporaryDir dir;
    const QString out = dir.filePath("kept.stl");
    {
        // The inner scope closes the file, and so writes out its content, before the tool runs for
        // the first time.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Code 2 goes with options that are refused as such, by a bad value or a wrong combination.
    // Code 1 goes with the two cases whose options are accepted but give no model: a length of 0
    // and an empty text.
    const struct {
        QStringList arguments;
        int code;
        const char* message;
    } cases[] = {
        {{"--text", "a", "--length", "0", out}, 1, "The depth must be greater than 0"},
        {{"--text", "", out}, 1, "The picture has no blocks"},
        {{"--text", "a", "--pixel-size", "0", out}, 2, "invalid value '0' for --pixel-size"},
        {{"--text", "a", "--base", "-1", out}, 2, "invalid value '-1' for --base"},
        {{"--text", "a", "--depth", "x", out}, 2, "invalid value 'x' for --depth"},
        {{"--text", "a", "--turntable", "4", out}, 2, "--turntable writes an animated GIF"},
        {{"--text", "a", "--fit", "100", "--pixel-size", "2", out},
         2,
         "--fit and --pixel-size both set the model's size: give one of them"},
        {{"--text", "a", "--fit", "0", out}, 2, "invalid value '0' for --fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        // The cases share one file, so a case that overwrites it makes the later ones fail here as
        // well; the first failure is the one to look at.
        EXPECT_EQ(ReadWholeFile(out), "old");
    }
    const ToolRun help = Tool({"--help"});
    for (const char* name : {"--pixel-size MM", "--depth MM", "--base MM", "--fit MM", ".stl",
                             ".3mf", ".vox", "400 x 300 x 50 mm", "metres"})
        EXPECT_TRUE(help.out.contains(QLatin1String(name))) << name;
}

TEST(ExportToolModels, NotesOnSizesAndTheFitOption) {
    QTemporaryDir dir;
    // 300 x 40 pixels, blocks on columns 10 to 289 and rows 5 to 34: 280 x 30 mm by default.
    QImage wide(300, 40, QImage::Format_RGB32);
    wide.fill(qRgb(255, 255, 255));
    // 280 columns and 30 rows of blocks, with a white margin around them. The sizes in the notes
    // follow the blocks and not the 300 x 40 picture.
    for (int y = 5; y < 35; ++y)
        for (int x = 10; x < 290; ++x)
            wide.setPixel(x, y, qRgb(200, 30, 30));
    const QString png = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(png));
    // --fit 200 scales by 200 / 280, so the short side is 30 x 200 / 280 = 21.43, shown as 21.4.
    const QString bed = "the model is 280 x 30 mm, more than most printers take (250 mm); "
                        "--fit 200 scales it to 200 x 21.4 mm";
    // The second and third cases both come to 140 x 15 mm, by --fit 140 and by pixels of 0.5 mm.
    // That is below the 250 mm limit, so they expect no note.
    const struct {
        QStringList arguments;
        const char* file;
        QString note; // empty: no note
    } cases[] = {
        {{}, "wide.stl", bed},
        {{"--fit", "140"}, "fit.stl", {}},
        {{"--pixel-size", "0.5"}, "small.ply", {}},
        // Voxels have no millimetres; only what they round is told.
        {{}, "wide.vox", {}},
        {{"--depth", "0.1"},
         "thin.vox",
         "the VOX file rounds the depth of 0.1 mm to 1 voxel (1 mm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = dir.filePath(QLatin1String(c.file));
        const ToolRun run = Tool(QStringList{"--quiet"} + c.arguments + QStringList{png, out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // The whole of stderr is compared, so any further message fails too. The runs pass
        // --quiet, which therefore must not silence the notes.
        EXPECT_EQ(run.err,
                  c.note.isEmpty() ? QString() : "vorrin3d-export: note: " + c.note + "\n");
    }
    // --fit 140: the long side 140 mm, the 50 pixels' depth scaled alike (a pixel is 0.5 mm).
    const TReadMesh fitted = ReadStl(ReadWholeFile(dir.filePath("fit.stl")));
    CheckSolid(fitted, TSolid{wide, 0.5, 25, 0}, TVertexSharing::None);
}

TEST(ExportToolModels, HeightsInMillimetresForEveryModel) {
    QTemporaryDir dir;
    // Colours whose brightness is a level of four: black, grey 85, grey 170 and white.
    const QImage picture = [] {
        QImage p(4, 2, QImage::Format_RGB32);
        // Each of the four greys occurs twice, at different places in the two rows, so that
        // mixed-up rows or columns would show.
        const int greys[2][4] = {{255, 0, 85, 170}, {0, 170, 255, 85}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                p.setPixel(x, y, qRgb(greys[y][x], greys[y][x], greys[y][x]));
        return p;
    }();
    const QString png = dir.filePath("in.png");
    ASSERT_TRUE(picture.save(png));
    // Dark is high: level 3 - grey / 85, from 2 mm to 5 mm; the white pixels are the key's.
    TSolid solid{picture, 1, 5, 0.5};
    // One depth for each pixel, row by row, the white ones included, so that the positions agree
    // with the picture. Four levels from 2 to 5 mm are 1 mm apart: grey 0 gives 5, 85 gives 4, 170
    // gives 3 and 255 gives 2, so the first row is 2, 5, 4, 3.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            solid.depths.push_back(2 + (3 - qRed(picture.pixel(x, y)) / 85));
    for (const char* extension : {"stl", "3mf", "ply", "obj", "glb"}) {
        SCOPED_TRACE(extension);
        const QString out = dir.filePath(QStringLiteral("heights.") + QLatin1String(extension));
        const ToolRun run = Tool({"--quiet", "--height-from", "brightness", "--invert", "--levels",
                                  "4", "--height", "2:5", "--base", "0.5", png, out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QByteArray bytes = ReadWholeFile(out);
        const QString ext = QLatin1String(extension);
        const TReadMesh mesh = ext == "stl"   ? ReadStl(bytes)
                               : ext == "3mf" ? Read3mf(bytes)
                               : ext == "ply" ? ReadPly(bytes)
                               : ext == "glb" ? ReadGlb(bytes)
                                              : ReadObj(out);
        // STL has no shared corners, as each triangle carries its own three. The solid with its
        // depths stays the same for all five formats; only sharing and tolerance differ.
        CheckSolid(mesh, solid,
                   ext == "stl"                   ? TVertexSharing::None
                   : ext == "obj" || ext == "3mf" ? TVertexSharing::All
                                                  : TVertexSharing::WithinColor,
                   ext == "glb" ? 1e-6 : 1e-12);
    }
    // --fit 8: the plate's 4 pixels become 8 mm, so the pixel, the plate and every height double.
    TSolid fitted{picture, 2, 10, 1};
    // Scaling doubles the given heights as well: the 2:5 of the command line comes out as 4 to 10
    // mm.
    for (double depth : solid.depths)
        fitted.depths.push_back(2 * depth);
    const QString out = dir.filePath("fitted.stl");
    const ToolRun run = Tool({"--quiet", "--height-from", "brightness", "--invert", "--levels", "4",
                              "--height", "2:5", "--base", "0.5", "--fit", "8", png, out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    CheckSolid(ReadStl(ReadWholeFile(out)), fitted, TVertexSharing::None);
}

TEST(ExportToolModels, TheSmoothSurfaceIsForModelsWithHeights) {
    QTemporaryDir dir;
    // The ending of the output file matters as much as the options: a smooth surface with heights
    // is refused for .vox and .png but works for .stl at the end of this test.
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--text", "a", "--surface", "smooth", dir.filePath("m.stl")},
         "--surface smooth needs --height-from"},
        {{"--text", "a", "--height-from", "brightness", "--surface", "smooth",
          dir.filePath("m.vox")},
         "a VOX file holds blocks"},
        {{"--text", "a", "--height-from", "brightness", "--surface", "smooth",
          dir.filePath("m.png")},
         "--surface and --max-error are for models"},
        {{"--text", "a", "--surface", "round", dir.filePath("m.stl")},
         "invalid value 'round' for --surface"},
        {{"--text", "a", "--max-error", "-1", dir.filePath("m.stl")},
         "invalid value '-1' for --max-error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // The accepted case. A smooth surface is not made of blocks, so the model is not compared with
    // a TSolid; the check is that the tool succeeds and that the file holds triangles.
    const QString out = dir.filePath("smooth.stl");
    const ToolRun run = Tool({"--quiet", "--text", "Hi", "--size", "20", "--height-from",
                              "brightness", "--surface", "smooth", "--max-error", "0.2", out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_FALSE(ReadStl(ReadWholeFile(out)).triangles.empty());
    const ToolRun help = Tool({"--help"});
    for (const char* name : {"--surface blocks|smooth", "--max-error MM"})
        EXPECT_TRUE(help.out.contains(QLatin1String(name))) << name;
}
