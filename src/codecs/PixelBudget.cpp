// The picture budget: a fixed number of pixels, and the memory the system has left, read from
// the kernel at every check so that it is the figure of that moment.
#include "codecs/PixelBudget.h"

#include "base/Errors.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A number from a one-line file such as a cgroup's memory.max; -1 for "max" or no file.
qint64 ReadNumberFile(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return -1;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    if (!read || std::strncmp(text, "max", 3) == 0)
        return -1;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && value >= 0 ? qint64(value) : -1;
}

// The figure of a "Name: N kB" line of a file of /proc, in bytes; -1 when the kernel does not
// tell.
qint64 ProcKibFigure(const char* path, const char* format) {
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return -1;
    qint64 result = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        long long kib = 0;
        if (std::sscanf(line, format, &kib) == 1) {
            result = qint64(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

// MemAvailable of /proc/meminfo in bytes.
qint64 KernelAvailable() {
    return ProcKibFigure("/proc/meminfo", "MemAvailable: %lld kB");
}

// The address space the process maps now (VmSize of /proc/self/status) in bytes.
qint64 MappedNow() {
    return ProcKibFigure("/proc/self/status", "VmSize: %lld kB");
}

qint64 AtMost(qint64 a, qint64 b) {
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

qint64 MemoryAvailableNow() {
    qint64 available = KernelAvailable();
    // A control group with a limit of its own (a container, a session slice).
    const qint64 limit = ReadNumberFile("/sys/fs/cgroup/memory.max");
    const qint64 used = ReadNumberFile("/sys/fs/cgroup/memory.current");
    if (limit >= 0 && used >= 0)
        available = AtMost(available, std::max<qint64>(limit - used, 0));
    // An address-space limit of the process itself: only what is left under it, beyond what the
    // process maps already (its libraries, the GL driver's threads and heaps), can still be had.
    available = AtMost(available, AddressSpaceLeft());
    return available;
}

qint64 AddressSpaceLeft() {
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 limit = qint64(std::min<rlim_t>(as.rlim_cur, rlim_t(1) << 62));
    const qint64 mapped = MappedNow();
    return std::max<qint64>(limit - std::max<qint64>(mapped, 0), 0);
}

namespace {

// Whether the picture is within the pixel limit and its size is reasonable at all.
bool WithinPixels(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels) {
    if (width < 0 || height < 0 || bytesPerPixel < 1)
        return false;
    const qint64 limit = std::min(maxPixels, kMaxPicturePixels);
    // Both sides are below 2^31 once the first test passes, so the product cannot overflow.
    return width == 0 || height == 0 ||
           (width <= limit && height <= limit && width * height <= limit);
}

bool WithinMemory(qint64 width, qint64 height, int bytesPerPixel, qint64 available) {
    const qint64 stride = (width * bytesPerPixel + 3) / 4 * 4;
    return available < 0 || stride * height <= available;
}

} // namespace

bool FitsPixelBudget(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels) {
    if (!WithinPixels(width, height, bytesPerPixel, maxPixels))
        return false;
    return width == 0 || height == 0 ||
           WithinMemory(width, height, bytesPerPixel, MemoryAvailableNow());
}

bool FitsPixelBudget(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels,
                     qint64 available) {
    return WithinPixels(width, height, bytesPerPixel, maxPixels) &&
           WithinMemory(width, height, bytesPerPixel, available);
}

namespace {
// Groups of three digits apart by a space: "268 435 456".
QString Grouped(qint64 n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}
} // namespace

QString PixelBudgetRefusal(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels,
                           qint64 available) {
    const QString size = QStringLiteral("%1 x %2 pixels").arg(width).arg(height);
    if (!WithinPixels(width, height, bytesPerPixel, maxPixels))
        return Messages::Because(
            Messages::OutOfMemory(),
            QStringLiteral("the picture is %1, more than the %2 pixels a picture may have")
                .arg(size, Grouped(std::min(maxPixels, kMaxPicturePixels))));
    constexpr qint64 MB = qint64(1) << 20;
    const qint64 bytes = (width * bytesPerPixel + 3) / 4 * 4 * height;
    return Messages::Because(Messages::OutOfMemory(),
                             QStringLiteral("the picture of %1 needs %2 MB, %3 MB are free")
                                 .arg(size, Grouped((bytes + MB - 1) / MB),
                                      Grouped(std::max<qint64>(available, 0) / MB)));
}

void CheckPixelBudget(qint64 width, qint64 height, int bytesPerPixel, qint64 maxPixels) {
    if (!WithinPixels(width, height, bytesPerPixel, maxPixels))
        throw EOutOfMemory(Messages::OutOfMemory(),
                           PixelBudgetRefusal(width, height, bytesPerPixel, maxPixels, -1));
    if (width == 0 || height == 0)
        return;
    const qint64 available = MemoryAvailableNow();
    if (!WithinMemory(width, height, bytesPerPixel, available))
        throw EOutOfMemory(Messages::OutOfMemory(),
                           PixelBudgetRefusal(width, height, bytesPerPixel, maxPixels, available));
}

QImage NewZeroedPicture(qint64 width, qint64 height, QImage::Format format, qint64 maxPixels) {
    const int bytesPerPixel = format == QImage::Format_Indexed8 ? 1 : 4;
    CheckPixelBudget(width, height, bytesPerPixel, maxPixels);
    if (width == 0 || height == 0)
        return QImage();
    const qint64 stride = (width * bytesPerPixel + 3) / 4 * 4;
    void* pixels = std::calloc(size_t(height), size_t(stride));
    if (!pixels)
        throw EOutOfMemory(Messages::OutOfMemory());
    // The image frees the rows with its last copy.
    QImage image(static_cast<uchar*>(pixels), int(width), int(height), qsizetype(stride), format,
                 std::free, pixels);
    if (image.isNull()) {
        std::free(pixels);
        throw EOutOfMemory(Messages::OutOfMemory());
    }
    return image;
}
