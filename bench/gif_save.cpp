// A whole process that does what a GIF save does, for the side-by-side scripts: reads a binary
// PPM (P6, maxval 255) into a 32-bit picture, as the snapshot holds it, and writes it with the
// program's GIF writer. Usage: gif_save in.ppm out.gif
#include "source/codecs/GIFImage.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// The header's numbers, skipping white space and comments.
bool ReadNumber(FILE* in, int& value) {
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
    return true; // the one white-space byte after the number is consumed
}

QImage ReadPpm(const char* name) {
    FILE* in = std::fopen(name, "rb");
    if (!in)
        return {};
    char magic[2];
    int width = 0, height = 0, maxval = 0;
    QImage picture;
    if (std::fread(magic, 1, 2, in) == 2 && std::memcmp(magic, "P6", 2) == 0 &&
        ReadNumber(in, width) && ReadNumber(in, height) && ReadNumber(in, maxval) &&
        maxval == 255) {
        std::vector<uint8_t> row(size_t(width) * 3);
        picture = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            if (std::fread(row.data(), 1, row.size(), in) != row.size()) {
                picture = QImage();
                break;
            }
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        }
    }
    std::fclose(in);
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gif_save in.ppm out.gif\n");
        return 2;
    }
    const QImage picture = ReadPpm(argv[1]);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[1]);
        return 1;
    }
    try {
        TGIFImage gif;
        gif.SetColorReduction(TGIFImage::rmQuantizeWindows);
        gif.SetDitherMode(TGIFImage::dmFloydSteinberg);
        gif.Add(picture);
        gif.SaveToFile(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
