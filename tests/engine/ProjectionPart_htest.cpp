// A frame drawn a part of its viewport at a time, each part in a viewport of its own with the
// projection narrowed to it, joins into the frame drawn whole: no seam, nothing moved, only a
// few pixels where a vertex rounds another way.
#include "engine/HeadlessContext.h"
#include "engine/ModelCompile.h"
#include "engine/SceneDraw.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// A picture of blocks of several colours on the white key colour, with slanted edges.
QImage Blocks() {
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(4, 3, 20, 30, QColor(200, 30, 30));
    painter.fillRect(30, 8, 25, 12, QColor(20, 120, 220));
    painter.setPen(QColor(10, 160, 40));
    for (int k = 0; k < 4; ++k)
        painter.drawLine(28, 24 + k, 58, 36 + k);
    return picture;
}

struct Frame {
    bool perspective;
    TViewState view;
};

// The frame of `width` x `height` drawn whole.
QImage Whole(THeadlessContext& context, const Frame& frame, int width, int height) {
    EXPECT_TRUE(context.Resize(width, height));
    ApplyProjection(TProjectionValues{frame.perspective, width, height});
    context.ApplyViewport(0, 0, width, height);
    DrawFrame(frame.view, TFogValues{});
    return context.ReadPixels();
}

// The same frame drawn in tiles of `tileWidth` x `tileHeight`, each its own viewport.
QImage Tiled(THeadlessContext& context, const Frame& frame, int width, int height, int tileWidth,
             int tileHeight) {
    EXPECT_TRUE(context.Resize(tileWidth, tileHeight));
    QImage joined(width, height, QImage::Format_RGB32);
    joined.fill(Qt::black);
    QPainter painter(&joined);
    const TProjectionValues whole{frame.perspective, width, height};
    for (int top = 0; top < height; top += tileHeight)
        for (int left = 0; left < width; left += tileWidth) {
            ApplyProjection(whole);
            context.ApplyViewport(0, 0, tileWidth, tileHeight);
            ApplyProjectionPart(whole, left, top, tileWidth, tileHeight);
            DrawFrame(frame.view, TFogValues{});
            painter.drawImage(left, top, context.ReadPixels());
        }
    return joined;
}
} // namespace

TEST(ProjectionPart, TilesJoinIntoTheWholeFrame) {
    THeadlessContext context;
    ASSERT_TRUE(context.Create()) << context.Error().toStdString();
    CompileModel(Blocks(), TModelValues{40, 0x800080, 0xFFFFFF});
    const int width = 300, height = 200;
    const Frame frames[] = {
        {true, TViewState{-10, -6, 3.5f, 1, 2, 0}},
        {false, TViewState{-8, -6, 4, -1, 3, 1}},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.perspective ? "perspective" : "orthographic");
        const QImage whole = Whole(context, frame, width, height);
        // The relief fills a good part of the frame: a misplaced tile could not hide.
        int drawn = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                drawn += whole.pixel(x, y) != qRgb(255, 255, 255);
        ASSERT_GT(drawn, width * height / 10);
        for (const QSize tile :
             {QSize(width, height), QSize(150, 100), QSize(70, 45), QSize(37, 23)}) {
            SCOPED_TRACE(tile.width());
            const QImage tiled = Tiled(context, frame, width, height, tile.width(), tile.height());
            int differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differing += tiled.pixel(x, y) != whole.pixel(x, y);
            // A seam or a tile out of place would differ along whole edges of blocks.
            EXPECT_LE(differing, width * height / 5000);
        }
    }
}
