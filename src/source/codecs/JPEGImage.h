// The JPEG picture kind over libjpeg-turbo: the file is read to memory and its header parsed at
// load; the pixels are decoded when it is turned into a bitmap.
#pragma once

#include "source/codecs/Graphic.h"

#include <QByteArray>
#include <QByteArrayView>

// The largest picture the decoder builds; a larger claimed size fails with "Out of memory"
// before any pixel memory is taken. 2^31 pixels is 8 GB at 32 bits per pixel.
inline constexpr qint64 kJpegMaxPixels = qint64(1) << 31;

// Decodes a whole JPEG file at full size with the library's default parameters. With `quantize`
// (palette displays) and for every one-component file the result is Format_Indexed8 with at most
// 236 colours from the library's quantizer (Floyd-Steinberg dithering); otherwise Format_RGB32.
// Four-component (CMYK, YCCK) files are converted to RGB. Fails with "JPEG error #%d" (EJPEG) or
// "Out of memory" (EOutOfMemory); the library's warnings (a file cut short) are ignored.
QImage DecodeJpeg(QByteArrayView data, bool quantize, qint64 maxPixels = kJpegMaxPixels);

// Parses the header only; "JPEG error #%d" when the library refuses it.
void CheckJpegHeader(QByteArrayView data);

class TJPEGImage : public TGraphic {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    // Reads the stream to its end; a non-empty stream must hold a header the library accepts.
    void LoadFromStream(QIODevice& stream) override;
    // Decodes the pixels, quantized when the display has 8 bits per pixel or fewer.
    QImage AssignToBitmap() const override;

    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};
