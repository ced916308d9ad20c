#include "exporttool/ExportMemory.h"

#include "base/Errors.h"
#include "engine/ModelBuilder.h"
#include "engine/blocks/PixelBlocks.h"
#include "codecs/PixelBudget.h"

#include <QRegularExpression>
#include <algorithm>
#include <unistd.h>

namespace {
uint64_t Pixels(const TPlacement& placement) {
    return uint64_t(placement.Width) * uint64_t(placement.Height);
}

// Colour (RGBA) and depth (24 bits with 8 of stencil) in the driver.
constexpr uint64_t kBufferBytesPerPixel = 8;
// The read-back: GL's rows, their mirror and the RGB32 picture, all held at once.
constexpr uint64_t kReadBackBytesPerPixel = 12;
// A still's file in memory before it is written (a BMP's rows, a JPEG's or PNG's bytes, a GIF's
// slots and codes), with room for the conversions on the way.
constexpr uint64_t kStillFileBytesPerPixel = 8;
// A GIF frame: its slots (one byte a pixel, in 2 MB pages) and its codes, which a picture of
// noise takes at most 12 bits a pixel, in a buffer that grows by half at a time.
constexpr uint64_t kGifFrameBytesPerPixel = 4;
constexpr uint64_t kGifFrameSlack = uint64_t(2) << 20;
// A turntable frame as the tool receives it from its worker.
constexpr uint64_t kReceivedFrameBytesPerPixel = 4;
// Finished frames a worker may be ahead of the writing (the animated writer's lookahead).
constexpr uint64_t kFramesAhead = 2;
constexpr uint64_t kFinishedFrameBytesPerPixel = 3;
// A model: the block grid (a word a pixel), the mesh's corner bits and their ranks, and a
// voxel file's index; and the writers' buffers.
constexpr uint64_t kModelBytesPerPixel = 16;
constexpr uint64_t kModelFixedBytes = uint64_t(32) << 20;

// The driver's tiles: Mesa's llvmpipe held 110 MB more than the list for 90 000 blocks drawn
// 600 x 400 and about 80 MB for a million (it draws in several passes once its tiles are
// full), measured as the resident set of the drawing process.
constexpr uint64_t kDrawingBytesPerBlock = 1280;
constexpr uint64_t kMostDrawingBytes = uint64_t(160) << 20;

uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

// Groups of three digits apart by a space: "2 310".
QString Grouped(uint64_t n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}
} // namespace

std::optional<uint64_t> ParseMemorySize(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,20})\\s*(?:([kKmMgGtT])[bB]?)?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong number = m.captured(1).toULongLong(&ok);
    if (!ok || number == 0)
        return std::nullopt;
    int shift = 0;
    if (!m.captured(2).isEmpty())
        shift = 10 * int(QStringLiteral("kmgt").indexOf(m.captured(2).toLower()) + 1);
    if (shift > 0 && number > (UINT64_MAX >> shift))
        return std::nullopt;
    return uint64_t(number) << shift;
}

uint64_t CountBlocks(const QImage& picture) {
    return TPixelBlocks(picture).CountBlocks();
}

uint64_t ExportMemoryLimit(std::optional<uint64_t> cap) {
    uint64_t limit = cap ? *cap : PhysicalMemory() / 2;
    const qint64 available = MemoryAvailableNow(); // the room under an address-space limit too
    if (available >= 0)
        limit = std::min(limit, uint64_t(available));
    return limit;
}

uint64_t DrawingBytes(uint64_t blocks) {
    return blocks >= kMostDrawingBytes / kDrawingBytesPerBlock ? kMostDrawingBytes
                                                               : blocks * kDrawingBytesPerBlock;
}

uint64_t ReliefBytes(uint64_t blocks, uint64_t frameBytes, bool heights) {
    return std::max(ModelBuildPeakBytes(blocks, heights),
                    ModelListBytes(blocks) + DrawingBytes(blocks) + frameBytes);
}

uint64_t FrameBytes(const TPlacement& placement) {
    return Pixels(placement) * (kBufferBytesPerPixel + kReadBackBytesPerPixel);
}

uint64_t StillBytes(const TPlacement& placement) {
    return FrameBytes(placement) + Pixels(placement) * kStillFileBytesPerPixel;
}

uint64_t TurntableWorkerBytes(const TPlacement& placement) {
    return kContextBytes + FrameBytes(placement) + kGifFrameSlack +
           Pixels(placement) * (kReceivedFrameBytesPerPixel + kGifFrameBytesPerPixel +
                               kFramesAhead * kFinishedFrameBytesPerPixel);
}

uint64_t ModelOutputBytes(const QImage& picture) {
    const uint64_t pixels = uint64_t(std::max(picture.width(), 0)) * uint64_t(std::max(picture.height(), 0));
    return kModelFixedBytes + pixels * kModelBytesPerPixel;
}

int WorkersThatFit(uint64_t fixed, uint64_t perWorker, uint64_t limit, int wanted, int frames) {
    if (fixed > limit || perWorker > limit - fixed)
        return 0;
    const uint64_t most = uint64_t(std::max(1, std::min(wanted, frames)));
    return int(std::min<uint64_t>(perWorker ? (limit - fixed) / perWorker : most, most));
}

QString OutOfMemoryMessage(uint64_t need, uint64_t limit) {
    constexpr uint64_t MB = uint64_t(1) << 20;
    return QStringLiteral("Out of memory: this relief needs %1 MB, the limit is %2 MB (see "
                          "--max-memory)")
        .arg(Grouped((need + MB - 1) / MB), Grouped(limit / MB));
}

void CheckExportFits(uint64_t need, uint64_t limit) {
    if (need > limit)
        throw EOutOfMemory(OutOfMemoryMessage(need, limit));
}

void CheckDrawingFits(uint64_t blocks, uint64_t frameBytes, std::optional<uint64_t> cap) {
    CheckExportFits(ReliefBytes(blocks, frameBytes), ExportMemoryLimit(cap));
}
