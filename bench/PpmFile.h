// Reads a binary PPM (P6, maxval 255) into a 32-bit picture, as the snapshot holds it: the input
// of the whole-process tools that the side-by-side scripts time against ImageMagick.
#pragma once

#include <QImage>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ppm_detail {
// The header's numbers, skipping white space and comments; consumes one byte after the number.
inline bool ReadNumber(FILE* in, int& value) {
    int c = std::fgetc(in);
    while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(in);
        c = std::fgetc(in);
    }
    if (c < '0' || c > '9')
        return false;
    value = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(in))
        value = value * 10 + (c - '0');
    return true;
}
} // namespace ppm_detail

// A null picture when the file cannot be read as a binary PPM.
inline QImage ReadPpm(const char* name) {
    FILE* in = std::fopen(name, "rb");
    if (!in)
        return {};
    std::setvbuf(in, nullptr, _IOFBF, 1 << 20); // a few large reads, not thousands of small ones
    char magic[2];
    int width = 0, height = 0, maxval = 0;
    QImage picture;
    if (std::fread(magic, 1, 2, in) == 2 && std::memcmp(magic, "P6", 2) == 0 &&
        ppm_detail::ReadNumber(in, width) && ppm_detail::ReadNumber(in, height) &&
        ppm_detail::ReadNumber(in, maxval) && maxval == 255 && width > 0 && height > 0) {
        // Row by row into the picture's own memory: no copy of the whole file.
        picture = QImage(width, height, QImage::Format_RGB32);
        std::vector<uint8_t> row(size_t(width) * 3);
        for (int y = 0; y < height && !picture.isNull(); ++y) {
            if (std::fread(row.data(), 1, row.size(), in) != row.size()) {
                picture = QImage();
                break;
            }
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const uint8_t* p = row.data();
            for (int x = 0; x < width; ++x, p += 3)
                line[x] = qRgb(p[0], p[1], p[2]);
        }
    }
    std::fclose(in);
    return picture;
}
