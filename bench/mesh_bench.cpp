// The model writers through the library: the 1920 x 1080 photo (nearly every pixel a block) as
// STL and as the coloured formats, and a 200 x 50 text relief, whose counters show how far
// merging brings it below 12 triangles a block.
#include "mesh/BlockGrid.h"
#include "outputs/ModelFile.h"
#include "mesh/ReliefMesh.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QImage& Photo() {
    static const QImage photo = QImage(QStringLiteral(VORRIN_BENCH_DATA_DIR "/photo.png"))
                                    .convertToFormat(QImage::Format_RGB32);
    return photo;
}

// Black text on white, 200 x 50, without anti-aliasing as the program draws a text.
const QImage& Text() {
    static const QImage text = [] {
        QImage image(200, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(1, 1, 198, 48), Qt::AlignCenter, QStringLiteral("Vorrin"));
        return image;
    }();
    return text;
}

void Write(benchmark::State& state, const QImage& picture, const char* extension) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("relief.") + QLatin1String(extension));
    for (auto _ : state)
        WriteMeshFile(picture, TMeshOptions{}, path);
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

// Triangles against the 12 a block of unmerged cubes takes.
void Count(benchmark::State& state, const QImage& picture, TReliefMesh::TColors colors) {
    const TBlockGrid grid(picture);
    uint64_t triangles = 0;
    for (auto _ : state) {
        TReliefMesh mesh(grid, TMeshShape{}, colors); // 1 mm pixels, 50 mm deep
        triangles = mesh.TriangleCount();
    }
    state.counters["blocks"] = double(grid.BlockCount());
    state.counters["triangles"] = double(triangles);
    state.counters["fewer_than_12_per_block"] =
        12.0 * double(grid.BlockCount()) / double(triangles);
}

} // namespace

BENCHMARK_CAPTURE(Write, photo_stl, Photo(), "stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, photo_ply, Photo(), "ply")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Write, photo_3mf, Photo(), "3mf")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Write, text_stl, Text(), "stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, text_3mf, Text(), "3mf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, text_without_colours, Text(), TReliefMesh::TColors::Ignored)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, text_with_colours, Text(), TReliefMesh::TColors::Kept)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, photo_with_colours, Photo(), TReliefMesh::TColors::Kept)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts for the text relief
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
