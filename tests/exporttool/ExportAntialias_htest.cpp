// vorrin3d-export's smooth edges and clear backgrounds, with no display: --antialias N is the
// still drawn N times as large each way with every N x N square averaged, for stills and
// turntables, in tiles beyond the largest tile; --background none leaves the background
// transparent in PNG (straight alpha at smoothed edges) and GIF (one transparent index), and is
// a usage error for the formats without transparency.
#include "codecs/gif/GIFImage.h"
#include "exporttool/ExportTiles.h"
#include "support/ExportToolRun.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// The default placement with a drawing area of its own.
TPlacement SizedPlacement(int width, int height) {
    TPlacement placement;
    placement.Width = width;
    placement.Height = height;
    return placement;
}

// The still's options at antialias 1 that draw the same view `n` times as large each way: the
// drawing area, the bars and the frame all scaled.
QStringList Scaled(int width, int height, int n) {
    return {"--size", QStringLiteral("%1x%2").arg(width * n).arg(height * n), "--bars",
            QStringLiteral("%1,%2").arg(54 * n).arg(19 * n), "--frame",
            QStringLiteral("%1,%2,%3,%4").arg(1 * n).arg(20 * n).arg(1 * n).arg(5 * n)};
}

// Each n x n square averaged, rounded to the nearest; with `straight`, the colours weighted by
// alpha (straight alpha), an all-clear square keeping its first pixel's colour.
QImage Averaged(const QImage& large, int n, bool straight) {
    const QImage source = large.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.width() / n, source.height() / n, QImage::Format_ARGB32);
    const int square = n * n;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < n; ++dy)
                for (int dx = 0; dx < n; ++dx) {
                    const QRgb p = source.pixel(x * n + dx, y * n + dy);
                    const int w = straight ? qAlpha(p) : 1;
                    r += qRed(p) * w;
                    g += qGreen(p) * w;
                    b += qBlue(p) * w;
                    a += qAlpha(p);
                }
            const int weight = straight ? a : square;
            if (weight == 0) {
                out.setPixel(x, y, source.pixel(x * n, y * n) & 0xFFFFFFu);
                continue;
            }
            out.setPixel(x, y, qRgba((r + weight / 2) / weight, (g + weight / 2) / weight,
                                     (b + weight / 2) / weight,
                                     straight ? (a + square / 2) / square : 255));
        }
    return out;
}

// Pixels whose channels differ by more than `tolerance`.
int Differing(const QImage& a, const QImage& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance ||
                std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                ++count;
        }
    return count;
}

class ExportAntialias : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QImage Still(const QStringList& arguments, const QString& name) {
        const ToolRun run = Tool(arguments + QStringList{Path(name)});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return QImage(Path(name)).convertToFormat(QImage::Format_ARGB32);
    }
    QTemporaryDir dir;
    const QStringList view = {"--text", "Vorrin", "--bold", "--size", "20", "--angles", "1,2,0",
                              "--scale", "1.5", "--offset", "-6,-3"};
};
} // namespace

// Antialias 3 is the still drawn 3 times as large, every 3 x 3 square averaged, opaque or with
// a clear background; with no antialias a clear background keeps the program's pixels and their
// edges hard.
TEST_F(ExportAntialias, SmoothedStillIsTheLargeStillAveraged) {
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "background none" : "opaque");
        const QStringList background =
            clear ? QStringList{"--background", "none"} : QStringList{"--shade", "teal"};
        const QImage smooth = Still(view + background + QStringList{"--size", "150x90",
                                                                    "--antialias", "3"},
                                    "smooth.png");
        const QImage large = Still(view + background + Scaled(150, 90, 3), "large.png");
        ASSERT_EQ(smooth.size(), QSize(150, 90));
        EXPECT_EQ(smooth, Averaged(large, 3, clear));
        // Smoothing made edges of partial cover: more than two levels of grey or alpha.
        QSet<int> levels;
        for (int y = 0; y < smooth.height(); ++y)
            for (int x = 0; x < smooth.width(); ++x)
                levels.insert(clear ? qAlpha(smooth.pixel(x, y)) : qGray(smooth.pixel(x, y)));
        EXPECT_GT(levels.size(), 8);
    }
    const QImage hard = Still(view + QStringList{"--background", "none", "--size", "150x90"},
                              "hard.png");
    const QImage opaque = Still(view + QStringList{"--size", "150x90"}, "opaque.png");
    int clearPixels = 0;
    for (int y = 0; y < hard.height(); ++y)
        for (int x = 0; x < hard.width(); ++x) {
            const QRgb p = hard.pixel(x, y);
            ASSERT_TRUE(qAlpha(p) == 0 || qAlpha(p) == 255);
            if (qAlpha(p) == 255) {
                EXPECT_EQ(p, opaque.pixel(x, y));
            } else {
                ++clearPixels;
                EXPECT_EQ(opaque.pixel(x, y), qRgb(255, 255, 255));
            }
        }
    EXPECT_GT(clearPixels, 150 * 90 / 2);
}

// A frame past the largest tile is drawn in tiles of whole squares: the same picture, but for
// samples whose vertices the tile's own viewport rounds another way at a seam.
TEST_F(ExportAntialias, TiledStillIsTheLargeStillAveraged) {
    const int n = 8, width = 600, height = 400;
    const TTilePlan plan = PlanTiles(SizedPlacement(width, height), n, 16384);
    ASSERT_GT(plan.TilesDown(), 1); // the case is one of tiles
    EXPECT_EQ(plan.TileHeight % n, 0);
    EXPECT_LE(int64_t(plan.TileWidth) * plan.TileHeight, kMostTilePixels);
    const QImage tiled =
        Still(view + QStringList{"--size", "600x400", "--antialias", "8"}, "tiled.png");
    const QImage large = Still(view + Scaled(width, height, n), "large.png");
    ASSERT_EQ(tiled.size(), QSize(width, height));
    EXPECT_LE(Differing(tiled, Averaged(large, n, false), 8), width * height / 1000);
    // A misplaced tile would move whole rows.
    EXPECT_EQ(Differing(tiled, Averaged(large, n, false), 64), 0);
}

// Every frame of a still or a turntable, as Qt reads it, in ARGB32.
std::vector<QImage> Frames(const QString& path) {
    std::vector<QImage> frames;
    QImageReader reader(path);
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    return frames;
}

// The smallest rectangle that holds every pixel not of the white background.
QRect Drawn(const QImage& frame) {
    QRect drawn;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((frame.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

// A fitted viewport beyond GL's largest once supersampled (a drawing area's long side near
// 16384 with the fit's 3 : 2 about it; a relief so deep, seen end on, that the fit enlarges the
// viewport rather than the scale) is drawn by the projection, a tile at a time: the relief lies
// where it lies without antialias, only its edges smoothed.
TEST_F(ExportAntialias, FramesBeyondTheLargestViewportLieAsWithoutAntialias) {
    const struct {
        QStringList arguments;
        const char* output;
        int antialias;
    } cases[] = {
        {{"--text", "Hi", "--size", "100x16000"}, "tall.png", 2},
        {{"--text", "Hi", "--size", "16000x60"}, "wide.png", 3},
        {{"--text", "Hi", "--size", "60x12000", "--turntable", "3", "--axis", "x"}, "turn.gif", 2},
        {{"--text", "Hi", "--length", "3000", "--angles", "0,0,0"}, "deep.png", 4},
        {{"--text", "Hi", "--length", "3000", "--angles", "0,0,0", "--ortho"}, "box.png", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const QString sharp = Path(QStringLiteral("sharp-") + c.output);
        const QString smooth = Path(QStringLiteral("smooth-") + c.output);
        ASSERT_EQ(Tool(c.arguments + QStringList{sharp}).code, 0);
        const ToolRun run =
            Tool(c.arguments + QStringList{"--antialias", QString::number(c.antialias), smooth});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const std::vector<QImage> expected = Frames(sharp), frames = Frames(smooth);
        ASSERT_EQ(frames.size(), expected.size());
        for (size_t k = 0; k < frames.size(); ++k) {
            const QRect want = Drawn(expected[k]), got = Drawn(frames[k]);
            ASSERT_GT(want.width() * want.height(), 20) << k;
            EXPECT_LE((got.topLeft() - want.topLeft()).manhattanLength(), 2) << k;
            EXPECT_LE((got.bottomRight() - want.bottomRight()).manhattanLength(), 2) << k;
            // Smoothing changes edge pixels alone.
            EXPECT_LE(Differing(frames[k], expected[k], 128), want.width() * want.height() / 8)
                << k;
        }
    }
}

// The supersampled tile and the averaged frame count in the memory limit: a still that fits
// without antialias but not with it is refused at once, with the figures, before any drawing.
TEST_F(ExportAntialias, SmoothedStillBeyondTheLimitIsRefusedAtOnce) {
    const QStringList still = {"--text", "Hi", "--size", "1000x1000", "--max-memory", "90M"};
    EXPECT_EQ(Tool(still + QStringList{Path("plain.png")}).code, 0);
    const ToolRun run = Tool(still + QStringList{"--antialias", "8", Path("smooth.png")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith("vorrin3d-export: Out of memory: this relief needs "))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(" MB, the limit is 90 MB (see --max-memory)\n"));
    EXPECT_FALSE(QFile::exists(Path("smooth.png")));
}

// The plan of tiles: at antialias 1 the whole client area from its top row down to the drawing
// area's last, as the window's buffer; beyond, tiles of whole squares within the largest side.
TEST(ExportTiles, TilesAreWholeSquaresWithinTheLargestSide) {
    const TPlacement placement = SizedPlacement(1000, 700);
    const TTilePlan one = PlanTiles(placement, 1, 16384);
    EXPECT_EQ(one.TilesAcross(), 1);
    EXPECT_EQ(one.TilesDown(), 1);
    EXPECT_EQ(one.TileHeight, 54 + 700);
    EXPECT_EQ(one.AreaTop, 54);
    const TTilePlan narrow = PlanTiles(placement, 3, 1000);
    EXPECT_EQ(narrow.TileWidth, 999);
    EXPECT_EQ(narrow.TilesAcross(), 4); // 3000 columns
    EXPECT_EQ(narrow.TileHeight % 3, 0);
    EXPECT_EQ(narrow.TilesDown(), 3);   // 2262 rows
}

// A turntable's frame at antialias 2 is the still at antialias 2, opaque or clear; clear frames
// are each disposed of before the next, so none shows through another.
TEST_F(ExportAntialias, TurntableFramesAreTheSmoothedStills) {
    // The program's placement: a fit would frame the whole turn and the still each its own way.
    const QStringList common = {"--text", "Hi", "--size", "14", "--size", "64x48", "--antialias",
                                "2", "--background", "none", "--view", "program"};
    const QString gif = Path("turn.gif"), still = Path("still.gif");
    ASSERT_EQ(Tool(common + QStringList{"--turntable", "4", "--angles", "0,1,0", gif}).code, 0);
    ASSERT_EQ(Tool(common + QStringList{"--angles", "0,10,0", still}).code, 0);
    TGIFImage animation, one;
    animation.SetKeepAllFrames(true);
    animation.LoadFromFile(gif);
    one.LoadFromFile(still);
    ASSERT_EQ(animation.Frames().size(), 4u);
    const TGIFImage::Frame& quarter = animation.Frames()[1]; // 9 units on from 0,1,0
    const TGIFImage::Frame& alone = one.Frames()[0];
    ASSERT_TRUE(quarter.transparent && alone.transparent);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool clear = alone.PixelAt(x, y) == alone.transparentIndex;
            ASSERT_EQ(quarter.PixelAt(x, y) == quarter.transparentIndex, clear);
            if (!clear) {
                ASSERT_EQ(quarter.localColorTable.value(quarter.PixelAt(x, y)),
                          alone.localColorTable.value(alone.PixelAt(x, y)));
            }
        }
    for (const TGIFImage::Frame& frame : animation.Frames())
        EXPECT_TRUE(frame.transparent);
}

// A clear GIF still: the PNG's clear pixels (alpha below one half) are the transparent index,
// which no drawn pixel uses.
TEST_F(ExportAntialias, ClearGifStillMarksTheClearPixels) {
    const QStringList clear = view + QStringList{"--background", "none", "--size", "150x90",
                                                 "--antialias", "2"};
    const QImage png = Still(clear, "clear.png");
    ASSERT_EQ(Tool(clear + QStringList{Path("clear.gif")}).code, 0);
    TGIFImage gif;
    gif.LoadFromFile(Path("clear.gif"));
    ASSERT_EQ(gif.Frames().size(), 1u);
    const TGIFImage::Frame& frame = gif.Frames()[0];
    ASSERT_TRUE(frame.transparent);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(frame.PixelAt(x, y) == frame.transparentIndex,
                      qAlpha(png.pixel(x, y)) < 128)
                << x << "," << y;
    // Qt's own GIF reader sees the same clear pixels.
    const QImage qt(Path("clear.gif"));
    ASSERT_FALSE(qt.isNull());
    ASSERT_TRUE(qt.hasAlphaChannel());
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(qAlpha(qt.pixel(x, y)) == 0, qAlpha(png.pixel(x, y)) < 128);
}

// The format checkers, where installed, take the clear outputs: a PNG of straight RGBA, a GIF
// still and a turntable whose frames carry a transparent index.
TEST_F(ExportAntialias, ClearOutputsPassTheFormatCheckers) {
    const QStringList clear = {"--text", "Hi", "--size", "80x40", "--antialias", "2",
                               "--background", "none"};
    ASSERT_EQ(Tool(clear + QStringList{Path("clear.png")}).code, 0);
    ASSERT_EQ(Tool(clear + QStringList{Path("clear.gif")}).code, 0);
    ASSERT_EQ(Tool(clear + QStringList{"--turntable", "3", Path("turn.gif")}).code, 0);
    auto output = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    const QString pngcheck = QStandardPaths::findExecutable("pngcheck");
    const QString giftext = QStandardPaths::findExecutable("giftext");
    if (!pngcheck.isEmpty()) {
        EXPECT_TRUE(output(pngcheck, {Path("clear.png")}).contains("32-bit RGB+alpha"));
    }
    if (!giftext.isEmpty()) {
        EXPECT_EQ(output(giftext, {Path("clear.gif")}).count("Transparency on: yes"), 1);
        const QString turn = output(giftext, {Path("turn.gif")});
        EXPECT_EQ(turn.count("Transparency on: yes"), 3);
        EXPECT_EQ(turn.count("Disposal Mode: 2"), 3);
    }
    if (pngcheck.isEmpty() || giftext.isEmpty())
        GTEST_SKIP() << "pngcheck or giftext is missing";
}

TEST_F(ExportAntialias, ClearBackgroundsAndAntialiasOutOfRangeAreUsageErrors) {
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--background", "none", "out.bmp"},
         "--background none: .bmp pictures have no transparency; name a file ending in .gif or "
         ".png"},
        {{"--background", "none", "out.jpg"},
         "--background none: .jpg pictures have no transparency; name a file ending in .gif or "
         ".png"},
        {{"--antialias", "0", "out.png"},
         "invalid value '0' for --antialias: an integer from 1 to 8"},
        {{"--antialias", "9", "out.png"},
         "invalid value '9' for --antialias: an integer from 1 to 8"},
    };
    for (const auto& c : cases) {
        QStringList arguments = QStringList{"--text", "x"} + c.arguments;
        arguments.last() = Path(arguments.last());
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vorrin3d-export: ") + c.message))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(arguments.last()));
    }
    // A later colour takes the transparency back: a BMP then writes.
    EXPECT_EQ(Tool({"--text", "x", "--background", "none", "--background", "navy",
                    Path("navy.bmp")})
                  .code,
              0);
}
