// Writing a 1920 x 1080 snapshot as JPEG: the program's writer (24-bit copy, encode into memory,
// hand over the bytes) beside libjpeg-turbo called directly on the same snapshot pixels.
#include "codecs/jpeg/JpegWriter.h"
#include "support/DirectJpeg.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// The snapshot as Save makes it: 32 bits per pixel, rows from the top.
const QImage& Snapshot(const char* name) {
    static QImage photo, screen;
    QImage& image = name[0] == 'p' ? photo : screen;
    if (image.isNull()) {
        image = QImage(QStringLiteral(VORRIN_BENCH_DATA_DIR "/") + QLatin1String(name))
                    .convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", name);
            std::exit(1);
        }
    }
    return image;
}

// libjpeg-turbo on the snapshot's own pixels, with the same parameters and no copy at all: its
// extended colour space reads the 32-bit pixels as they lie.
size_t EncodeDirect(const QImage& picture, int quality, bool grayscale) {
    return DirectJpegEncode(picture.constBits(), picture.width(), picture.height(),
                            int(picture.bytesPerLine()), 4, JCS_EXT_BGRX,
                            {quality, grayscale, false});
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"photo", "quality", "grey"});
    for (int photo : {1, 0})
        for (int quality : {50, 90})
            b->Args({photo, quality, 0});
    b->Args({1, 50, 1});
    b->Unit(benchmark::kMillisecond);
}

const QImage& Picture(const benchmark::State& state) {
    return Snapshot(state.range(0) ? "photo.png" : "screen.png");
}

void BM_WriterEncodeJpeg(benchmark::State& state) {
    const QImage& picture = Picture(state);
    JpegSettings settings;
    settings.quality = int(state.range(1));
    settings.grayscale = state.range(2) != 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray jpeg = EncodeJpeg(picture, settings);
        bytes = size_t(jpeg.size());
        benchmark::DoNotOptimize(jpeg.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriterEncodeJpeg)->Apply(Args);

void BM_LibjpegDirect(benchmark::State& state) {
    const QImage& picture = Picture(state);
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bytes = EncodeDirect(picture, int(state.range(1)), state.range(2) != 0));
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LibjpegDirect)->Apply(Args);

} // namespace

BENCHMARK_MAIN();
