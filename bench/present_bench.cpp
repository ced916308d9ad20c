// The cost of presenting a frame: DrawScene of a small relief with the window shown (drawn and
// put on screen) against the same frame with the window hidden (drawn only). Run it under a
// display with a window manager (tests/support/with-display); the pairs run interleaved.
#include "BenchMainWindow.h"
#include "ui/shell/Application.h"
#include "ui/shell/Startup.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {
// A 60 x 20 relief: a word's size.
QImage SmallRelief() {
    QImage picture(60, 20, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    for (int i = 4; i < 16; ++i)
        for (int j = 4; j < 56; ++j)
            if ((j / 6) % 2 == 0)
                picture.setPixel(j, i, qRgb(200, 30, 40));
    return picture;
}

void Show(bool shown) {
    if (shown)
        MainForm->show();
    else
        MainForm->hide();
    WaitMainFormExposed(shown);
}

void BM_Frame(benchmark::State& state) {
    Show(state.range(0) != 0);
    for (auto _ : state)
        MainForm->DrawScene();
}
BENCHMARK(BM_Frame)
    ->ArgName("shown")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Medians of interleaved rounds: hidden, shown, hidden, shown, ...
void ReportRatio() {
    constexpr int kRounds = 9, kFrames = 60;
    std::vector<double> hidden, shown;
    for (int round = 0; round < kRounds; ++round)
        for (bool show : {false, true}) {
            Show(show);
            QElapsedTimer timer;
            timer.start();
            for (int k = 0; k < kFrames; ++k)
                MainForm->DrawScene();
            (show ? shown : hidden).push_back(double(timer.nsecsElapsed()) / kFrames / 1e6);
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double h = median(hidden), s = median(shown);
    std::printf("frame of a small relief, medians of %d interleaved rounds of %d frames: hidden "
                "%.2f ms, shown %.2f ms, shown / hidden %.2f (goal <= 1.2)\n",
                kRounds, kFrames, h, s, s / h);
}
} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TPrintedMessages messages;
    CreateWindows();
    Show(true);
    if (!MakeMainFormCurrent())
        return 1;
    MainForm->ModelPicture() = SmallRelief();
    MainForm->BuildModel();
    ReportRatio();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWindows();
    return 0;
}
