// The model builder against a bare loop of the same GL calls, the frame time of DrawScene, and
// the display list's memory per block. Needs an X display with GL (run it under
// tests/support/with-display).
#include "BenchMainWindow.h"
#include "ui/shell/Application.h"
#include "ui/shell/Startup.h"
#include "engine/ModelBuilder.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <string>

namespace {
constexpr int kSide = 1000;

// Every pixel but the key pixel (0, 0) a block, or every second one (a checkerboard).
QImage Picture(bool half) {
    QImage picture(kSide, kSide, QImage::Format_RGB32);
    for (int i = 0; i < kSide; ++i) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(i));
        for (int j = 0; j < kSide; ++j)
            line[j] = half && (i + j) % 2 == 0 ? qRgb(255, 255, 255) : qRgb(200, 30, 40);
    }
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    return picture;
}

int64_t Blocks(bool half) {
    return half ? int64_t(kSide) * kSide / 2 : int64_t(kSide) * kSide - 1;
}

// The calls BuildModel makes for a block, with no picture to read and no key to compare.
void BareBlock(float x0, float x1, float y0, float y1, float z) {
    glBegin(GL_QUAD_STRIP);
    glColor3f(0.8f, 0.1f, 0.2f);
    glVertex3f(x0, y1, 0);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y1, z);
    glColor3f(0.5f, 0, 0.5f);
    glVertex3f(x1, y0, z);
    glVertex3f(x0, y1, z);
    glColor3f(0.8f, 0.1f, 0.2f);
    glVertex3f(x0, y0, z);
    glVertex3f(x0, y1, 0);
    glColor3f(0.5f, 0, 0.5f);
    glVertex3f(x0, y0, 0);
    glEnd();
    glBegin(GL_QUADS);
    glColor3f(0.4f, 0, 0.4f);
    glVertex3f(x0, y1, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
    glBegin(GL_QUADS);
    glColor3f(0.6f, 0, 0.4f);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y0, z);
    glVertex3f(x0, y0, z);
    glEnd();
}

void BareList(bool half) {
    glNewList(1, GL_COMPILE);
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            if ((i | j) != 0 && !(half && (i + j) % 2 == 0))
                BareBlock(float(j / 10.0), float((j + 1) / 10.0), float(i / 10.0),
                          float((i + 1) / 10.0), -5.0f);
    glEndList();
}

void Empty() {
    MainForm->ModelPicture() = QImage();
    MainForm->BuildModel();
}

void BM_BuildModel(benchmark::State& state) {
    const bool half = state.range(0);
    MainForm->ModelPicture() = Picture(half);
    for (auto _ : state) {
        MainForm->BuildModel();
        glFinish();
    }
    state.counters["blocks/s"] =
        benchmark::Counter(double(Blocks(half)), benchmark::Counter::kIsIterationInvariantRate);
    Empty();
}
BENCHMARK(BM_BuildModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLoop(benchmark::State& state) {
    const bool half = state.range(0);
    MainForm->Surface()->MakeCurrent();
    for (auto _ : state) {
        BareList(half);
        glFinish();
    }
    state.counters["blocks/s"] =
        benchmark::Counter(double(Blocks(half)), benchmark::Counter::kIsIterationInvariantRate);
    Empty();
}
BENCHMARK(BM_BareLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawScene(benchmark::State& state) {
    const bool half = state.range(0);
    MainForm->ModelPicture() = Picture(half);
    MainForm->BuildModel();
    for (auto _ : state)
        MainForm->DrawScene();
    Empty();
}
BENCHMARK(BM_DrawScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "VmRSS:" (the resident set now) or "VmHWM:" (its peak so far) of /proc/self/status.
uint64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoull(line.substr(field.size())) * 1024;
    return 0;
}

// The growth of the resident set over a list of a million blocks, per block.
void ReportListMemory() {
    const QImage picture = Picture(false);
    Empty();
    glFinish();
    const uint64_t before = StatusBytes("VmRSS:");
    MainForm->ModelPicture() = picture;
    MainForm->BuildModel();
    glFinish();
    const uint64_t after = StatusBytes("VmRSS:"), peak = StatusBytes("VmHWM:");
    const double blocks = double(Blocks(false));
    std::printf("display list of %.0f blocks: %.1f bytes per block kept, %.1f at the peak of "
                "the build; kDisplayListBytesPerBlock = %llu\n",
                blocks, double(after - before) / blocks, double(peak - before) / blocks,
                static_cast<unsigned long long>(kDisplayListBytesPerBlock));
    Empty();
}
} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TPrintedMessages messages;
    CreateWindows();
    ShowMainForm();
    if (!MakeMainFormCurrent())
        return 1;
    ReportListMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWindows();
    return 0;
}
