// The JPEG writer over libjpeg-turbo: baseline JFIF with the library's default tables scaled for
// the quality, three components (YCbCr) or one (greyscale).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct JpegSettings {
    int quality = 50; // 0..100; libjpeg takes 0 as 1
    bool grayscale = false;
    bool smoothing = false; // governs decoding only; changes no byte written
};

// The JPEG file's bytes; "JPEG error #%d" on a fatal library error.
QByteArray EncodeJpeg(const QImage& picture, const JpegSettings& settings);

// Encodes and writes the whole buffer at once, replacing the file only once it is all written;
// "Cannot create file %s", "Stream write error".
void SaveJpegToFile(const QImage& picture, const JpegSettings& settings, const QString& fileName);
