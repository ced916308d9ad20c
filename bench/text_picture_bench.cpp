// Where the time of a long text at a large size goes, each part apart: measuring its extent,
// drawing its picture (as shipped, and as one drawText call draws it, the way it was drawn
// before), and compiling the picture's blocks into the model. Lengths 250 to 4000 characters at
// 54 pt, of prose and of wide letters; the time per character shows which part grows faster
// than the length. Needs an X display with GL (run it under tests/support/with-display).
#include "BenchMainWindow.h"
#include "ui/shell/Application.h"
#include "ui/shell/Startup.h"
#include "engine/TextPicture.h"

#include <GL/gl.h>
#include <QFontMetrics>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
const char* const kTexts[] = {"The quick brown fox jumps over the lazy dog. ", "WWWWMMMM"};

QString Text(int kind, int64_t length) {
    const QString piece = QString::fromLatin1(kTexts[kind]);
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(qsizetype(length));
    return text;
}

QFont Font() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(72); // 54 pt at 96 dpi
    return font;
}

// The picture as one drawText call draws it.
QImage DrawnWhole(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QImage picture(metrics.horizontalAdvance(text) + 2, metrics.height() + 2,
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    QFont drawing = font;
    drawing.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&picture);
    painter.setFont(drawing);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.drawText(QPointF(1, 1 + metrics.ascent()), text);
    return picture;
}

void PerCharacter(benchmark::State& state) {
    state.counters["chars"] = double(state.range(1));
    state.counters["us_per_char"] = benchmark::Counter(
        double(state.range(1)) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Extent(benchmark::State& state) {
    const QString text = Text(int(state.range(0)), state.range(1));
    const QFont font = Font();
    for (auto _ : state)
        benchmark::DoNotOptimize(QFontMetrics(font).horizontalAdvance(text));
    PerCharacter(state);
}

void BM_TextPicture(benchmark::State& state) {
    const QString text = Text(int(state.range(0)), state.range(1));
    const QFont font = Font();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPicture(text, font, clBlack));
    PerCharacter(state);
}

void BM_DrawnWhole(benchmark::State& state) {
    const QString text = Text(int(state.range(0)), state.range(1));
    const QFont font = Font();
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawnWhole(text, font));
    PerCharacter(state);
}

void BM_BuildModel(benchmark::State& state) {
    MainForm->ModelPicture() = TextPicture(Text(int(state.range(0)), state.range(1)), Font(),
                                           clBlack);
    for (auto _ : state) {
        MainForm->BuildModel();
        glFinish();
    }
    PerCharacter(state);
    MainForm->ModelPicture() = QImage();
    MainForm->BuildModel();
}

void Lengths(benchmark::internal::Benchmark* b, int64_t longest) {
    for (int kind = 0; kind < 2; ++kind)
        for (int64_t length = 250; length <= longest; length *= 2)
            b->Args({kind, length});
    b->ArgNames({"wide", "length"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Extent)->Apply([](auto* b) { Lengths(b, 4000); });
BENCHMARK(BM_TextPicture)->Apply([](auto* b) { Lengths(b, 4000); });
// The whole line's fill takes a minute at 2000 wide letters: 1000 shows the growth.
BENCHMARK(BM_DrawnWhole)->Apply([](auto* b) { Lengths(b, 1000); });
BENCHMARK(BM_BuildModel)->Apply([](auto* b) { Lengths(b, 4000); });
} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TPrintedMessages messages;
    CreateWindows();
    ShowMainForm();
    if (!MakeMainFormCurrent())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWindows();
    return 0;
}
