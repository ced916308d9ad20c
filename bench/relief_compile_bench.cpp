// The relief of one picture file, headless (EGL, no display): the time to build list 1, the
// memory it keeps and the build's peak, and the time of a frame. Three ways to hold the same
// blocks, run one at a time (one process per way, so that each starts from the same memory):
//   list       the program's build (PrepareModel, then CompilePreparedModel);
//   immediate  list 1 compiled with one GL call per colour and vertex, as the build once did;
//   buffer     no list: the blocks' quads (FillBlockQuads) in one vertex buffer, drawn every
//              frame by one glDrawArrays.
// Usage: relief_compile_bench PICTURE list|immediate|buffer [FRAMES]
#include "ProcStatus.h"
#include "engine/HeadlessContext.h"
#include "engine/ModelBuilder.h"
#include "engine/blocks/PixelBlocks.h"
#include "engine/ModelCompile.h"
#include "engine/SceneDraw.h"
#include "codecs/picture/Graphic.h"
#include "codecs/picture/PictureRegistry.h"
#include "support/ImmediateBlocks.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Sets the peak of the resident set back to what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

const TModelValues kValues{50, RGBToColor(128, 128, 128), RGBToColor(0, 0, 0)};

// The blocks in buffers of up to kBufferBlocks each: llvmpipe fails on a draw from a buffer of
// more than 2 GB.
constexpr size_t kBufferBlocks = size_t(1) << 18;

struct TBuffer {
    std::vector<GLuint> Names;
    std::vector<GLsizei> Vertices;
};

template <class F> F Proc(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

TBuffer FillBuffer(const QImage& picture) {
    const double zb = double(-int64_t(kValues.Length)) / 10.0;
    const ShadeColors shade = ShadeColors::FromColor(kValues.Shade);
    TBuffer buffer;
    std::vector<float> vertices;
    vertices.reserve(kBufferBlocks * kBlockFloats);
    const auto upload = [&] {
        if (vertices.empty())
            return;
        GLuint name = 0;
        Proc<PFNGLGENBUFFERSPROC>("glGenBuffers")(1, &name);
        Proc<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_ARRAY_BUFFER, name);
        Proc<PFNGLBUFFERDATAPROC>("glBufferData")(GL_ARRAY_BUFFER,
                                                  GLsizeiptr(vertices.size() * sizeof(float)),
                                                  vertices.data(), GL_STATIC_DRAW);
        buffer.Names.push_back(name);
        buffer.Vertices.push_back(GLsizei(vertices.size() / kVertexFloats));
        vertices.clear();
    };
    float block[kBlockFloats];
    TPixelBlocks(picture).ForEachBlock([&](int j, int i, TColor pixel) {
        FillBlockQuads(j, i, zb, pixel, shade, block);
        vertices.insert(vertices.end(), block, block + kBlockFloats);
        if (vertices.size() == vertices.capacity())
            upload();
    });
    upload();
    return buffer;
}

// DrawFrame's frame with the vertex buffer in place of list 1.
void DrawBufferFrame(const TBuffer& buffer) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glPushMatrix();
    glTranslatef(0, 0, -30);
    glRotatef(180, 0, 0, 1);
    glRotatef(180, 0, 1, 0);
    static const auto bind = Proc<PFNGLBINDBUFFERPROC>("glBindBuffer");
    for (size_t k = 0; k < buffer.Names.size(); ++k) {
        bind(GL_ARRAY_BUFFER, buffer.Names[k]);
        glInterleavedArrays(GL_C3F_V3F, 0, nullptr);
        glDrawArrays(GL_QUADS, 0, buffer.Vertices[k]);
    }
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
    glFinish();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PICTURE list|immediate|buffer [FRAMES]\n", argv[0]);
        return 2;
    }
    const std::string way = argv[2];
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterPictureFormats();
    const QImage picture = LoadPictureFromFile(QString::fromLocal8Bit(argv[1]))->AssignToBitmap();
    THeadlessContext context;
    if (!context.Create() || !context.Resize(1200, 800)) {
        std::fprintf(stderr, "%s\n", qPrintable(context.Error()));
        return 1;
    }
    ApplyProjection(TProjectionValues{true, 1200, 800});
    glFinish();

    const uint64_t blocks = TPixelBlocks(picture).CountBlocks();
    const double before = StatusMB("VmRSS:");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    TBuffer buffer;
    if (way == "list") {
        const TPreparedModelPtr model = PrepareModel(picture, kValues);
        CompilePreparedModel(*model);
    } else if (way == "immediate") {
        ApplyBackground(kValues.Background);
        ImmediateBlocks::Compile(picture, kValues);
    } else if (way == "buffer") {
        ApplyBackground(kValues.Background);
        buffer = FillBuffer(picture);
    } else {
        std::fprintf(stderr, "unknown way %s\n", way.c_str());
        return 2;
    }
    glFinish();
    const double build = Seconds(start);
    const double after = StatusMB("VmRSS:"), peak = StatusMB("VmHWM:");

    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const auto frameStart = std::chrono::steady_clock::now();
        if (way == "buffer")
            DrawBufferFrame(buffer);
        else
            DrawFrame(TViewState{}, TFogValues{});
        times.push_back(Seconds(frameStart));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-9s %dx%d %9llu blocks  build %7.3f s  frame %7.4f s (median of %d)  "
                "rss %7.1f MB (kept %6.1f MB, %5.0f B/block; peak %6.1f MB, %5.0f B/block)\n",
                way.c_str(), picture.width(), picture.height(),
                static_cast<unsigned long long>(blocks), build, times[times.size() / 2], frames,
                after, after - before, (after - before) * 1048576.0 / double(std::max<uint64_t>(blocks, 1)),
                peak - before, (peak - before) * 1048576.0 / double(std::max<uint64_t>(blocks, 1)));
    return 0;
}
