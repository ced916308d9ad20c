// vorrin3d-export as a user runs it, with no display: where it places the relief, what each
// output kind holds, pictures with transparency, turntables as giflib and ImageMagick read them,
// and its errors, exit statuses and untouched outputs.
#include "codecs/gif/AnimatedGifWriter.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/jpeg/JpegWriter.h"
#include "exporttool/ExportInput.h"
#include "exporttool/ExportOptions.h"
#include "exporttool/ExportPlacement.h"
#include "exporttool/ExportRender.h"
#include "codecs/gif/GIFImage.h"
#include "codecs/picture/PictureRegistry.h"
#include "support/ExportToolRun.h"
#include "support/FileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A picture read as the program reads it.
QImage ReadPicture(const QString& fileName) {
    // The formats are registered before the load, which depends on them to find a reader. The
    // result is turned into RGB32 because QImage's == also compares the format: equal pixels in
    // two formats would count as different.
    RegisterPictureFormats();
    return LoadPictureFromFile(fileName)->AssignToBitmap().convertToFormat(QImage::Format_RGB32);
}

// A white picture with red pixels at the given places.
QImage RedPixels(int width, int height, std::initializer_list<QPoint> red) {
    // White at the top left makes white the background, so the red pixels are the blocks, provided
    // that (0, 0) is not among them.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (QPoint p : red)
        picture.setPixel(p, qRgb(255, 0, 0));
    return picture;
}

// The smallest rectangle holding every pixel of the colour; null when there is none.
QRect Extent(const QImage& picture, QRgb color) {
    // The box starts as a null QRect, and uniting a null rectangle with another gives the other,
    // so the first match needs no special case. The masks leave alpha out of the comparison.
    // QRect's right() and bottom() are the last column and row inside the box, not the ones after
    // it.
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFFu) == (color & 0xFFFFFFu))
                box |= QRect(x, y, 1, 1);
    return box;
}

class ExportTool : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Written with 24 bits a pixel, so the input has no alpha and its background is decided by the
    // top-left colour.
    QString Fixture(const QString& name, const QImage& picture) {
        const QString fileName = Path(name);
        SaveBitmapToFile(picture, 24, fileName);
        return fileName;
    }
    QTemporaryDir dir;
};
} // namespace

// The relief lies where the program's viewport rule puts it. In the orthographic projection
// GL's x runs from -15 to 20 and y from -20 to 20 across the viewport, which is the window's
// outer size with its lower-left corner BOTTOM bar pixels below the drawing area; with scale 10
// each picture pixel is one GL unit, +y down.
TEST_F(ExportTool, PlacesTheReliefByTheWindowsViewport) {
    const QString picture = Fixture("red.bmp", RedPixels(8, 6, {{3, 2}}));
    // The bars and the frame are the values the expected position is computed from. In the first
    // case no option is given, so its numbers have to be the tool's own defaults; in the others
    // they repeat what the options say.
    struct Case {
        const char* name;
        QStringList placement;
        int barTop, barBottom, left, top, right, bottom;
        float offsetX, offsetY;
    } cases[] = {
        {"program's bars and frame", {}, 54, 19, 1, 20, 1, 5, 0, 0},
        {"no bars, no frame", {"--bars", "0,0", "--frame", "0,0,0,0"}, 0, 0, 0, 0, 0, 0, 0, 0},
        {"other bars and frame, moved",
         {"--bars", "30,10", "--frame", "4,30,6,4", "--offset", "-2,1.5"},
         30,
         10,
         4,
         30,
         6,
         4,
         -2,
         1.5f},
    };
    // j is the column and i the row of the red pixel at (3, 2) in the picture.
    const int W = 200, H = 150, j = 3, i = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the array names its output: 0.bmp, 1.bmp, 2.bmp.
        const QString out = Path(QStringLiteral("%1.bmp").arg(&c - cases));
        // With no depth and no perspective the block is a flat rectangle facing the viewer, so its
        // outline can be computed from its four edges alone.
        QStringList arguments = {"--ortho", "--scale", "10", "--length", "0", "--size", "200x150"};
        arguments << c.placement << QStringList{picture, out};
        const ToolRun run = Tool(arguments);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

        // The viewport is larger than the picture by the bars and the frame. For the first case it
        // is 200 + 1 + 1 = 202 wide and 150 + 54 + 19 + 20 + 5 = 248 high.
        const double vw = W + c.left + c.right, vh = H + c.barTop + c.barBottom + c.top + c.bottom;
        const double vy = -c.barBottom; // GL rows, from the drawing area's bottom
        // GL's x range is 35 units wide and starts at -15. In the first case the block's left edge
        // is (3 + 15) / 35 x 202 = 103.9 and its right edge 19 / 35 x 202 = 109.7.
        auto column = [&](double x) { return (x + 15) / 35 * vw; };
        // GL counts rows from the bottom and the picture from the top, hence the subtraction from
        // H. In the first case the top edge is 150 - (-19 + 18 / 40 x 248) = 57.4 and the bottom
        // edge 63.6.
        auto row = [&](double y) { return H - (vy + (20 - y) / 40 * vh); }; // model +y is down
        const double left = column(j + c.offsetX), right = column(j + 1 + c.offsetX);
        const double top = row(i + c.offsetY), bottom = row(i + 1 + c.offsetY);
        // A pixel is filled when its centre lies inside the outline, so the first one is ceil(edge
        // - 0.5) and the last is one before that of the far edge. 103.9 to 109.7 gives columns 104
        // to 109, and 57.4 to 63.6 gives rows 57 to 63.
        const QRect expected(
            QPoint(int(std::ceil(left - 0.5)), int(std::ceil(top - 0.5))),
            QPoint(int(std::ceil(right - 0.5)) - 1, int(std::ceil(bottom - 0.5)) - 1));
        const QRect red = Extent(ReadPicture(out), qRgb(255, 0, 0));
        // A null box has edges too, so without this stop a missing block would be reported as a
        // block in the wrong place.
        ASSERT_FALSE(red.isNull());
        // One pixel either way is allowed, for edges that fall close to a pixel's centre and may
        // round to either side.
        EXPECT_LE(std::abs(red.left() - expected.left()), 1)
            << red.left() << " " << expected.left();
        EXPECT_LE(std::abs(red.right() - expected.right()), 1)
            << red.right() << " " << expected.right();
        EXPECT_LE(std::abs(red.top() - expected.top()), 1) << red.top() << " " << expected.top();
        EXPECT_LE(std::abs(red.bottom() - expected.bottom()), 1)
            << red.bottom() << " " << expected.bottom();
    }
}

TEST_F(ExportTool, DefaultDrawingAreaIsTheProgramsFirstWindows) {
    // The drawing area is the window less its frame and bars: 600 - 1 - 1 = 598 wide and 400 - 20
    // - 5 - 54 - 19 = 302 high. The tool is run without a size, so a change to one of these
    // defaults has to keep the sums.
    const TPlacement placement;
    EXPECT_EQ(placement.ViewportWidth(), 600); // the first window's outer size
    EXPECT_EQ(placement.ViewportHeight(), 400);
    const QString out = Path("default.png");
    const ToolRun run = Tool({"--text", "V", out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(598, 302));
}

// Each kind holds what the program's own writer writes for the same pixels.
TEST_F(ExportTool, OutputsAreThoseOfTheProgramsWriters) {
    const QStringList common = {"--text", "Ab",    "--size",   "16",
                                "--size", "90x60", "--angles", "1,-2,0"};
    const QString bmp = Path("still.bmp");
    ASSERT_EQ(Tool(common + QStringList{bmp}).code, 0);
    // The tool's own BMP is the source of the pixels for the other kinds. It loses nothing, so
    // encoding these pixels again with the program's writers must give what the tool wrote for the
    // same view.
    const QImage pixels = ReadPicture(bmp);
    // The WxH form of --size sets the size of the picture, although a plain 16 stands before it.
    ASSERT_EQ(pixels.size(), QSize(90, 60));

    QByteArray bmpBytes;
    {
        QBuffer buffer(&bmpBytes);
        buffer.open(QIODevice::WriteOnly);
        // 32 bits a pixel, as in the tool's file. Since the pixels were read from that very file,
        // the comparison tests its header and layout, not what was drawn.
        SaveBitmapToStream(pixels, 32, buffer);
    }
    EXPECT_EQ(Bytes(bmp), bmpBytes);

    QByteArray gifBytes;
    {
        // A still GIF is an image list with a single frame.
        TGIFImage gif;
        gif.Add(pixels);
        QBuffer buffer(&gifBytes);
        buffer.open(QIODevice::WriteOnly);
        gif.SaveToStream(buffer);
    }
    // The extension is matched in either case. The JPEG without options has to equal quality 50 in
    // colour, and --quality 0 is accepted but encoded as 1, so a change of the default or of the
    // lower limit shows up here.
    struct Case {
        const char* name;
        QStringList options;
        QByteArray expected;
    } cases[] = {
        {"still.BMP", {}, bmpBytes},
        {"still.jpg", {}, EncodeJpeg(pixels, {50, false, false})},
        {"still.JPEG", {"--quality", "90", "--grey"}, EncodeJpeg(pixels, {90, true, false})},
        {"still.jpeg", {"--quality", "0"}, EncodeJpeg(pixels, {1, false, false})},
        {"still.gif", {}, gifBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Path(c.name);
        const ToolRun run = Tool(common + c.options + QStringList{out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(Bytes(out), c.expected);
    }

    const QString png = Path("still.png");
    ASSERT_EQ(Tool(common + QStringList{png}).code, 0);
    // PNG is compared by its pixels and not its bytes, as there is no expected file to hold it
    // against. The conversion gives both images the same format, which == requires.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), pixels);

    // Other readers take every kind as what its name says.
    const QString identify = QStandardPaths::findExecutable("identify");
    // The skip comes after the checks that need no outside program, so those have run even where
    // the tools are missing.
    const QString giftext = QStandardPaths::findExecutable("giftext");
    if (identify.isEmpty() || giftext.isEmpty())
        GTEST_SKIP() << "giflib-tools or ImageMagick is missing (scripts/install-deps)";
    // ImageMagick's name for the format, then width and height. BMP3 is its name for a bitmap with
    // the version 3 header.
    const std::pair<const char*, const char*> kinds[] = {{"still.bmp", "BMP3 90 60"},
                                                         {"still.jpg", "JPEG 90 60"},
                                                         {"still.JPEG", "JPEG 90 60"},
                                                         {"still.gif", "GIF 90 60"},
                                                         {"still.png", "PNG 90 60"}};
    for (const auto& [name, expected] : kinds) {
        SCOPED_TRACE(name);
        QProcess process;
        process.start(identify, {"-format", "%m %w %h", Path(name)});
        // The wait comes before the read, so that the whole output is there; a program that hangs
        // fails the test after a minute.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), expected);
    }
    QProcess process;
    process.start(giftext, {Path("still.gif")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains("Screen Size - Width = 90, Height = 60"));
}

// Transparent pixels make no block, also where an opaque pixel has their colour.
TEST_F(ExportTool, TransparentPixelsMakeNoBlock) {
    // Transparent black around opaque black and red pixels, as painting programs save them.
    QImage alpha(12, 8, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 0, 0, 0));
    // The twin for comparison has a white background, a colour none of its blocks has, so each
    // black pixel here is a block without doubt.
    QImage opaque(12, 8, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    for (QPoint p : {QPoint(2, 2), QPoint(3, 2), QPoint(4, 5)}) {
        alpha.setPixel(p, qRgba(0, 0, 0, 255));
        opaque.setPixel(p, qRgb(0, 0, 0));
    }
    // Half transparency is not blended: a pixel with alpha 200 has to give the same block as the
    // fully red one in the twin.
    alpha.setPixel(6, 3, qRgba(255, 0, 0, 200)); // alpha 128 and more: a block
    opaque.setPixel(6, 3, qRgb(255, 0, 0));
    // 127 is the highest alpha that makes no block. The twin stays white at this place.
    alpha.setPixel(8, 4, qRgba(0, 255, 0, 127)); // below 128: none
    ASSERT_TRUE(alpha.save(Path("alpha.png")));
    const QString bmp = Fixture("opaque.bmp", opaque);

    const QStringList view = {"--size", "120x90", "--angles", "2,3,0", "--scale", "4"};
    ASSERT_EQ(Tool(view + QStringList{Path("alpha.png"), Path("from-png.bmp")}).code, 0);
    ASSERT_EQ(Tool(view + QStringList{bmp, Path("from-bmp.bmp")}).code, 0);
    // The two files can match to the byte because both pictures are drawn with the same view and
    // have the same size.
    EXPECT_EQ(Bytes(Path("from-png.bmp")), Bytes(Path("from-bmp.bmp")));
}

TEST(KeyOutTransparency, KeyIsTheTopLeftColour) {
    struct Case {
        const char* why;
        QRgb topLeft, opaque, transparent;
        bool keyIsTopLeft;
    } cases[] = {
        {"opaque top-left: transparent pixels take its colour", qRgba(10, 20, 30, 255),
         qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 0), true},
        {"transparent top-left of a colour no opaque pixel has", qRgba(9, 9, 9, 0),
         qRgba(0, 0, 0, 255), qRgba(1, 2, 3, 100), true},
        {"transparent top-left sharing an opaque pixel's colour", qRgba(0, 0, 0, 0),
         qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Not the premultiplied format: ARGB32 keeps the colour of a pixel with alpha 0, and the
        // cases depend on that hidden colour.
        QImage picture(3, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, c.topLeft);
        picture.setPixel(1, 0, c.opaque);
        picture.setPixel(2, 0, c.transparent);
        const QImage keyed = KeyOutTransparency(picture);
        // Alpha must be gone, since from here on a pixel without a block is known by its colour
        // alone, the one at the top left.
        ASSERT_FALSE(keyed.hasAlphaChannel());
        const QRgb key = keyed.pixel(0, 0);
        // The transparent pixel takes the key, whatever colour it had: in the second case (1, 2,
        // 3) with alpha 100 becomes (9, 9, 9).
        EXPECT_EQ(keyed.pixel(2, 0), key);
        EXPECT_EQ(keyed.pixel(1, 0), 0xFF000000u | c.opaque);
        // An opaque pixel equal to the key would lose its block.
        EXPECT_NE(keyed.pixel(1, 0), key);
        // In the third case the top-left colour is taken by an opaque pixel, so another key has to
        // be found. Which one is left open; it just has to differ from the opaque black.
        if (c.keyIsTopLeft) {
            EXPECT_EQ(key, 0xFF000000u | c.topLeft);
        }
    }
}

TEST_F(ExportTool, SvgIsDrawnAtTheWidthAskedFor) {
    // Qt reads SVG through a plugin that may not be installed, so the test asks for it at run
    // time.
    if (!QImageReader::supportedImageFormats().contains("svg"))
        GTEST_SKIP() << "Qt SVG is not installed (scripts/install-deps)";
    WriteBytes(Path("bar.svg"),
               "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='5' viewBox='0 0 10 5'>"
               "<rect width='10' height='5' fill='white'/>"
               "<rect x='2' y='1' width='4' height='2' fill='#ff0000'/></svg>");
    // Width 40 for a drawing 10 wide is a scale of 4, and the height follows as 5 x 4 = 20. The
    // bar at (2, 1) of 4 x 2 becomes (8, 4) of 16 x 8. Its edges fall on whole pixels, so no
    // smoothing blurs them and the pictures can be equal.
    QImage expected(40, 20, QImage::Format_RGB32);
    expected.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the image is saved.
    QPainter(&expected).fillRect(8, 4, 16, 8, QColor(255, 0, 0));
    const QString bmp = Fixture("bar.bmp", expected);

    const QStringList view = {"--size", "100x80", "--angles", "1,1,0"};
    const ToolRun run = Tool(view + QStringList{"--width", "40", Path("bar.svg"), Path("svg.bmp")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_EQ(Tool(view + QStringList{bmp, Path("bmp.bmp")}).code, 0);
    EXPECT_EQ(Bytes(Path("svg.bmp")), Bytes(Path("bmp.bmp")));
}

// A turntable is one GIF89a that loops; frame k is the still turned by k/N of a whole turn.
TEST_F(ExportTool, TurntableIsALoopingGifOfTheTurningStill) {
    const QString gif = Path("turn.gif");
    const QStringList common = {"--text", "Hi",    "--size", "14",
                                "--size", "64x48", "--view", "program"};
    // The delay is given in milliseconds, while GIF stores hundredths of a second: 70 becomes 7,
    // the number looked for in the listings below.
    const ToolRun run = Tool(common + QStringList{"--turntable", "8", "--axis", "x", "--delay",
                                                  "70", "--loop", "3", "--angles", "0,1,0", gif});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString(); // no progress line off a terminal

    // Frame 2 of 8 is a quarter turn: 9 units of 10 degrees about X.
    const QString still = Path("quarter.gif");
    // The turn about X is added to the starting angle: 0 + 9 = 9, while the 1 about Y stays.
    ASSERT_EQ(Tool(common + QStringList{"--angles", "9,1,0", still}).code, 0);
    TGIFImage animation, quarter;
    // Set before the load, as the test goes on to count the frames and to look at more than the
    // first.
    animation.SetKeepAllFrames(true);
    animation.LoadFromFile(gif);
    quarter.LoadFromFile(still);
    ASSERT_EQ(animation.Frames().size(), 8u);
    // The frames are compared by colour and not by palette index, since two files may list the
    // same colours in a different order.
    auto pixels = [](const TGIFImage::Frame& frame) {
        QImage image(frame.width, frame.height, QImage::Format_RGB32);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                image.setPixel(x, y, frame.localColorTable.value(frame.PixelAt(x, y)));
        return image;
    };
    EXPECT_EQ(pixels(animation.Frames()[2]), pixels(quarter.Frames()[0]));
    // Neighbouring frames must differ, or the match above could come from a relief that does not
    // turn at all.
    EXPECT_NE(pixels(animation.Frames()[1]), pixels(animation.Frames()[2]));

    const QString giftext = QStandardPaths::findExecutable("giftext");
    const QString gifbuild = QStandardPaths::findExecutable("gifbuild");
    const QString identify = QStandardPaths::findExecutable("identify");
    if (giftext.isEmpty() || gifbuild.isEmpty() || identify.isEmpty())
        GTEST_SKIP() << "giflib-tools or ImageMagick is missing (scripts/install-deps)";
    // Runs a program to its end and returns what it printed. The checks are EXPECTs, because a
    // lambda that returns a value cannot hold an ASSERT.
    auto output = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    const QString text = output(giftext, {gif});
    EXPECT_TRUE(text.contains("Screen Size - Width = 64, Height = 48")) << text.toStdString();
    // Three readers have to agree on the eight frames: giftext and gifbuild print a line for each
    // image, and identify applies the format to each frame, with the bar as the separator.
    EXPECT_EQ(text.count("Image #"), 8);
    EXPECT_EQ(text.count("DelayTime: 7"), 8);
    const QString built = output(gifbuild, {"-d", gif});
    EXPECT_TRUE(built.contains("netscape loop 3")) << built.toStdString();
    EXPECT_EQ(built.count("image # "), 8);
    const QString identified = output(identify, {"-format", "%m %w %h %T|", gif});
    EXPECT_EQ(identified, QString("GIF 64 48 7|").repeated(8));
}

// With --pivot centre the relief turns in place: in the orthographic projection the middle of a
// block's outline stays where it is in every frame, about every axis; about the origin it moves.
TEST_F(ExportTool, TurntableAboutTheCentreTurnsInPlace) {
    QImage block(10, 6, QImage::Format_RGB32);
    // The white border makes white the background, which the search for the outline below relies
    // on.
    block.fill(Qt::white);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 9; ++x)
            block.setPixel(x, y, qRgb(255, 0, 0));
    const QString picture = Fixture("block.bmp", block);
    // Draws a six-frame turntable and returns the middle of the relief's outline in each frame, in
    // pixels.
    auto middles = [&](const QString& axis, const QString& pivot) {
        const QString gif = Path("turn-" + axis + pivot + ".gif");
        // The offset and the starting angles keep the relief's centre off the axes, so a turn
        // about the origin really carries it away.
        const ToolRun run = Tool({"--ortho", "--scale", "8", "--length", "10", "--size", "160x120",
                                  "--offset", "-6,-3", "--angles", "1,2,0", "--turntable", "6",
                                  "--axis", axis, "--pivot", pivot, picture, gif});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        TGIFImage animation;
        animation.SetKeepAllFrames(true);
        animation.LoadFromFile(gif);
        std::vector<QPointF> result;
        for (const TGIFImage::Frame& frame : animation.Frames()) {
            // Anything that is not white counts as relief, not just red, so that a face drawn in
            // another shade still belongs to the outline.
            QRect box;
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x)
                    if ((frame.localColorTable.value(frame.PixelAt(x, y)) & 0xFFFFFFu) != 0xFFFFFFu)
                        box |= QRect(x, y, 1, 1);
            // QRectF gives the middle with its half pixel, where QRect would round it to a whole
            // one.
            result.push_back(QRectF(box).center());
        }
        return result;
    };
    for (const QString axis : {"x", "y", "z"}) {
        SCOPED_TRACE(axis.toStdString());
        const std::vector<QPointF> centre = middles(axis, "centre");
        // The size is settled first, as the checks below index the frames directly.
        ASSERT_EQ(centre.size(), 6u);
        // A box is symmetric about its centre and stays so in an orthographic projection, so the
        // outline is centred on the same point at each angle. Perspective would enlarge the nearer
        // side and shift it. The 1.5 pixels allow for edges that fall between pixels.
        for (const QPointF& middle : centre) {
            EXPECT_NEAR(middle.x(), centre[0].x(), 1.5);
            EXPECT_NEAR(middle.y(), centre[0].y(), 1.5);
        }
        const std::vector<QPointF> origin = middles(axis, "origin");
        ASSERT_EQ(origin.size(), 6u);
        // Frame 3 of 6 is where the relief has gone half way round, far from its start. The bound
        // of 10 pixels is well above the tolerance for turning in place.
        EXPECT_GT(QLineF(origin[0], origin[3]).length(), 10); // half a turn about the corner
    }
}

// However many contexts draw a turntable at once, the file is the one a single context makes
// drawing every frame in turn and writing the list of them: the same bytes, frames in order.
TEST_F(ExportTool, TurntableDrawnInParallelIsTheFileOfOneContext) {
    // The top-left pixel is white, as 0 + 0 is a multiple of 7, so the white diagonals are gaps
    // between the blocks. The rest holds over 800 different colours, more than the 256 a GIF
    // colour table can take.
    QImage colours(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, (x + y) % 7 == 0 ? qRgb(255, 255, 255)
                                                    : qRgb(x * 6, y * 10, (x * y) % 256));
    const QString picture = Fixture("colours.bmp", colours);
    const QStringList common = {"--size", "120x90", "--scale", "4", "--offset", "-5,-3",
                                "--fog", "linear", "--pivot", "centre", "--turntable", "11",
                                "--axis", "x", picture};

    // The reference is made from the very arguments the tool gets, so the two cannot drift apart.
    // The output name is there for the parser; this test writes nothing to it.
    TExportOptions options = ParseExportOptions(common + QStringList{Path("unused.gif")});
    QByteArray expected;
    {
        const QImage source = LoadExportPicture(options);
        const TModelValues model = ExportModelValues(options);
        const TFogValues fog = ExportFogValues(options);
        // A single renderer, built once, draws the frames one after another. The relief stays the
        // same, and just the view and the shift of the eye change from frame to frame.
        TExportRenderer renderer(options.Placement);
        renderer.Build(source, model);
        // The pivot depends on the picture and the length alone, so it is computed once, outside
        // the loop.
        const QVector3D pivot = ReliefCentre(source, model.Length);
        std::vector<QImage> frames;
        for (int k = 0; k < options.Turntable; ++k) {
            const TViewState view = TurntableView(options.View, options.Axis, k, options.Turntable);
            // The shift is computed from the starting view and the turned one together, so that
            // the pivot stays in its place.
            frames.push_back(renderer.Draw(view, fog, options.Perspective,
                                           TurntableEyeShift(options.View, view, pivot)));
        }
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        TAnimatedGifOptions gif;
        // The tool is run without --delay, so its default has to come to 5 hundredths of a second
        // for the files to match.
        gif.DelayCentiseconds = 5;
        WriteAnimatedGif(frames, gif, buffer);
    }
    // One worker, a number that does not divide the 11 frames evenly, one worker a frame, and more
    // workers than frames.
    for (const QString jobs : {"1", "4", "11", "32"}) {
        SCOPED_TRACE(jobs.toStdString());
        const QString gif = Path("turn" + jobs + ".gif");
        const ToolRun run = Tool(common + QStringList{"--jobs", jobs, gif});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // EXPECT_TRUE on the comparison keeps a failure short; EXPECT_EQ would print both files.
        EXPECT_TRUE(Bytes(gif) == expected);
    }
    const QString byCores = Path("turn.gif");
    // Without --jobs the tool chooses the number of workers itself, and the file must not depend
    // on that choice.
    ASSERT_EQ(Tool(common + QStringList{byCores}).code, 0);
    EXPECT_TRUE(Bytes(byCores) == expected);
}

// A drawing worker's error reaches the tool as the same error a still gets: its message, status
// 1, the old file kept. (No EGL vendor library: no context can be made.)
TEST_F(ExportTool, TurntableWorkersErrorsAreTheTools) {
    // The EGL loader takes its list of drivers from this variable. The file it names does not
    // exist, so no driver is found, whatever the machine has installed.
    const QStringList noGL = {"__EGL_VENDOR_LIBRARY_FILENAMES=" + Path("none.json")};
    const ToolRun still = Tool({"--text", "Hi", Path("still.png")}, noGL);
    ASSERT_EQ(still.code, 1);
    // An empty message would make the comparisons below pass without a word being reported.
    ASSERT_FALSE(still.err.isEmpty());
    const QString gif = Path("turn.gif");
    WriteBytes(gif, "the old file");
    for (const QString jobs : {"1", "3"}) {
        const ToolRun turntable =
            Tool({"--text", "Hi", "--turntable", "7", "--jobs", jobs, gif}, noGL);
        EXPECT_EQ(turntable.code, 1);
        // Equality, not contains: with three workers that cannot get a context, the message must
        // still come out once and unchanged.
        EXPECT_EQ(turntable.err, still.err);
        EXPECT_EQ(Bytes(gif), "the old file");
    }
}

// Errors: the program's message, status 1; usage errors status 2; an existing output kept.
TEST_F(ExportTool, FailuresWriteNothingAndKeepTheOldOutput) {
    // Three kinds of bad content: a .bmp with a wrong signature, a file known neither by content
    // nor by extension, and one that starts with BM under a foreign extension. Each has to reach a
    // different error.
    WriteBytes(Path("bad.bmp"), "XX this is no bitmap at all");
    WriteBytes(Path("notes.txt"), "plain words");
    WriteBytes(Path("short.dat"), "BMxx"); // a BMP by its content: the program's reader's error
    const QString missing = Path("missing.bmp");
    const QString noFolder = Path("no/such/folder/out.bmp");
    // The message is a part of what the tool prints, often just the option's name. In the last
    // case a margin of 15 on both sides uses up the whole height: 30 - 2 x 15 = 0.
    struct Case {
        QStringList arguments;
        int code;
        QString message;
    } cases[] = {
        {{missing}, 1, "Cannot open file " + missing},
        {{Path("bad.bmp")}, 1, "Bitmap image is not valid"},
        {{Path("notes.txt")}, 1, "Unknown picture file extension (.txt)"},
        {{Path("short.dat")},
         1,
         Path("short.dat") + ": the file ends before the picture it holds"},
        {{"--text", "x", "--length", "abc"}, 2, "'abc' is not a valid integer value"},
        {{"--text", "x", "--fog-density", " 0x"}, 2, "' 0x' is not a valid integer value"},
        {{"--text", "x", "--turntable", "4"}, 2, "--turntable writes an animated GIF"},
        {{"--text", "x", "--bogus"}, 2, "unknown option '--bogus'"},
        {{"--text", "x", "--size", "0x10"}, 2, "--size"},
        {{"--text", "x", "--fog", "thick"}, 2, "exp, exp2 or linear"},
        {{"--text", "x", "--angles", "1,2"}, 2, "--angles"},
        {{"--text", "x", "--quality", "101"}, 2, "an integer from 0 to 100"},
        {{"--text", "x", "--view", "wide"}, 2, "fit or program"},
        {{"--text", "x", "--view", "fit", "--scale", "2"}, 2, "does not combine with --scale"},
        {{"--text", "x", "--offset", "1,1", "--margin", "4"}, 2, "--margin"},
        {{"--text", "x", "--margin", "50%"}, 2, "--margin"},
        {{"--text", "x", "--size", "40x30", "--margin", "15"}, 2, "leaves no room"},
    };
    const QString out = Path("kept.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Written anew for each case, so damage done by one run cannot be blamed on the next.
        WriteBytes(out, "the old file");
        const ToolRun run = Tool(c.arguments + QStringList{out});
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_EQ(Bytes(out), "the old file");
    }

    // The output is the faulty argument here, so this run and the next stand outside the table,
    // whose runs share one output.
    const ToolRun created = Tool({"--text", "x", noFolder});
    EXPECT_EQ(created.code, 1);
    EXPECT_TRUE(created.err.contains("Cannot create file " + noFolder))
        << created.err.toStdString();
    const ToolRun unknown = Tool({"--text", "x", Path("out.tiff")});
    EXPECT_EQ(unknown.code, 2);
    // The extensions are expected in this order, so a new kind of output has to be added here as
    // well.
    EXPECT_TRUE(unknown.err.contains(
        "name a file ending in .bmp, .jpg, .jpeg, .gif, .png, .stl, .3mf, .ply, .obj, .glb, .vox"))
        << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.tiff")));
    const ToolRun none = Tool({});
    EXPECT_EQ(none.code, 2);
    // Without arguments the tool must report an error, and keep it off the standard output, where
    // a script might take it for a result.
    EXPECT_TRUE(none.out.isEmpty());
    const ToolRun noValue = Tool({"--text"});
    EXPECT_EQ(noValue.code, 2);
    EXPECT_TRUE(noValue.err.contains("option '--text' needs a value")) << noValue.err.toStdString();
}

// A pipe or a device is never read as a picture, nor replaced by an output: a pipe as the
// input is refused at once; an output linked to the null device goes into it, one linked to a
// pipe that nobody reads is refused; the nodes stay as they were.
TEST_F(ExportTool, NodesAreNeverReadAsPicturesNorReplaced) {
    const QString pipe = Path("pipe.bmp");
    // Opening a pipe for reading waits for a writer, and here there is none. A tool that just
    // opened its input would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ToolRun input = Tool({pipe, Path("out.bmp")});
    EXPECT_EQ(input.code, 1);
    EXPECT_TRUE(input.err.contains("Cannot open file " + pipe)) << input.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.bmp")));

    // An empty message stands for a run that has to succeed.
    const struct {
        const char* target;
        int code;
        const char* message;
    } cases[] = {{"/dev/null", 0, ""}, {"pipe.bmp", 1, "Cannot create file "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // A name without a leading slash is meant inside the test's folder.
        const QString target = c.target[0] == '/' ? QString(c.target) : Path(c.target);
        const QString link = Path("linked.gif");
        // QFile::link does not replace an existing name, so the link of the previous case goes
        // first. This removes the link itself, not what it points to.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        const ToolRun run = Tool({"--text", "x", link});
        EXPECT_EQ(run.code, c.code);
        if (*c.message) {
            EXPECT_TRUE(run.err.contains(c.message + link)) << run.err.toStdString();
        }
        // Putting a finished file in the link's place would leave a plain file here, so the link
        // must still exist and point to the same target.
        EXPECT_EQ(QFile::symLinkTarget(link), target);
        struct stat info {};
        // The target must still be the kind of node it was: a character device for the null
        // device, a pipe in the refused case.
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_TRUE(c.code == 0 ? S_ISCHR(info.st_mode) : S_ISFIFO(info.st_mode));
    }
}

TEST(ExportToolHelp, HelpNamesEveryOptionAndVersionTheRelease) {
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.code, 0);
    // The blank after --fog keeps --fog-density and --fog-color from standing in for it.
    for (const char* option :
         {"--text",      "--font",       "--point-size POINTS", "--bold",         "--italic",
          "--underline", "--strikeout",  "--color",       "--width",        "--length",
          "--shade",     "--background", "--ortho",       "--fog ",         "--fog-density",
          "--fog-color", "--offset X,Y", "--scale",       "--angles X,Y,Z", "--size WxH",
          "--quality",   "--grey",       "--turntable",   "--axis",         "--delay",
          "--loop",      "--jobs",      "--max-memory", "--quiet",      "--help",        "--version",
          "--view fit|program", "--margin", ".bmp",
          ".jpg",        ".gif",         ".png"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    // Help that was asked for is a result: it goes to the standard output with status 0, and the
    // error stream stays empty.
    EXPECT_TRUE(help.err.isEmpty());
    const ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.code, 0);
    // Just the program's name is checked, so a new version number needs no change here.
    EXPECT_TRUE(version.out.startsWith("vorrin3d-export ")) << version.out.toStdString();
}
