// BMP reading and writing at 1920 x 1080 against plain copies of the same bytes: reading a 24-bit
// file against a file read plus a row memcpy into a QImage, writing a 32-bit snapshot against a
// plain write of the same rows through the same kind of file.
#include "codecs/bmp/BmpWriter.h"
#include "codecs/bmp/BitmapGraphic.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <stdexcept>
#include <unistd.h>

namespace {

struct Pictures {
    QTemporaryDir dir;
    QImage snapshot; // Format_RGB32, as the snapshot holds it
    QString bmp24;

    Pictures() {
        snapshot = QImage(QStringLiteral(VORRIN_BENCH_DATA_DIR "/photo.png"))
                       .convertToFormat(QImage::Format_RGB32);
        if (snapshot.size() != QSize(1920, 1080))
            throw std::runtime_error("photo.png is missing or not 1920 x 1080");
        bmp24 = dir.filePath("photo24.bmp");
        SaveBitmapToFile(snapshot, 24, bmp24);
    }
};

// A 54-byte header and the snapshot's rows as they are, bottom row first.
QByteArray FileBytes(const QImage& snapshot) {
    QByteArray bytes(54, '\0');
    for (int y = snapshot.height() - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char*>(snapshot.constScanLine(y)),
                     snapshot.bytesPerLine());
    return bytes;
}

const Pictures& Data() {
    static const Pictures pictures;
    return pictures;
}

void ReadBmp24(benchmark::State& state) {
    const Pictures& p = Data();
    for (auto _ : state) {
        TBitmap bitmap;
        bitmap.LoadFromFile(p.bmp24);
        benchmark::DoNotOptimize(bitmap.Image().constBits());
    }
}

// The same file read whole, each row's bytes copied as they are into a bitmap of the format the
// reader makes (Format_RGB32).
void PlainRead24(benchmark::State& state) {
    const Pictures& p = Data();
    for (auto _ : state) {
        QFile file(p.bmp24);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QImage image(1920, 1080, QImage::Format_RGB32);
        const qsizetype rowSize = (1920 * 24 + 31) / 32 * 4;
        for (int y = 0; y < 1080; ++y)
            std::memcpy(image.scanLine(1079 - y), bytes.constData() + 54 + y * rowSize, 1920 * 3);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void WriteBmp32(benchmark::State& state) {
    const Pictures& p = Data();
    const QString name = p.dir.filePath("snapshot.bmp");
    for (auto _ : state)
        SaveBitmapToFile(p.snapshot, 32, name);
}

// The same bytes, laid out once beforehand, written in one go through a QSaveFile committed the
// same way.
void PlainWrite32(benchmark::State& state) {
    const Pictures& p = Data();
    const QString name = p.dir.filePath("plain.bmp");
    const QByteArray bytes = FileBytes(p.snapshot);
    for (auto _ : state) {
        QSaveFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        file.write(bytes);
        file.commit();
    }
}

// The floor of a durable save: the same bytes, laid out once beforehand, written to a new file
// in one write and made durable with fdatasync, as the save makes its temporary file durable.
void PlainWriteSync32(benchmark::State& state) {
    const Pictures& p = Data();
    const QByteArray name = QFile::encodeName(p.dir.filePath("floor.bmp"));
    const QByteArray bytes = FileBytes(p.snapshot);
    for (auto _ : state) {
        ::unlink(name.constData());
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
            ::fdatasync(fd) != 0 || ::close(fd) != 0)
            state.SkipWithError("the plain write failed");
    }
}

// The encoder alone: into an ordinary file, with no temporary file and no flush to the disk.
void WriteBmp32Stream(benchmark::State& state) {
    const Pictures& p = Data();
    const QString name = p.dir.filePath("stream.bmp");
    for (auto _ : state) {
        QFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        SaveBitmapToStream(p.snapshot, 32, file);
    }
}

void PlainWrite32Stream(benchmark::State& state) {
    const Pictures& p = Data();
    const QString name = p.dir.filePath("plainstream.bmp");
    const QByteArray bytes = FileBytes(p.snapshot);
    for (auto _ : state) {
        QFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        file.write(bytes);
    }
}

} // namespace

BENCHMARK(ReadBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead24)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBmp32)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWrite32)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteSync32)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBmp32Stream)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWrite32Stream)->Unit(benchmark::kMillisecond);

// Whether glibc hands a picture-sized block back to the kernel between iterations depends on the
// order the benchmarks run in; keep such blocks in the heap so that both sides of each pair pay
// the same, and what is measured is the reading and writing itself.
[[maybe_unused]] const bool kPictureBlocksStayInTheHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    return true;
}();

BENCHMARK_MAIN();
