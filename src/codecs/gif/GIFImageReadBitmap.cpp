// TGIFImage's first frame as the bitmap that becomes the source picture: the frame itself when it
// has the logical screen's size, else the screen in white with the frame at its place; on palette
// displays reduced to the web palette by error diffusion.
#include "codecs/gif/GIFImage.h"

#include "base/DisplayDepth.h"
#include "codecs/palette/ErrorDiffusion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

constexpr int kWebWhite = 5 * 36 + 5 * 6 + 5;

// A bitmap within the pixel budget, checked before its memory is taken.
QImage NewBitmap(int width, int height, QImage::Format format, qint64 maxPixels) {
    CheckPixelBudget(width, height, format == QImage::Format_Indexed8 ? 1 : 4, maxPixels);
    QImage bitmap(width, height, format);
    if (bitmap.isNull())
        throw EOutOfMemory(Messages::OutOfMemory());
    return bitmap;
}

// Row y of the frame's first `count` pixels: what was decoded, then the fill value.
void CopyFrameRow(const TGIFImage::Frame& frame, int y, int count, uint8_t* target) {
    const qsizetype start = qsizetype(y) * frame.width;
    const qsizetype have = std::clamp<qsizetype>(frame.pixels.size() - start, 0, count);
    if (have > 0)
        std::memcpy(target, frame.pixels.constData() + start, size_t(have));
    if (count > have) // a frame wholly right of the screen has no row to fill
        std::memset(target + have, frame.FillValue(), size_t(count - have));
}

// The colours of all 256 indices: the table's, black beyond its end.
std::array<QRgb, 256> ColorsOf(const QList<QRgb>& table) {
    std::array<QRgb, 256> colors;
    colors.fill(qRgb(0, 0, 0));
    std::copy_n(table.begin(), std::min<qsizetype>(table.size(), 256), colors.begin());
    return colors;
}

// The largest index any pixel of the frame holds.
int LargestIndex(const TGIFImage::Frame& frame) {
    const auto* p = reinterpret_cast<const uint8_t*>(frame.pixels.constData());
    const uint8_t largest =
        frame.pixels.isEmpty() ? 0 : *std::max_element(p, p + frame.pixels.size());
    const bool filled = frame.pixels.size() < qsizetype(frame.width) * frame.height;
    return std::max<int>(largest, filled ? frame.FillValue() : 0);
}

QList<QRgb> WebPalette() {
    QList<QRgb> palette;
    palette.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.append(qRgb(r * 51, g * 51, b * 51));
    return palette;
}

FloydSteinbergDiffuser::Mapped WebLookup(int r, int g, int b) {
    const int lr = (r + 3) / 51, lg = (g + 3) / 51, lb = (b + 3) / 51;
    return {lr * 36 + lg * 6 + lb, lr * 51, lg * 51, lb * 51};
}

// The frame's rows 0 to `height` - 1, `width` pixels wide, reduced to the web palette; the first
// `shown` columns are written at (left, top) of the bitmap. Pixels holding the transparent index
// are not diffused.
void DiffuseToWebPalette(const TGIFImage::Frame& frame, const std::array<QRgb, 256>& colors,
                         int width, int shown, int height, int left, int top, QImage& bitmap) {
    FloydSteinbergDiffuser diffuser(width);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    const QRgb keyColor = colors[frame.transparentIndex];
    const int keySlot = WebLookup(qRed(keyColor), qGreen(keyColor), qBlue(keyColor)).slot;
    for (int y = 0; y < height; ++y) {
        CopyFrameRow(frame, y, width, row.data());
        uint8_t* target = bitmap.scanLine(top + y) + left;
        diffuser.BeginRow(y);
        const bool leftToRight = diffuser.LeftToRight();
        for (int i = 0; i < width; ++i) {
            const int x = leftToRight ? i : width - 1 - i;
            const uint8_t index = row[size_t(x)];
            if (frame.transparent && index == frame.transparentIndex) {
                if (x < shown)
                    target[x] = uint8_t(keySlot);
                continue;
            }
            const QRgb c = colors[index];
            const int slot = diffuser.Diffuse(qRed(c), qGreen(c), qBlue(c), WebLookup);
            if (x < shown)
                target[x] = uint8_t(slot);
        }
        diffuser.EndRow();
    }
}

} // namespace

QImage TGIFImage::AssignToBitmap() const {
    if (FFrames.empty())
        return QImage();
    const Frame& frame = FFrames.front();
    const QList<QRgb>& table =
        frame.localColorTable.isEmpty() ? FGlobalColorTable : frame.localColorTable;
    if (table.isEmpty())
        throw GIFException(QStringLiteral("No global or local color table defined"));

    try {
        const std::array<QRgb, 256> colors = ColorsOf(table);
        const bool paletteDisplay = DisplayDepth() <= 8;
        if (frame.width == FScreenWidth && frame.height == FScreenHeight) {
            // The frame itself; its place on the screen plays no part.
            if (frame.width == 0 || frame.height == 0)
                return QImage();
            QImage bitmap =
                NewBitmap(frame.width, frame.height, QImage::Format_Indexed8, FMaxPixels);
            if (paletteDisplay) {
                bitmap.setColorTable(WebPalette());
                DiffuseToWebPalette(frame, colors, frame.width, frame.width, frame.height, 0, 0,
                                    bitmap);
                return bitmap;
            }
            // Indices past the table's end (malformed files) show black.
            QList<QRgb> bitmapTable = table;
            if (table.size() < 256)
                for (int i = int(table.size()), largest = LargestIndex(frame); i <= largest; ++i)
                    bitmapTable.append(qRgb(0, 0, 0));
            bitmap.setColorTable(bitmapTable);
            for (int y = 0; y < frame.height; ++y)
                CopyFrameRow(frame, y, frame.width, bitmap.scanLine(y));
            return bitmap;
        }

        // The screen in white, the frame copied unscaled at its place and clipped.
        if (FScreenWidth == 0 || FScreenHeight == 0)
            return QImage();
        const int visibleWidth = std::clamp(FScreenWidth - frame.left, 0, frame.width);
        const int visibleHeight = std::clamp(FScreenHeight - frame.top, 0, frame.height);
        if (paletteDisplay) {
            QImage bitmap =
                NewBitmap(FScreenWidth, FScreenHeight, QImage::Format_Indexed8, FMaxPixels);
            bitmap.setColorTable(WebPalette());
            bitmap.fill(kWebWhite);
            // The diffusion runs over the frame's whole width, as its serpentine rows need; only a
            // frame so much wider than the screen that this would take out of all proportion is
            // diffused over its visible part alone.
            constexpr int64_t kMostDiffusedPixels = int64_t(1) << 26;
            const int width = int64_t(frame.width) * visibleHeight <= kMostDiffusedPixels
                                  ? frame.width
                                  : visibleWidth;
            DiffuseToWebPalette(frame, colors, width, visibleWidth, visibleHeight, frame.left,
                                frame.top, bitmap);
            return bitmap;
        }
        QImage bitmap = NewBitmap(FScreenWidth, FScreenHeight, QImage::Format_RGB32, FMaxPixels);
        bitmap.fill(qRgb(255, 255, 255));
        std::vector<uint8_t> row(static_cast<size_t>(visibleWidth));
        for (int y = 0; y < visibleHeight; ++y) {
            CopyFrameRow(frame, y, visibleWidth, row.data());
            auto* target = reinterpret_cast<QRgb*>(bitmap.scanLine(frame.top + y)) + frame.left;
            for (int x = 0; x < visibleWidth; ++x)
                target[x] = colors[row[size_t(x)]];
        }
        return bitmap;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(Messages::OutOfMemory());
    }
}
