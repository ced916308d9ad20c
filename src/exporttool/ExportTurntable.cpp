#include "exporttool/ExportTurntable.h"

#include "base/Errors.h"
#include "codecs/gif/AnimatedGifWriter.h"
#include "exporttool/ExportMemory.h"
#include "exporttool/ExportOutput.h"
#include "exporttool/ExportRender.h"
#include "exporttool/PipeTransfer.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// What a worker sends for each of its frames: a tag, then the frame's rows (RGB32, or ARGB32
// with a transparent background, top row first) or, after an error, the length of its message and the message in UTF-8.
constexpr char kFrameTag = 'F';
constexpr char kErrorTag = 'E';

void SendError(int fd, const QString& message) {
    const QByteArray text = message.toUtf8();
    const uint32_t length = uint32_t(text.size());
    if (WriteFully(fd, &kErrorTag, 1) && WriteFully(fd, &length, sizeof length))
        WriteFully(fd, text.constData(), text.size());
}

// The body of worker `first` of `step`, in the child process: builds the model in a context of
// its own, draws its frames and sends each; never returns.
[[noreturn]] void RunWorker(const TTurntableJob& job, int first, int step, int fd) {
    const TExportOptions& options = job.Options;
    int status = 0;
    try {
        TExportRenderer renderer(options.Placement, options.Antialias,
                                 options.TransparentBackground);
        // The tool reckoned the memory before the workers began; under an address-space limit
        // each has its own, of which its context took much.
        CheckDrawingFits(job.Blocks, FrameBytes(options.Placement, options.Antialias),
                         options.MaxMemory);
        renderer.Build(job.Picture, job.Model);
        const QVector3D pivot = ReliefCentre(job.Picture, job.Model);
        for (int k = first; k < options.Turntable; k += step) {
            const TViewState view = TurntableView(options.View, options.Axis, k, options.Turntable);
            const QVector3D shift =
                options.PivotCentre ? TurntableEyeShift(options.View, view, pivot) : QVector3D();
            const QImage frame = renderer.Draw(view, job.Fog, options.Perspective, shift);
            bool sent = WriteFully(fd, &kFrameTag, 1);
            const size_t row = size_t(frame.width()) * 4;
            for (int y = 0; sent && y < frame.height(); ++y)
                sent = WriteFully(fd, frame.constScanLine(y), row);
            if (!sent) // the tool has stopped reading
                ::_exit(1);
        }
    } catch (const Exception& error) {
        SendError(fd, error.Explained());
        status = 1;
    } catch (const std::bad_alloc&) {
        SendError(fd, Messages::OutOfMemory());
        status = 1;
    } catch (const std::exception& error) {
        SendError(fd, QString::fromUtf8(error.what()));
        status = 1;
    }
    ::_exit(status);
}

// The worker processes and their pipes. Frame(index) may be called from several threads at
// once, each index once and in increasing order overall: the frames of one worker are read in
// turn, the caller of a later one waiting for the reader of the earlier.
class TFrameWorkers {
public:
    TFrameWorkers(const TTurntableJob& job, int count)
        : FSize(job.Options.Placement.Width, job.Options.Placement.Height),
          FFormat(job.Options.TransparentBackground ? QImage::Format_ARGB32
                                                    : QImage::Format_RGB32) {
        std::fflush(nullptr);
        for (int k = 0; k < count; ++k) {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0)
                throw EOutOfMemory(Messages::OutOfMemory());
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                throw EOutOfMemory(Messages::OutOfMemory());
            }
            if (pid == 0) {
                // The earlier workers' pipes are the tool's alone: a worker that held them would
                // keep them open after the tool is gone.
                ::close(fds[0]);
                for (const auto& earlier : FWorkers)
                    ::close(earlier->Fd);
                RunWorker(job, k, count, fds[1]);
            }
            ::close(fds[1]);
            auto worker = std::make_unique<Worker>();
            worker->Pid = pid;
            worker->Fd = fds[0];
            worker->Next = k;
            FWorkers.push_back(std::move(worker));
        }
    }

    ~TFrameWorkers() {
        // The workers are stopped at once: after success they have sent every frame, after a
        // failure nothing of theirs is wanted.
        for (const auto& worker : FWorkers) {
            if (worker->Pid > 0) {
                ::kill(worker->Pid, SIGKILL);
                int status = 0;
                while (::waitpid(worker->Pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
            ::close(worker->Fd);
        }
    }

    QImage Frame(int index) {
        Worker& worker = *FWorkers[size_t(index) % FWorkers.size()];
        std::unique_lock lock(worker.Lock);
        worker.Turn.wait(lock, [&] { return worker.Next == index || FFailed; });
        if (FFailed)
            std::rethrow_exception(FError);
        try {
            QImage frame = Receive(worker, index);
            worker.Next += int(FWorkers.size());
            worker.Turn.notify_all();
            return frame;
        } catch (...) {
            lock.unlock();
            Fail(std::current_exception());
            throw;
        }
    }

private:
    struct Worker {
        pid_t Pid = -1;
        int Fd = -1;
        int Next = 0; // the frame its pipe brings next
        std::mutex Lock;
        std::condition_variable Turn;
    };

    QImage Receive(Worker& worker, int index) {
        char tag = 0;
        if (ReadFully(worker.Fd, &tag, 1) && tag == kFrameTag) {
            QImage frame(FSize, FFormat);
            if (frame.isNull())
                throw EOutOfMemory(Messages::OutOfMemory());
            const size_t row = size_t(FSize.width()) * 4;
            for (int y = 0; y < FSize.height(); ++y)
                if (!ReadFully(worker.Fd, frame.scanLine(y), row))
                    throw Ended(worker, index);
            return frame;
        }
        uint32_t length = 0;
        if (tag == kErrorTag && ReadFully(worker.Fd, &length, sizeof length) && length < (1u << 20)) {
            QByteArray text(qsizetype(length), Qt::Uninitialized);
            if (ReadFully(worker.Fd, text.data(), length))
                throw Exception(QString::fromUtf8(text));
        }
        throw Ended(worker, index);
    }

    // A worker that ended without a frame or a message: the system stopped it.
    Exception Ended(Worker& worker, int index) {
        int status = 0;
        while (::waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
        }
        worker.Pid = -1;
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            return Exception(QStringLiteral("drawing frame %1 ended on signal %2 (%3)")
                                 .arg(index + 1)
                                 .arg(WTERMSIG(status))
                                 .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status)))));
        // Killed: most often by the system for want of memory.
        return EOutOfMemory(Messages::OutOfMemory());
    }

    // Wakes every reader waiting for its turn, which then raises the first error too, so that
    // the error the tool reports is the worker's own whichever reader reports it.
    void Fail(std::exception_ptr error) {
        {
            std::lock_guard lock(FErrorLock);
            if (FFailed)
                return;
            FError = error;
            FFailed = true;
        }
        for (const auto& worker : FWorkers) {
            std::lock_guard lock(worker->Lock);
            worker->Turn.notify_all();
        }
    }

    const QSize FSize;
    const QImage::Format FFormat; // the workers' frames: ARGB32 with a transparent background
    std::vector<std::unique_ptr<Worker>> FWorkers;
    std::mutex FErrorLock;
    std::exception_ptr FError; // set once, before FFailed
    std::atomic<bool> FFailed = false;
};

// One conversion thread's view of the workers' frames.
class TWorkerFrames : public TAnimationFrames {
public:
    TWorkerFrames(TFrameWorkers& workers, int frames, TExportProgress& progress)
        : FWorkers(workers), FFrames(frames), FProgress(progress) {}
    QImage Frame(int index) override {
        FProgress.Step(QStringLiteral("drawing frame %1 of %2").arg(index + 1).arg(FFrames));
        return FWorkers.Frame(index);
    }

private:
    TFrameWorkers& FWorkers;
    const int FFrames;
    TExportProgress& FProgress;
};
} // namespace

void WriteTurntableFile(const TTurntableJob& job, int workers, TExportProgress& progress) {
    const TExportOptions& options = job.Options;
    TAnimatedGifOptions gif;
    gif.DelayCentiseconds = (options.DelayMs + 5) / 10;
    gif.LoopCount = options.Loop;
    gif.Transparency = options.TransparentBackground;
    const QSize size(options.Placement.Width, options.Placement.Height);
    const int count = std::max(1, std::min(workers, options.Turntable));
    TFrameWorkers drawing(job, count);
    const TAnimationFramesMaker frames = [&] {
        return std::make_unique<TWorkerFrames>(drawing, options.Turntable, progress);
    };
    job.Output.Turntable(TTurntableFrames{size, options.Turntable, count, frames}, gif,
                         ExportDestination(options));
}
