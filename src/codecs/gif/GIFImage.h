// TGIFImage: the GIF picture kind. Its reading side (LoadFromStream, AssignToBitmap) opens GIF
// files as source pictures; its writing side (Add, SaveToStream, SaveToFile) writes snapshots.
// Needs Qt Core/Gui only.
#pragma once

#include "base/Errors.h"
#include "codecs/picture/Graphic.h"
#include "codecs/PixelBudget.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The errors of the GIF reader and writer, with their exact messages.
class GIFException : public Exception {
    using Exception::Exception;
};

class TGIFImage : public TGraphic {
public:
    // Colour reduction and dither settings; the writer uses only these two.
    static constexpr int rmQuantizeWindows = 8; // optimised palette with system colours
    static constexpr int dmFloydSteinberg = 1;

    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        bool interlaced = false;
        bool hasImage = false;       // false for a frame whose image descriptor is missing
        QList<QRgb> localColorTable; // empty when the frame has none
        bool transparent = false;
        uint8_t transparentIndex = 0;
        // Indices, rows from the top. Of the frames read from a file only the first keeps pixels,
        // and only those up to the last one its data reach; every pixel past the end holds the
        // fill value, so a frame that claims a huge size with little data costs little memory.
        QByteArray pixels;
        // The memory `pixels` lies in when the array does not own it (a written frame's slots):
        // it lives as long as any copy of the frame.
        std::shared_ptr<const void> pixelMemory;

        // What every pixel holds before the image data are decoded.
        uint8_t FillValue() const { return transparent ? transparentIndex : 0; }
        uint8_t PixelAt(int x, int y) const {
            const qsizetype i = qsizetype(y) * width + x;
            return i < pixels.size() ? uint8_t(pixels[i]) : FillValue();
        }
    };

    const char* ClassName() const override { return "TGIFImage"; }

    // --- reading ---
    // Reads the whole stream from its position. On a fatal error the stream is put back where
    // loading began and a GIFException propagates, or EOutOfMemory ("Out of memory") when the
    // first frame is beyond the pixel budget.
    void LoadFromStream(QIODevice& stream) override;
    // The first frame as a bitmap; a null image when there is no frame. "Out of memory" when the
    // bitmap is beyond the pixel budget.
    QImage AssignToBitmap() const override;
    // Lowers the pixel budget of this image's frames and bitmap (fuzzing, tests).
    void SetMaxPixels(qint64 maxPixels) { FMaxPixels = maxPixels; }
    // Keeps the pixels of every frame read, not only of the first, each within the budget: for
    // tools and tests that look at the frames of an animation. The program shows the first only.
    void SetKeepAllFrames(bool keep) { FKeepAllFrames = keep; }

    int ScreenWidth() const { return FScreenWidth; }
    int ScreenHeight() const { return FScreenHeight; }
    const QList<QRgb>& GlobalColorTable() const { return FGlobalColorTable; }
    const std::vector<Frame>& Frames() const { return FFrames; }

    // --- writing ---
    // Adds the bitmap as a frame at (0, 0): quantized to the 256-slot palette (an optimised
    // palette with the system colours, the one colour reduction there is) and mapped by
    // Floyd-Steinberg error diffusion. The logical screen grows to the bitmap's size. With
    // `transparency` the bitmap's pixels of alpha below one half become one transparent slot
    // (GifTransparency), and the stream is then a GIF89a; without, alpha is not looked at.
    void Add(const QImage& bitmap, bool transparency = false);
    // Writes the image as a GIF stream; "Stream write error" when the device refuses bytes.
    void SaveToStream(QIODevice& stream) const;
    // Writes the image to a file; "Cannot create file %s" when it cannot be created.
    void SaveToFile(const QString& fileName) const;

private:
    qint64 FMaxPixels = kMaxPicturePixels;
    bool FKeepAllFrames = false;
    int FScreenWidth = 0;
    int FScreenHeight = 0;
    QList<QRgb> FGlobalColorTable;
    std::vector<Frame> FFrames;
};
