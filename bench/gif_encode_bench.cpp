// GIF writer speed on the two 1920 x 1080 benchmark pictures: the whole conversion and file write,
// the conversion (quantise and dither) alone, and the LZW stage alone beside giflib's EGifPutLine
// on the same indices.
#include "codecs/gif/LzwEncoder.h"
#include "codecs/gif/GIFImage.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>
// Without giflib's header only the Lzw/giflib benchmarks are left out.
#define VORRIN_BENCH_GIFLIB 1
#endif

namespace {

struct Picture {
    const char* name;
    QImage image;           // as a snapshot holds it: 32 bits a pixel
    TGIFImage::Frame frame; // the writer's frame of it, for the LZW stage
};

// Benchmarks are registered with pointers to these elements, so the vector must not grow once
// registration has begun.
std::vector<Picture>& Pictures() {
    static std::vector<Picture> pictures;
    return pictures;
}

QString DataDir() {
    // Only an unset variable falls back to the compiled-in folder; one set to nothing is used as
    // it stands.
    const char* dir = std::getenv("VORRIN_BENCH_DATA_DIR");
    return QString::fromLocal8Bit(dir ? dir : VORRIN_BENCH_DATA_DIR);
}

void GifWrite(benchmark::State& state, const Picture* picture) {
    QTemporaryDir dir;
    const QString name = dir.filePath("out.gif");
    for (auto _ : state) {
        // A new object each round keeps frames from piling up; the same output file is replaced
        // every time.
        TGIFImage gif;
        gif.Add(picture->image);
        gif.SaveToFile(name);
    }
    // An item is a pixel, 1920 x 1080 = 2073600 a round. The 64-bit iteration count stands first,
    // so the whole product is worked out in 64 bits.
    state.SetItemsProcessed(state.iterations() * picture->image.width() * picture->image.height());
}

// The conversion alone: quantise and dither into a frame, no LZW and no file.
void Add(benchmark::State& state, const Picture* picture) {
    for (auto _ : state) {
        TGIFImage gif;
        gif.Add(picture->image);
        benchmark::DoNotOptimize(gif.Frames().data());
    }
    // The two flags turn pixels per round into time per pixel, in seconds: 10 ms for 2073600
    // pixels gives about 4.8e-9, which the console prints with an n suffix.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(picture->image.width()) * picture->image.height(),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * picture->image.width() * picture->image.height());
}

void LzwOurs(benchmark::State& state, const Picture* picture) {
    const TGIFImage::Frame& frame = picture->frame;
    QByteArray out;
    for (auto _ : state) {
        // Emptied each round, so the bytes counter read after the loop is the size of one
        // encoding, not a running sum.
        out.clear();
        AppendLzwImageData(out, reinterpret_cast<const uint8_t*>(frame.pixels.constData()),
                           size_t(frame.pixels.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.SetItemsProcessed(state.iterations() * frame.pixels.size());
}

#ifdef VORRIN_BENCH_GIFLIB
// Giflib's write callback: UserData is the vector passed to EGifOpen, and returning the full
// length tells giflib that the write succeeded.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

void LzwGiflib(benchmark::State& state, const Picture* picture) {
    const TGIFImage::Frame& frame = picture->frame;
    // Reads 256 entries whatever the picture uses, so the frame's colour table must hold that
    // many.
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[size_t(i)] = {uint8_t(qRed(frame.localColorTable[i])),
                             uint8_t(qGreen(frame.localColorTable[i])),
                             uint8_t(qBlue(frame.localColorTable[i]))};
    QByteArray pixels = frame.pixels; // EGifPutLine takes a non-const line
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Clearing a vector keeps its capacity, so later rounds seldom pay for growth.
        out.clear();
        int error = 0;
        GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
        ColorMapObject* map = GifMakeMapObject(256, colors.data());
        // No global colour map is given; the colours go out with the image descriptor as a local
        // table. The descriptors must precede the pixel lines.
        EGifPutScreenDesc(gif, frame.width, frame.height, 8, 0, nullptr);
        EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, map);
        // The first data() call gives pixels a buffer of its own, since the copy shared the
        // frame's; later rounds copy nothing.
        auto* line = reinterpret_cast<GifPixelType*>(pixels.data());
        for (int y = 0; y < frame.height; ++y)
            EGifPutLine(gif, line + qsizetype(y) * frame.width, frame.width);
        // Writes the trailer and frees gif, so out is complete only after this. The map is freed
        // separately because giflib made its own copy.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        benchmark::DoNotOptimize(out.data());
    }
    // Includes giflib's header, descriptors and the 256 x 3 = 768 bytes of colour table besides
    // the LZW data.
    state.counters["bytes"] = double(out.size());
    state.SetItemsProcessed(state.iterations() * frame.pixels.size());
}
#endif

} // namespace

// Loads and converts both pictures before anything is timed, so a missing one ends the run with
// status 1 and no figures.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const char* name : {"photo", "screen"}) {
        Picture picture{name, QImage(QDir(DataDir()).filePath(QString(name) + ".png")), {}};
        if (picture.image.isNull()) {
            std::fprintf(stderr, "cannot read %s.png in %s\n", name, qPrintable(DataDir()));
            return 1;
        }
        picture.image = picture.image.convertToFormat(QImage::Format_RGB32);
        TGIFImage gif;
        gif.Add(picture.image);
        // Copied out because gif ends with this turn of the loop; the LZW benchmarks thus encode
        // indices made by the same Add that is timed.
        picture.frame = gif.Frames().at(0);
        Pictures().push_back(std::move(picture));
    }
    // A second loop, not part of the first: another push_back could move the elements and leave
    // registered pointers dangling.
    for (const Picture& picture : Pictures()) {
        const std::string name = picture.name;
        benchmark::RegisterBenchmark(("GifWrite/" + name).c_str(), GifWrite, &picture)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Add/" + name).c_str(), Add, &picture)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Lzw/ours/" + name).c_str(), LzwOurs, &picture)
            ->Unit(benchmark::kMillisecond);
#ifdef VORRIN_BENCH_GIFLIB
        benchmark::RegisterBenchmark(("Lzw/giflib/" + name).c_str(), LzwGiflib, &picture)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
