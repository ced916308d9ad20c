// Decoding a 1920 x 1080 photograph: the JPEG picture kind (load, header check, conversion to a
// bitmap) beside libjpeg-turbo called directly on the same bytes with the same parameters.
#include "codecs/jpeg/JPEGImage.h"
#include "support/DirectJpeg.h"

#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

// The photograph compressed at quality 75, made once with libjpeg.
const QByteArray& PhotoJpeg() {
    static const QByteArray bytes = [] {
        const QImage photo = QImage(QStringLiteral(VORRIN_BENCH_DATA_DIR "/photo.png"))
                                 .convertToFormat(QImage::Format_RGB888);
        if (photo.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", VORRIN_BENCH_DATA_DIR "/photo.png");
            std::exit(1);
        }
        return DirectJpegEncode(photo, {75, false, false});
    }();
    return bytes;
}

void BM_LibjpegDirect(benchmark::State& state) {
    const QByteArray& bytes = PhotoJpeg();
    for (auto _ : state) {
        DirectJpegDecoder decoder(bytes, JCS_RGB);
        const size_t stride = size_t(decoder.Width()) * size_t(decoder.Components());
        std::vector<unsigned char> pixels(stride * size_t(decoder.Height()));
        decoder.ReadRows(pixels.data(), stride);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel("1920x1080 q75, RGB");
}
BENCHMARK(BM_LibjpegDirect)->Unit(benchmark::kMillisecond);

// The same into 32-bit rows of the layout the source picture keeps (blue, green, red, pad), in an
// uninitialised buffer: the floor of a decoder that writes the bitmap's rows directly.
void BM_LibjpegDirectBGRX(benchmark::State& state) {
    const QByteArray& bytes = PhotoJpeg();
    for (auto _ : state) {
        DirectJpegDecoder decoder(bytes, JCS_EXT_BGRX);
        const size_t stride = size_t(decoder.Width()) * 4;
        auto* pixels = static_cast<unsigned char*>(std::malloc(stride * size_t(decoder.Height())));
        decoder.ReadRows(pixels, stride);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.SetLabel("1920x1080 q75, BGRX");
}
BENCHMARK(BM_LibjpegDirectBGRX)->Unit(benchmark::kMillisecond);

void BM_TJPEGImageOpen(benchmark::State& state) {
    const QByteArray& bytes = PhotoJpeg();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TJPEGImage image;
        image.LoadFromStream(buffer);
        const QImage bitmap = image.AssignToBitmap();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.SetLabel("load + header + decode to RGB32");
}
BENCHMARK(BM_TJPEGImageOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
