// gif_animate: writes picture files as one looping animated GIF with the program's animated
// writer, as a whole process, so that bench/compare-export.sh can time it against ImageMagick.
// Usage: gif_animate DELAY_CENTISECONDS OUT.gif FRAME...
#include "export/codecs/AnimatedGifWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gif_animate DELAY_CENTISECONDS OUT.gif FRAME...\n");
        return 2;
    }
    std::vector<QImage> frames;
    for (int i = 3; i < argc; ++i) {
        QImage frame(QString::fromLocal8Bit(argv[i]));
        if (frame.isNull()) {
            std::fprintf(stderr, "gif_animate: cannot read %s\n", argv[i]);
            return 1;
        }
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    }
    try {
        WriteAnimatedGifFile(frames, {std::atoi(argv[1]), 0}, QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gif_animate: %s\n", error.what());
        return 1;
    }
    return 0;
}
