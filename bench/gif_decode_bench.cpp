// GIF decoding speed: our reader (LoadFromStream + AssignToBitmap) against giflib's DGifSlurp on
// the same bytes: 1920 x 1080 GIFs made from the shared photo-like and screenshot-like pictures.
#include "codecs/gif/GIFImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>
// Guards the giflib half of the bench: without the header, the pixel check and the Giflib timings
// drop out and Ours still runs.
#define VORRIN_BENCH_GIFLIB 1
#endif

namespace {

// The GIF made from a shared picture, converted once per run into a temporary folder.
const QByteArray& PictureGif(const char* name) {
    // The library may enter a benchmark function several times to settle its iteration count, so
    // the bytes are kept by name and each picture goes through convert once.
    static QTemporaryDir dir;
    static std::map<std::string, QByteArray> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    const QString source = QStringLiteral(VORRIN_BENCH_DATA_DIR "/%1.png").arg(name);
    const QString target = dir.filePath(QStringLiteral("%1.gif").arg(name));
    QProcess::execute(QStringLiteral("convert"),
                      {source, QStringLiteral("-dither"), QStringLiteral("FloydSteinberg"),
                       QStringLiteral("-colors"), QStringLiteral("256"), target});
    // The exit status of convert is not looked at; a failed conversion shows here, as a target
    // that cannot be opened, and ends the whole run.
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(target));
        std::exit(1);
    }
    // Callers keep this reference while other names are added, which a std::map allows: an
    // insertion does not move its existing elements.
    return cache[name] = file.readAll();
}

void Ours(benchmark::State& state, const char* name) {
    const QByteArray& bytes = PictureGif(name);
    for (auto _ : state) {
        // QBuffer takes a non-const array; opened read-only, it leaves the cached bytes as they
        // are for the next round.
        QBuffer buffer(const_cast<QByteArray*>(&bytes));
        buffer.open(QIODevice::ReadOnly);
        TGIFImage gif;
        gif.LoadFromStream(buffer);
        // This step makes a bitmap, whereas DGifSlurp in Giflib stops at palette indices, so the
        // two timings do not end at the same product.
        QImage bitmap = gif.AssignToBitmap();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    // Counts compressed GIF bytes, not pixels; Giflib does the same, so the two rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

#ifdef VORRIN_BENCH_GIFLIB
struct MemoryReader {
    const QByteArray* bytes;
    qsizetype pos;
};

// Hands giflib at most what is left: with 10 bytes remaining and 255 asked for, it copies 10 and
// returns 10, and the next call returns 0. Giflib takes a short count as a failed read.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int size) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const qsizetype n = std::min<qsizetype>(size, reader->bytes->size() - reader->pos);
    std::memcpy(out, reader->bytes->constData() + reader->pos, size_t(n));
    reader->pos += n;
    return int(n);
}

void Giflib(benchmark::State& state, const char* name) {
    const QByteArray& bytes = PictureGif(name);
    for (auto _ : state) {
        // Made anew each round so that reading starts at byte 0; giflib holds only its address, so
        // it must outlive gif.
        MemoryReader reader{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
// Both readers must give the same pixels, or the figures compare different work.
void CheckSamePixels(benchmark::State& state, const char* name) {
    const QByteArray& bytes = PictureGif(name);
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    buffer.open(QIODevice::ReadOnly);
    TGIFImage ours;
    ours.LoadFromStream(buffer);
    MemoryReader reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    DGifSlurp(gif);
    const SavedImage& image = gif->SavedImages[0];
    const qsizetype count = qsizetype(image.ImageDesc.Width) * image.ImageDesc.Height;
    // Compares the first frame's palette indices, one byte a pixel; colour tables are not
    // compared.
    const QByteArray& pixels = ours.Frames().front().pixels;
    // The size test comes first so that memcmp runs only when both sides hold count bytes.
    const bool same = pixels.size() == count &&
                      std::memcmp(pixels.constData(), image.RasterBits, size_t(count)) == 0;
    // Frees RasterBits, so the comparison has to be finished by now.
    DGifCloseFile(gif, &error);
    for (auto _ : state)
        if (!same)
            state.SkipWithError("the readers disagree");
}
// Registered ahead of the timings, so by default the checks run first; a mismatch marks the
// check's own line and the timings still follow.
BENCHMARK_CAPTURE(CheckSamePixels, photo, "photo")->Iterations(1);
BENCHMARK_CAPTURE(CheckSamePixels, screen, "screen")->Iterations(1);
BENCHMARK_CAPTURE(Giflib, photo, "photo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, screen, "screen")->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_CAPTURE(Ours, photo, "photo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, screen, "screen")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
