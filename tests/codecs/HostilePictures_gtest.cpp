// Hostile pictures: files of a few bytes to a few megabytes that claim huge pictures, many scans
// or huge later frames. Each is opened as Open opens a file (registry, load, conversion) in a
// child process of its own, so that the peak memory measured is that case's alone; each must give
// its picture or its error quickly and within a bounded amount of memory.
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/jpeg/JPEGImage.h"
#include "codecs/picture/PictureRegistry.h"
#include "codecs/PixelBudget.h"
#include "support/HostileFiles.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace HostileFiles;

namespace {

// --- running a case in a child --------------------------------------------------------------

struct Outcome {
    QString result; // "W x H" of the picture, or the error's message
    double seconds = 0;
    long peakKiB = 0;
};

// Opens the file as Open does, in a child process, and reports what came of it.
Outcome OpenInChild(const QString& fileName, int displayDepth) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {QStringLiteral("pipe failed")};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        SetDisplayDepth(displayDepth);
        QString result;
        const auto start = std::chrono::steady_clock::now();
        try {
            const QImage bitmap = LoadPictureFromFile(fileName)->AssignToBitmap();
            result = QStringLiteral("%1 x %2").arg(bitmap.width()).arg(bitmap.height());
        } catch (const Exception& e) {
            result = e.Message();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const QByteArray report =
            QStringLiteral("%1\n%2\n%3").arg(seconds).arg(usage.ru_maxrss).arg(result).toUtf8();
        (void)!write(pipeFds[1], report.constData(), size_t(report.size()));
        _exit(0);
    }
    close(pipeFds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, qsizetype(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const QList<QByteArray> lines = report.split('\n');
    if (lines.size() < 3)
        return {QStringLiteral("child ended without a report (status %1)").arg(status)};
    return {QString::fromUtf8(lines[2]), lines[0].toDouble(), lines[1].toLong()};
}

struct HostileCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> bytes;
    int displayDepth;
    const char* expected; // the picture's "W x H", or the message
    long maxPeakMiB;      // a generous bound on the child's peak memory
};

// The test binary itself takes a few megabytes; each bound is far below what the unguarded
// readers took (gigabytes) and far above what each case needs.
const HostileCase kCases[] = {
    {"GIF of one 65535 x 65535 frame, 1.5 MB of data", "bomb.gif",
     [] {
         return GifHeader(65535, 65535) + GifFrame(0, 0, 65535, 65535, false, 65535ull * 65535) +
                Bytes({0x3B});
     },
     32, "Out of memory", 64},
    {"interlaced GIF of one 65535 x 65535 frame", "interlaced.gif",
     [] {
         return GifHeader(65535, 65535) + GifFrame(0, 0, 65535, 65535, true, 4u << 20) +
                Bytes({0x3B});
     },
     32, "Out of memory", 64},
    {"GIF with a huge frame after a small first one", "later.gif",
     [] {
         return GifHeader(64, 64) + GifFrame(0, 0, 64, 64, false, 64 * 64) +
                GifFrame(0, 0, 65535, 65535, false, 65535ull * 65535) + Bytes({0x3B});
     },
     32, "64 x 64", 64},
    {"the same on a palette display", "later8.gif",
     [] {
         return GifHeader(64, 64) + GifFrame(0, 0, 64, 64, false, 64 * 64) +
                GifFrame(0, 0, 65535, 65535, false, 65535ull * 65535) + Bytes({0x3B});
     },
     8, "64 x 64", 64},
    {"GIF frame of 8192 x 8192 within the budget, 30 KB", "big.gif",
     [] {
         return GifHeader(8192, 8192) + GifFrame(0, 0, 8192, 8192, false, 8192ull * 8192) +
                Bytes({0x3B});
     },
     32, "8192 x 8192", 400},
    {"GIF frame of 16384 x 16384 mostly off a small screen, palette display", "offscreen.gif",
     [] {
         return GifHeader(200, 100) + GifFrame(100, 50, 16384, 16384, false, 16384ull * 16384) +
                Bytes({0x3B});
     },
     8, "200 x 100", 600},
    {"GIF frame of 16384 x 16384 on a palette display", "big8.gif",
     [] {
         return GifHeader(16384, 16384) + GifFrame(0, 0, 16384, 16384, false, 16384ull * 16384) +
                Bytes({0x3B});
     },
     8, "16384 x 16384", 600},
    {"GIF screen of 65535 x 65535 with a small frame", "screen.gif",
     [] { return GifHeader(65535, 65535) + GifFrame(0, 0, 16, 16, false, 256) + Bytes({0x3B}); },
     32, "Out of memory", 64},
    {"JPEG of 633 bytes claiming 30000 x 30000", "claim30000.jpg",
     [] { return JpegClaiming(30000, 30000); }, 32, "Out of memory", 64},
    {"JPEG claiming 46000 x 46000", "claim46000.jpg", [] { return JpegClaiming(46000, 46000); }, 32,
     "Out of memory", 64},
    // Its quantizer's first pass runs over every row before the picture comes out; it is no scan.
    {"colour JPEG of 8000 x 8000 cut short, palette display", "colour.jpg",
     [] { return JpegClaiming(8000, 8000, true); }, 8, "8000 x 8000", 500},
    {"progressive JPEG of 3000 scans over 4096 x 4096", "scans.jpg",
     [] { return ScanBomb(4096, 4096, 3000); }, 32, "JPEG image has too many scans", 300},
    {"progressive JPEG of 3000 scans over 16384 x 16000", "scans-big.jpg",
     [] { return ScanBomb(16384, 16000, 3000); }, 32, "JPEG image has too many scans", 2600},
    {"BMP of 1 x 2^28 pixels in 1 KB", "tall.bmp", [] { return Bmp24(1, 1 << 28, 1024); }, 32,
     "1 x 268435456", 64},
    {"BMP of 65536 x 65536 pixels", "wide.bmp", [] { return Bmp24(65536, 65536, 1024); }, 32,
     "Out of memory", 64},
};

} // namespace

TEST(HostilePictures, EachGivesItsResultQuicklyInBoundedMemory) {
    RegisterPictureFormats();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.fileName));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = c.bytes();
        file.write(bytes);
        file.close();
        const Outcome got = OpenInChild(path, c.displayDepth);
        std::printf("  %-72s %8lld bytes  %7.3f s  %6ld MiB  %s\n", c.name,
                    static_cast<long long>(bytes.size()), got.seconds, got.peakKiB / 1024,
                    qPrintable(got.result));
        EXPECT_EQ(got.result, QLatin1String(c.expected));
        // Each takes well under a second alone; the bound only has to hold on a loaded machine.
        EXPECT_LT(got.seconds, 10.0);
        EXPECT_LT(got.peakKiB / 1024, c.maxPeakMiB);
    }
}

TEST(HostilePictures, TheBudgetCountsPixelsAndMemory) {
    EXPECT_TRUE(FitsPixelBudget(16384, 16384, 4));
    EXPECT_FALSE(FitsPixelBudget(16384, 16385, 1));
    EXPECT_FALSE(FitsPixelBudget(qint64(1) << 40, 1, 1));
    EXPECT_TRUE(FitsPixelBudget(0, qint64(1) << 40, 4)); // empty
    EXPECT_FALSE(FitsPixelBudget(-1, 1, 1));
    EXPECT_FALSE(FitsPixelBudget(100, 100, 1, 9999));
    // Never more than the memory there is: a picture that fits by its pixels but would take more
    // bytes than are available now fails (64 MB left under a limit on the address space stands
    // for a small machine: the limit less what the process maps already).
    const pid_t child = fork();
    if (child == 0) {
        long long mappedKiB = 0;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmSize: %lld kB", &mappedKiB) == 1)
                    break;
            std::fclose(status);
        }
        const rlim_t bytes = rlim_t(mappedKiB) * 1024 + (rlim_t(64) << 20);
        rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        const bool small = FitsPixelBudget(1024, 1024, 4);
        const bool large = FitsPixelBudget(8192, 8192, 4);
        _exit(small && !large ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
