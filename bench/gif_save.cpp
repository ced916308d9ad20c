// A whole process that does what a GIF save does, for the side-by-side scripts: reads a binary
// PPM (P6, maxval 255) into a 32-bit picture, as the snapshot holds it, and writes it with the
// program's GIF writer. Usage: gif_save in.ppm out.gif
#include "PpmFile.h"
#include "codecs/gif/GIFImage.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <exception>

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
        gif.Add(picture);
        gif.SaveToFile(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
