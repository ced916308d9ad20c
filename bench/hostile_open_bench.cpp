// Opening hostile pictures as Open does (registry, load, conversion), each in a child process of
// its own so that its time and peak memory are its own: GIF, JPEG and BMP files of a few bytes to
// a few megabytes that claim huge pictures, many scans or huge later frames. The time is the
// child's; its peak resident memory and the result (picture size or message) are shown beside it.
#include "support/HostileFiles.h"

#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/picture/PictureRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace HostileFiles;

namespace {

struct ChildReport {
    double seconds = 0;
    long peakKiB = 0;
    char result[120] = {};
};

// Opens the file in a child limited to `limitGiB` of address space (so that an unguarded reader
// fails instead of taking the machine) and returns its report.
ChildReport OpenInChild(const QString& path, int depth, int limitGiB) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const rlimit limit{rlim_t(limitGiB) << 30, rlim_t(limitGiB) << 30};
        setrlimit(RLIMIT_AS, &limit);
        alarm(120);
        SetDisplayDepth(depth);
        ChildReport report;
        const auto start = std::chrono::steady_clock::now();
        QString result;
        try {
            const QImage bitmap = LoadPictureFromFile(path)->AssignToBitmap();
            result = QStringLiteral("%1 x %2").arg(bitmap.width()).arg(bitmap.height());
        } catch (const Exception& e) {
            result = e.Message();
        } catch (const std::bad_alloc&) {
            result = QStringLiteral("bad_alloc");
        }
        report.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        report.peakKiB = usage.ru_maxrss;
        qstrncpy(report.result, result.toUtf8().constData(), sizeof report.result);
        (void)!write(fds[1], &report, sizeof report);
        _exit(0);
    }
    close(fds[1]);
    ChildReport report;
    const bool got = read(fds[0], &report, sizeof report) == ssize_t(sizeof report);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got)
        qstrncpy(report.result, "child died", sizeof report.result);
    return report;
}

void OpenHostile(benchmark::State& state, const char* name, std::function<QByteArray()> make,
                 int depth) {
    RegisterPictureFormats();
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const QByteArray bytes = make();
    file.write(bytes);
    file.close();
    ChildReport last;
    for (auto _ : state) {
        last = OpenInChild(path, depth, 6);
        state.SetIterationTime(last.seconds);
    }
    state.counters["file_KiB"] = double(bytes.size()) / 1024;
    state.counters["peak_MiB"] = double(last.peakKiB) / 1024;
    state.SetLabel(last.result);
}

#define HOSTILE(id, file, depth, ...)                                                              \
    BENCHMARK_CAPTURE(                                                                             \
        OpenHostile, id, file, [] { return __VA_ARGS__; }, depth)                                  \
        ->UseManualTime()                                                                          \
        ->Iterations(3)                                                                            \
        ->Unit(benchmark::kMillisecond)

HOSTILE(gif_65535_frame, "a.gif", 32,
        GifHeader(65535, 65535) + GifFrame(0, 0, 65535, 65535, false, 65535ull * 65535) +
            Bytes({0x3B}));
HOSTILE(gif_65535_interlaced, "b.gif", 32,
        GifHeader(65535, 65535) + GifFrame(0, 0, 65535, 65535, true, 16u << 20) + Bytes({0x3B}));
HOSTILE(gif_huge_later_frame, "c.gif", 32,
        GifHeader(64, 64) + GifFrame(0, 0, 64, 64, false, 4096) +
            GifFrame(0, 0, 65535, 65535, false, 65535ull * 65535) + Bytes({0x3B}));
HOSTILE(gif_8192_frame, "d.gif", 32,
        GifHeader(8192, 8192) + GifFrame(0, 0, 8192, 8192, false, 8192ull * 8192) + Bytes({0x3B}));
HOSTILE(gif_8192_frame_palette, "e.gif", 8,
        GifHeader(8192, 8192) + GifFrame(0, 0, 8192, 8192, false, 8192ull * 8192) + Bytes({0x3B}));
HOSTILE(gif_16384_offscreen_palette, "f.gif", 8,
        GifHeader(200, 100) + GifFrame(100, 50, 16384, 16384, false, 16384ull * 16384) +
            Bytes({0x3B}));
HOSTILE(jpeg_claims_30000, "a.jpg", 32, JpegClaiming(30000, 30000));
HOSTILE(jpeg_claims_46000, "b.jpg", 32, JpegClaiming(46000, 46000));
HOSTILE(jpeg_claims_16000, "c.jpg", 32, JpegClaiming(16000, 16000));
HOSTILE(jpeg_3000_scans_4096, "d.jpg", 32, ScanBomb(4096, 4096, 3000));
HOSTILE(jpeg_3000_scans_16384, "e.jpg", 32, ScanBomb(16384, 16000, 3000));
HOSTILE(bmp_1_x_2pow28, "a.bmp", 32, Bmp24(1, 1 << 28, 1024));

} // namespace

BENCHMARK_MAIN();
