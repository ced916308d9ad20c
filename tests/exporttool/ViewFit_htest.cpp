// vorrin3d-export --view fit, the default for stills and turntables: the relief, found in the
// written picture as its pixels of another colour than the background, is centred and reaches
// the margin on its limiting side; a turntable keeps one scale for the whole turn.
#include "codecs/bmp/BmpWriter.h"
#include "codecs/gif/GIFImage.h"
#include "support/ExportToolRun.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {
// The smallest rectangle holding every pixel that is not white, the background.
QRect Relief(const QImage& picture) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The room between the box and each edge of a picture of `size`.
struct Margins {
    int left, right, top, bottom;
};
Margins Around(const QRect& box, QSize size) {
    return {box.left(), size.width() - 1 - box.right(), box.top(), size.height() - 1 - box.bottom()};
}

enum class Limit { Width, Height, Either };

// Centred: the same room on both sides of each axis, give or take the pixel a rasterised edge
// may gain or lose; the limiting axis at the margin, the other at least there.
void ExpectFramed(const QRect& box, QSize size, double margin, Limit limit) {
    ASSERT_FALSE(box.isNull());
    const Margins m = Around(box, size);
    EXPECT_LE(std::abs(m.left - m.right), 1) << m.left << " " << m.right;
    EXPECT_LE(std::abs(m.top - m.bottom), 1) << m.top << " " << m.bottom;
    const int across = std::min(m.left, m.right), down = std::min(m.top, m.bottom);
    const bool wide = limit == Limit::Width || (limit == Limit::Either && across < down);
    const int limiting = wide ? across : down, other = wide ? down : across;
    EXPECT_LE(std::abs(limiting - margin), 1.0) << limiting << " against " << margin;
    EXPECT_GE(other, margin - 1) << other;
}

std::vector<QImage> GifFrames(const QString& fileName) {
    TGIFImage animation;
    animation.SetKeepAllFrames(true);
    animation.LoadFromFile(fileName);
    std::vector<QImage> frames;
    for (const TGIFImage::Frame& frame : animation.Frames()) {
        QImage image(frame.width, frame.height, QImage::Format_RGB32);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                image.setPixel(x, y, frame.localColorTable.value(frame.PixelAt(x, y)));
        frames.push_back(image);
    }
    return frames;
}

class ViewFit : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A white picture with a red bar of w x h pixels one pixel in from its top-left corner.
    QString Bar(const QString& name, int w, int h) {
        QImage picture(w + 2, h + 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                picture.setPixel(x, y, qRgb(200, 0, 0));
        const QString fileName = Path(name);
        SaveBitmapToFile(picture, 24, fileName);
        return fileName;
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(ViewFit, StillIsCentredAndFillsThePictureLessTheMargin) {
    struct Case {
        const char* name;
        QStringList arguments;
        QSize size;
        double margin;
        Limit limit;
    } cases[] = {
        {"a wide text, turned, in perspective (5% of the shorter side)",
         {"--text", "A wide line", "--size", "20", "--angles", "1,2,0"},
         {400, 300},
         15,
         Limit::Width},
        {"a wide text, orthographic, a margin in pixels",
         {"--text", "Wide", "--size", "16", "--ortho", "--angles", "-1,1,0", "--length", "20",
          "--margin", "30"},
         {300, 300},
         30,
         Limit::Width},
        {"a short deep text, orthographic, larger than the depth range lets the scale make it",
         {"--text", "Hi", "--ortho"},
         {598, 302},
         15.1,
         Limit::Height},
        {"a tall picture, turned, orthographic, a margin in per cent",
         {Bar("tall.bmp", 8, 48), "--ortho", "--angles", "0,2,0", "--margin", "10%"},
         {300, 200},
         20,
         Limit::Height},
        {"a picture turned aside, its blocks' heights far deeper than its length",
         {Bar("deep.bmp", 8, 30), "--ortho", "--angles", "0,3,0", "--height-from", "brightness",
          "--height", "150:150"},
         {300, 200},
         10,
         Limit::Width},
        {"a tall picture in perspective, in a tall still",
         {Bar("tall2.bmp", 6, 40), "--angles", "1,-2,1", "--length", "12"},
         {200, 500},
         10,
         Limit::Height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Path(QStringLiteral("still%1.png").arg(&c - cases));
        const QStringList size = {
            "--size", QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height())};
        const ToolRun run = Tool(c.arguments + size + QStringList{out});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QImage picture(out);
        ASSERT_EQ(picture.size(), c.size);
        ExpectFramed(Relief(picture), c.size, c.margin, c.limit);
    }
}

// One scale for the whole turn: every frame inside the margin, the turn's outline framed, and
// a flat bar turning in the picture's plane about its centre keeps its length, so that a
// quarter turn stands its width up as its height, which a fit of each frame would not.
TEST_F(ViewFit, TurntableKeepsOneScaleForTheWholeTurn) {
    struct Case {
        const char* name;
        QStringList arguments;
        Limit limit;
        bool flatAboutZ;
    } cases[] = {
        {"a flat bar turning in its plane",
         {Bar("bar.bmp", 40, 10), "--length", "0", "--axis", "z", "--pivot", "centre"},
         Limit::Height, // stood up, its length meets the picture's shorter side
         true},
        {"a text turning about its corner, the program's pivot",
         {"--text", "Hi", "--size", "14", "--angles", "1,0,0", "--length", "20"},
         Limit::Either,
         false},
    };
    const QSize size(300, 150);
    const double margin = 7.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gif = Path(QStringLiteral("turn%1.gif").arg(&c - cases));
        const ToolRun run =
            Tool(c.arguments + QStringList{"--turntable", "8", "--size", "300x150", gif});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const std::vector<QImage> frames = GifFrames(gif);
        ASSERT_EQ(frames.size(), 8u);
        QRect turn;
        std::vector<QRect> boxes;
        for (const QImage& frame : frames) {
            ASSERT_EQ(frame.size(), size);
            const QRect box = Relief(frame);
            ASSERT_FALSE(box.isNull());
            const Margins m = Around(box, size);
            EXPECT_GE(std::min({m.left, m.right, m.top, m.bottom}), margin - 1);
            boxes.push_back(box);
            turn |= box;
        }
        ExpectFramed(turn, size, margin, c.limit);
        if (c.flatAboutZ) {
            EXPECT_NEAR(boxes[2].height(), boxes[0].width(), 2);
            EXPECT_NEAR(boxes[2].width(), boxes[0].height(), 2);
            EXPECT_NEAR(boxes[4].width(), boxes[0].width(), 2);
        }
    }
}

// The program's placement, asked for or implied by one of its options, draws the same picture;
// the fit draws another.
TEST_F(ViewFit, PlacementOptionsImplyTheProgramsView) {
    const QStringList text = {"--text", "Hi", "--angles", "1,2,0"};
    const QString program = Path("program.bmp");
    ASSERT_EQ(Tool(text + QStringList{"--view", "program", program}).code, 0);
    const QString fitted = Path("fit.bmp");
    ASSERT_EQ(Tool(text + QStringList{fitted}).code, 0);
    EXPECT_NE(Bytes(fitted), Bytes(program));
    const QStringList implied[] = {{"--offset", "0,0"},
                                   {"--scale", "1"},
                                   {"--bars", "54,19"},
                                   {"--frame", "1,20,1,5"}};
    for (const QStringList& option : implied) {
        SCOPED_TRACE(option.join(' ').toStdString());
        const QString out = Path("implied.bmp");
        ASSERT_EQ(Tool(text + option + QStringList{out}).code, 0);
        EXPECT_EQ(Bytes(out), Bytes(program));
    }
}
