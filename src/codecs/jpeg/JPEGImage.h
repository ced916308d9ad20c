// The JPEG picture kind over libjpeg-turbo: the file is read to memory and its header parsed at
// load; the pixels are decoded when it is turned into a bitmap.
#pragma once

#include "codecs/picture/Graphic.h"
#include "codecs/PixelBudget.h"

#include <QByteArray>
#include <QByteArrayView>

// The most scans a file may have, and the most 8 x 8 blocks all its scans together may decode
// while the file is taken in: kJpegScanBlocks, or kJpegScanBlocksPerByte for every byte of the
// file where that is more. Beyond either the decoding stops with JpegTooManyScans(). Ordinary
// progressive files have about ten scans over the picture, and their data grow with it; a file
// of thousands of tiny scans over a huge claimed picture would otherwise take minutes.
inline constexpr int kJpegMaxScans = 500;
inline constexpr qint64 kJpegScanBlocks = qint64(1) << 25;
inline constexpr qint64 kJpegScanBlocksPerByte = 32;

// The message of a file stopped for its scans.
QString JpegTooManyScans();

// Decodes a whole JPEG file at full size with the library's default parameters. With `quantize`
// (palette displays) and for every one-component file the result is Format_Indexed8 with at most
// 236 colours from the library's quantizer (Floyd-Steinberg dithering); otherwise Format_RGB32,
// written by the library straight into the bitmap's rows. Four-component (CMYK, YCCK) files are
// converted to RGB. Fails with "JPEG error #%d" (EJPEG), JpegTooManyScans() (EJPEG) or "Out of
// memory" (EOutOfMemory) for a picture beyond the pixel budget (or `maxPixels`), checked before
// any pixel memory is taken; the library's warnings (a file cut short) do not stop it, and the
// first one's text goes to `warning` when it is given (empty when there was none). With
// `scaleDenom` 2, 4 or 8 the picture comes out at that fraction of its size through the library's
// reduced DCT (previews); the budget still counts the full size.
QImage DecodeJpeg(QByteArrayView data, bool quantize, qint64 maxPixels = kMaxPicturePixels,
                  int scaleDenom = 1, QString* warning = nullptr);

// Parses the header only and returns the picture's size; "JPEG error #%d" when the library
// refuses the header, "Out of memory" when the size is beyond the pixel budget.
QSize CheckJpegHeader(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels);

class TJPEGImage : public TGraphic {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    // Reads the stream to its end; a non-empty stream must hold a header the library accepts.
    void LoadFromStream(QIODevice& stream) override;
    // Decodes the pixels, quantized when the display has 8 bits per pixel or fewer.
    QImage AssignToBitmap() const override;
    // The same, with the library's first warning in `warning` ("Premature end of JPEG file"),
    // empty when it gave none.
    QImage AssignToBitmap(QString& warning) const;

    const QByteArray& Data() const { return FData; }
    // The picture's size from its header; 0 x 0 for an empty file.
    QSize Size() const { return FSize; }

private:
    QByteArray FData;
    QSize FSize;
};
