// A whole process that assembles an animated GIF with the program's animated writer, for the
// side-by-side script: reads the frames as binary PPMs and writes them with a delay of 5
// centiseconds, looping for ever. Usage: animated_gif_save out.gif frame.ppm...
#include "PpmFile.h"
#include "codecs/gif/AnimatedGifWriter.h"

#include <QString>
#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: animated_gif_save out.gif frame.ppm...\n");
        return 2;
    }
    std::vector<QImage> frames;
    for (int i = 2; i < argc; ++i) {
        frames.push_back(ReadPpm(argv[i]));
        if (frames.back().isNull()) {
            std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[i]);
            return 1;
        }
    }
    try {
        WriteAnimatedGifFile(frames, TAnimatedGifOptions{5, 0}, QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
