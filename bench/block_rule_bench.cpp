// The two readings of the block rule, without GL: the model compile's preparation (PrepareModel,
// its blocks in runs) and the model files' grid (TBlockGrid, a word per pixel), over the
// 1920 x 1080 photo as true colour (nearly every pixel a block) and as a paletted picture, and
// over a 1920 x 1080 picture that is mostly the key colour.
#include "engine/ModelCompile.h"
#include "mesh/BlockGrid.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The benchmark pictures' folder: VORRIN_BENCH_DATA_DIR when set, as for the bench scripts.
QString DataDir() {
    const QString dir = qEnvironmentVariable("VORRIN_BENCH_DATA_DIR");
    return dir.isEmpty() ? QStringLiteral(VORRIN_BENCH_DATA_DIR) : dir;
}

const QImage& Photo() {
    static const QImage photo = QImage(DataDir() + QStringLiteral("/photo.png"))
                                    .convertToFormat(QImage::Format_RGB32);
    return photo;
}

const QImage& PalettedPhoto() {
    static const QImage photo = Photo().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return photo;
}

// White with a black disc in the middle: a tenth of the pixels blocks.
const QImage& Sparse() {
    static const QImage sparse = [] {
        QImage image(1920, 1080, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPoint(960, 540), 200, 200);
        return image;
    }();
    return sparse;
}

void Prepare(benchmark::State& state, const QImage& (*picture)()) {
    const QImage& image = picture();
    if (image.isNull())
        state.SkipWithError("no photo.png: set VORRIN_BENCH_DATA_DIR");
    uint64_t blocks = 0;
    for (auto _ : state) {
        const TPreparedModelPtr model =
            PrepareModel(image, TModelValues{50, RGBToColor(128, 0, 128), RGBToColor(255, 255, 255)});
        blocks = PreparedBlocks(*model);
    }
    state.counters["blocks"] = double(blocks);
}

void Grid(benchmark::State& state, const QImage& (*picture)()) {
    const QImage& image = picture();
    if (image.isNull())
        state.SkipWithError("no photo.png: set VORRIN_BENCH_DATA_DIR");
    uint64_t blocks = 0;
    for (auto _ : state) {
        const TBlockGrid grid(image);
        blocks = grid.BlockCount();
        benchmark::DoNotOptimize(grid.Cell(0, 0));
    }
    state.counters["blocks"] = double(blocks);
}

} // namespace

BENCHMARK_CAPTURE(Prepare, photo, Photo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Prepare, paletted_photo, PalettedPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Prepare, sparse, Sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid, photo, Photo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid, paletted_photo, PalettedPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Grid, sparse, Sparse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
