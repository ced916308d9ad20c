// Decoding a 1920 x 1080 photograph: the JPEG picture kind (load, header check, conversion to a
// bitmap) beside libjpeg-turbo called directly on the same bytes with the same parameters.
#include "source/codecs/JPEGImage.h"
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
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
        std::vector<unsigned char> pixels(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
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
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&cinfo);
        const size_t stride = size_t(cinfo.output_width) * 4;
        auto* pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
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
