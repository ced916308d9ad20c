// The animated GIF writer. Worker threads take frames in order, get each from their frame source
// (a list, or a maker of frames as they are asked for), convert and LZW-compress it into its
// finished bytes (control extension, descriptor, colour table, image data); the calling
// thread writes them in frame order as they become ready. Workers stay a bounded number of frames
// ahead of the writing, so a long animation never holds all its compressed frames at once.
#include "codecs/gif/AnimatedGifWriter.h"

#include "base/Errors.h"
#include "codecs/gif/GifFrameConversion.h"
#include "codecs/gif/GifTransparency.h"
#include "codecs/gif/LzwEncoder.h"
#include "codecs/ReplacingFile.h"
#include "codecs/gif/GIFImage.h"

#include <QIODevice>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kMaxGifSide = 65535; // GIF sizes and positions are 16-bit

void AppendWord(QByteArray& out, int value) {
    value = std::clamp(value, 0, 0xFFFF);
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

QByteArray StreamHead(int width, int height, int loopCount) {
    QByteArray head;
    head.append("GIF89a", 6); // extensions follow, so 89a
    AppendWord(head, width);
    AppendWord(head, height);
    head.append(char(0x77)); // no global colour table (every frame has its own); resolution 7
    head.append(char(0));    // background colour index
    head.append(char(0));    // pixel aspect ratio
    // Application extension NETSCAPE2.0: sub-block 1 holds the loop count.
    head.append("\x21\xFF\x0B", 3);
    head.append("NETSCAPE2.0", 11);
    head.append("\x03\x01", 2);
    AppendWord(head, loopCount);
    head.append(char(0));
    return head;
}

// A frame's finished bytes, from its graphic control extension to its image data terminator.
QByteArray EncodeFrame(const QImage& picture, int delayCentiseconds, bool transparency) {
    TGifConvertedFrame converted = ConvertToGifFrame(picture);
    const int transparent = transparency ? MarkTransparentSlot(converted, picture) : -1;
    QByteArray bytes;
    bytes.reserve(qsizetype(8 + 10 + 768 + converted.SlotCount / 2));
    // Graphic control extension: disposal 1 (leave the frame in place, the next one covers it
    // whole), no user input, no transparency; the delay. A transparent frame is disposed of to
    // the background instead (2), so that the frame before does not show through it.
    bytes.append(transparent < 0 ? "\x21\xF9\x04\x04" : "\x21\xF9\x04\x09", 4);
    AppendWord(bytes, delayCentiseconds);
    bytes.append(char(transparent < 0 ? 0 : transparent)); // the transparent index
    bytes.append(char(0));
    bytes.append(char(0x2C));
    AppendWord(bytes, 0);
    AppendWord(bytes, 0);
    AppendWord(bytes, picture.width());
    AppendWord(bytes, picture.height());
    bytes.append(char(0x87)); // local colour table of 256 entries, no interlace
    for (const PaletteColor& c : converted.Palette) {
        bytes.append(char(c.r));
        bytes.append(char(c.g));
        bytes.append(char(c.b));
    }
    AppendLzwImageData(bytes, converted.Slots.get(), converted.SlotCount);
    return bytes;
}

// The frames that carry an image, all of one size.
std::vector<const QImage*> FramesToWrite(const std::vector<QImage>& frames, QSize& size) {
    std::vector<const QImage*> withPixels;
    size = QSize(0, 0);
    for (const QImage& frame : frames) {
        const QSize frameSize = frame.isNull() ? QSize(0, 0) : frame.size();
        if (&frame != &frames.front() && frameSize != size)
            throw std::invalid_argument("every frame of an animated GIF must be the same size");
        size = frameSize;
        if (!frameSize.isEmpty())
            withPixels.push_back(&frame);
    }
    if (size.width() > kMaxGifSide || size.height() > kMaxGifSide)
        throw GIFException(QStringLiteral("Image is too large to be saved as GIF"));
    return withPixels;
}

// Hands out frame numbers to the workers and their results to the writing thread.
class FramePipeline {
public:
    FramePipeline(size_t frames, QSize size, int delay, bool transparency, size_t lookahead)
        : FFrameCount(frames), FSize(size), FDelay(delay), FTransparency(transparency),
          FLookahead(lookahead), FDone(frames),
          FBytes(frames) {}

    // One worker's life: its frame source is made and ended on its own thread.
    void Work(const TAnimationFramesMaker& maker) {
        try {
            std::unique_ptr<TAnimationFrames> source = maker();
            for (;;) {
                size_t index;
                {
                    std::unique_lock lock(FMutex);
                    FRoom.wait(lock, [&] { return FStop || FNext < FWritten + FLookahead; });
                    if (FStop || FNext >= FFrameCount)
                        return;
                    index = FNext++;
                }
                const QImage picture = source->Frame(int(index));
                if (picture.size() != FSize)
                    throw std::invalid_argument(
                        "every frame of an animated GIF must be the same size");
                QByteArray bytes = EncodeFrame(picture, FDelay, FTransparency);
                {
                    std::lock_guard lock(FMutex);
                    FBytes[index] = std::move(bytes);
                    FDone[index] = true;
                }
                FReady.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(FMutex);
            if (!FError)
                FError = std::current_exception();
            FStop = true;
            FRoom.notify_all();
            FReady.notify_all();
        }
    }

    // Waits for frame `index`, takes its bytes and lets the workers move on; rethrows a worker's
    // error.
    QByteArray Take(size_t index) {
        std::unique_lock lock(FMutex);
        FReady.wait(lock, [&] { return FDone[index] || FError; });
        if (FError)
            std::rethrow_exception(FError);
        QByteArray bytes = std::move(FBytes[index]);
        FBytes[index] = QByteArray();
        FWritten = index + 1;
        FRoom.notify_all();
        return bytes;
    }

    void Stop() {
        std::lock_guard lock(FMutex);
        FStop = true;
        FRoom.notify_all();
    }

private:
    const size_t FFrameCount;
    const QSize FSize;
    const int FDelay;
    const bool FTransparency;
    const size_t FLookahead;
    std::mutex FMutex;
    std::condition_variable FRoom, FReady;
    size_t FNext = 0, FWritten = 0;
    std::vector<bool> FDone;
    std::vector<QByteArray> FBytes;
    std::exception_ptr FError;
    bool FStop = false;
};

// The frames of a list, each as it is.
class ListedFrames : public TAnimationFrames {
public:
    explicit ListedFrames(const std::vector<const QImage*>& frames) : FFrames(frames) {}
    QImage Frame(int index) override { return *FFrames[size_t(index)]; }

private:
    const std::vector<const QImage*>& FFrames;
};

void WriteAll(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw EWriteError(Messages::StreamWriteError());
}

} // namespace

void WriteAnimatedGif(QSize size, int frameCount, int workers, const TAnimationFramesMaker& maker,
                      const TAnimatedGifOptions& options, QIODevice& out) {
    if (size.width() > kMaxGifSide || size.height() > kMaxGifSide)
        throw GIFException(QStringLiteral("Image is too large to be saved as GIF"));
    try {
        WriteAll(out, StreamHead(size.width(), size.height(), options.LoopCount));
        const size_t frames = size_t(std::max(frameCount, 0));
        const size_t threadCount = std::min<size_t>(size_t(std::max(workers, 1)), frames);
        FramePipeline pipeline(frames, size, options.DelayCentiseconds, options.Transparency,
                               2 * std::max<size_t>(threadCount, 1));
        std::vector<std::thread> threads;
        struct JoinAll {
            FramePipeline& pipeline;
            std::vector<std::thread>& threads;
            ~JoinAll() {
                pipeline.Stop();
                for (std::thread& t : threads)
                    t.join();
            }
        } joinAll{pipeline, threads};
        for (size_t i = 0; i < threadCount; ++i)
            threads.emplace_back([&pipeline, &maker] { pipeline.Work(maker); });
        for (size_t i = 0; i < frames; ++i)
            WriteAll(out, pipeline.Take(i));
        WriteAll(out, QByteArray(1, char(0x3B)));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(Messages::OutOfMemory());
    }
}

void WriteAnimatedGif(const std::vector<QImage>& frames, const TAnimatedGifOptions& options,
                      QIODevice& out) {
    QSize size;
    const std::vector<const QImage*> toWrite = FramesToWrite(frames, size);
    const int workers = int(std::max(1u, std::thread::hardware_concurrency()));
    WriteAnimatedGif(size, int(toWrite.size()), workers,
                     [&toWrite] { return std::make_unique<ListedFrames>(toWrite); }, options, out);
}

void WriteAnimatedGifFile(const std::vector<QImage>& frames, const TAnimatedGifOptions& options,
                          const QString& fileName) {
    TReplacingFile file(fileName);
    WriteAnimatedGif(frames, options, file.Device());
    file.Commit();
}

void WriteAnimatedGifFile(QSize size, int frameCount, int workers,
                          const TAnimationFramesMaker& maker, const TAnimatedGifOptions& options,
                          const QString& fileName) {
    TReplacingFile file(fileName);
    WriteAnimatedGif(size, frameCount, workers, maker, options, file.Device());
    file.Commit();
}
