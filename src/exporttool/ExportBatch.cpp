#include "exporttool/ExportBatch.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"
#include "exporttool/ExportMemory.h"
#include "exporttool/ExportProgress.h"
#include "exporttool/PipeTransfer.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// What a worker tells the tool of a picture: that it begins it, what the picture's export
// wrote on standard error (its notes and warnings), that it wrote it, or that it failed, with
// the message or the notes in UTF-8.
enum class TNews : int32_t { Begins, Notes, Written, Failed };

// The most of a picture's notes a worker passes on.
constexpr off_t kMostNotesBytes = 64 << 10;

struct TRecord {
    int32_t Index;
    TNews News;
    uint32_t Length; // of the message that follows
};

void Send(int fd, int index, TNews news, const QString& message = QString()) {
    const QByteArray text = message.toUtf8();
    QByteArray record(sizeof(TRecord), Qt::Uninitialized);
    const TRecord head{int32_t(index), news, uint32_t(text.size())};
    std::memcpy(record.data(), &head, sizeof head);
    record += text;
    if (!WriteFully(fd, record.constData(), size_t(record.size()))) // the tool has gone
        ::_exit(1);
}

// The pictures the workers have taken, shared by them all: each takes the next in turn.
struct TSharedQueue {
    std::atomic<int> Next;
};

// The batch as each worker sees it.
struct TBatchRun {
    const TExportOptions& Options;
    const std::vector<TBatchItem>& Items;
    const TBatchExport& ExportOne;
    int TurntableJobs; // frames each picture's turntable draws at once
    TSharedQueue* Queue;
};

// The options of a call of the tool with this picture and this output.
TExportOptions OptionsOf(const TBatchRun& run, const TBatchItem& item) {
    TExportOptions one = run.Options;
    one.OutputDir.clear();
    one.Inputs.clear();
    one.InputArguments.clear();
    one.InputNames.clear();
    one.Format.reset();
    one.Input = item.Input;
    one.InputName = item.InputName;
    one.InputArgument = -1;
    one.Output = item.Output;
    one.OutputName = item.OutputName;
    one.OutputArgument = -1;
    one.ToStandardOutput = false;
    one.Quiet = true;
    one.Jobs = run.TurntableJobs;
    return one;
}

// The worker's standard error made a file in memory, so that what each picture's export writes
// on it reaches the tool whole, to be told with the picture's name, rather than cutting into
// the tool's progress line. -1 where none can be had: standard error is left as it is.
int CatchStandardError() {
    const int caught = ::memfd_create("vorrin3d-export-notes", MFD_CLOEXEC);
    if (caught < 0)
        return -1;
    if (::dup2(caught, STDERR_FILENO) < 0) {
        ::close(caught);
        return -1;
    }
    return caught;
}

// What the picture's export wrote on the caught standard error since the last call; empties it.
QString TakeCaught(int caught) {
    std::fflush(stderr);
    struct stat file {};
    QByteArray text;
    if (::fstat(caught, &file) == 0 && file.st_size > 0) {
        text.resize(qsizetype(std::min(file.st_size, kMostNotesBytes)));
        const ssize_t got = ::pread(caught, text.data(), size_t(text.size()), 0);
        text.truncate(std::max<qsizetype>(0, got));
    }
    // Standard error shares the file's offset: both start again at the beginning.
    if (::ftruncate(caught, 0) == 0)
        ::lseek(caught, 0, SEEK_SET);
    return QString::fromLocal8Bit(text);
}

// A worker, in its child process: takes pictures until none is left; never returns.
[[noreturn]] void RunWorker(const TBatchRun& run, int fd) {
    std::optional<TExportRenderer> renderer;
    const int caught = CatchStandardError();
    for (;;) {
        const int index = run.Queue->Next.fetch_add(1);
        if (index >= int(run.Items.size()))
            break;
        Send(fd, index, TNews::Begins);
        QString failure;
        try {
            run.ExportOne(OptionsOf(run, run.Items[size_t(index)]), renderer);
        } catch (const Exception& error) {
            failure = error.Explained();
        } catch (const std::bad_alloc&) {
            failure = Messages::OutOfMemory();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (caught >= 0)
            if (const QString notes = TakeCaught(caught); !notes.isEmpty())
                Send(fd, index, TNews::Notes, notes);
        if (failure.isNull()) {
            Send(fd, index, TNews::Written);
        } else {
            // The context may be left in any state by a failure: the next picture makes another.
            renderer.reset();
            Send(fd, index, TNews::Failed, failure.isEmpty() ? Messages::OutOfMemory() : failure);
        }
    }
    ::_exit(0);
}

// The picture's size as its file's header gives it, without reading its pixels; an empty size
// when it cannot be told (a name that is no QString, a file the readers refuse).
QSize HeaderSize(const TBatchItem& item, const std::optional<int>& svgWidth) {
    if (!NameSurvivesAsQString(item.InputName) || FileNodeOf(item.Input) != TFileNode::Regular)
        return QSize();
    QImageReader reader(item.Input);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    if (svgWidth && size.width() > 0 && reader.supportsOption(QImageIOHandler::ScaledSize))
        size = QSize(*svgWidth,
                     std::max<int>(1, int(qint64(size.height()) * *svgWidth / size.width())));
    return size.isValid() ? size : QSize();
}

// The most one picture of this size holds at its peak, as the single export reckons it (every
// pixel taken for a block).
uint64_t PictureNeed(QSize size, const TExportOptions& options, const TOutputRow& output,
                     int turntableJobs) {
    const uint64_t blocks = uint64_t(size.width()) * uint64_t(size.height());
    if (output.Model)
        return ModelOutputBytes(size);
    if (options.Turntable > 0)
        return uint64_t(turntableJobs) *
               (TurntableWorkerBytes(options.Placement) + ReliefBytes(blocks, 0));
    return kContextBytes + ReliefBytes(blocks, StillBytes(options.Placement));
}

// "bad.bmp: Bitmap image is not valid": the picture named, unless the message names it or its
// output already.
QString Named(const TBatchItem& item, const QString& message) {
    const QString shown = ShownFileName(item.InputName);
    if (message.contains(shown) || message.contains(ShownFileName(item.OutputName)))
        return message;
    return QStringLiteral("%1: %2").arg(shown, message);
}

// A line the picture's export wrote on standard error, with the picture named where the line
// names neither it nor its output: "vorrin3d-export: note: photo.jpg: the model is ...".
QString NamedNote(const TBatchItem& item, const QString& line) {
    const QString shown = ShownFileName(item.InputName);
    if (line.contains(shown) || line.contains(ShownFileName(item.OutputName)))
        return line;
    static const QString tool = QStringLiteral("vorrin3d-export: ");
    if (!line.startsWith(tool))
        return tool + shown + QStringLiteral(": ") + line;
    qsizetype at = tool.size();
    for (const char* kind : {"note: ", "warning: "})
        if (QStringView(line).mid(at).startsWith(QLatin1String(kind)))
            at += qsizetype(std::strlen(kind));
    return line.left(at) + shown + QStringLiteral(": ") + line.mid(at);
}

// Why a worker ended without telling: a signal, or, killed, most often the system's want of
// memory.
QString EndedMessage(int status) {
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        return QStringLiteral("drawing ended on signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    return Messages::OutOfMemory();
}

struct TWorker {
    pid_t Pid = -1;
    int Fd = -1;
    int Current = -1; // the picture it has begun and not yet told of
};

class TBatchWorkers {
public:
    explicit TBatchWorkers(const TBatchRun& run) : FRun(run) {}
    ~TBatchWorkers() {
        for (TWorker& worker : FWorkers)
            if (worker.Pid > 0) {
                ::kill(worker.Pid, SIGKILL);
                Reap(worker);
            }
    }

    void Start() {
        std::fflush(nullptr);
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
            ::close(fds[0]);
            for (const TWorker& other : FWorkers)
                if (other.Fd >= 0)
                    ::close(other.Fd);
            RunWorker(FRun, fds[1]);
        }
        ::close(fds[1]);
        FWorkers.push_back(TWorker{pid, fds[0], -1});
    }

    std::vector<TWorker>& Workers() { return FWorkers; }

    // The worker's exit status once it has ended; its pipe closed.
    int Reap(TWorker& worker) {
        int status = 0;
        while (::waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
        }
        worker.Pid = -1;
        ::close(worker.Fd);
        worker.Fd = -1;
        return status;
    }

private:
    const TBatchRun& FRun;
    std::vector<TWorker> FWorkers;
};
} // namespace

std::vector<TBatchItem> PlanBatch(const TExportOptions& options, const TOutputRow& output) {
    QByteArray folder = options.OutputDirName.isEmpty() ? QFile::encodeName(options.OutputDir)
                                                        : options.OutputDirName;
    if (!folder.endsWith('/'))
        folder += '/';
    const QByteArray extension = QByteArray(".") + output.Extension;
    std::vector<TBatchItem> items;
    QHash<QByteArray, qsizetype> byOutput;
    for (qsizetype i = 0; i < options.Inputs.size(); ++i) {
        TBatchItem item;
        item.Input = options.Inputs[i];
        item.InputName =
            i < options.InputNames.size() ? options.InputNames[i] : QFile::encodeName(item.Input);
        // The name without its folder and its last extension; a name that is all extension
        // (".png") keeps it.
        QByteArray base = item.InputName.mid(item.InputName.lastIndexOf('/') + 1);
        if (const qsizetype dot = base.lastIndexOf('.'); dot > 0)
            base.truncate(dot);
        if (base.isEmpty())
            throw EUsage(QStringLiteral("'%1' names no file").arg(item.Input));
        item.OutputName = folder + base + extension;
        item.Output = NameSurvivesAsQString(item.OutputName) ? QFile::decodeName(item.OutputName)
                                                             : ShownFileName(item.OutputName);
        if (const auto earlier = byOutput.constFind(item.OutputName); earlier != byOutput.cend())
            throw EUsage(QStringLiteral("'%1' and '%2' have one base name: both would be written "
                                        "to %3")
                             .arg(options.Inputs[*earlier], item.Input, item.Output));
        byOutput.insert(item.OutputName, i);
        items.push_back(item);
    }
    return items;
}

int RunBatch(const TExportOptions& options, const TOutputRow& output,
             const std::vector<TBatchItem>& items, const TBatchExport& exportOne) {
    const QByteArray folder = options.OutputDirName.isEmpty() ? QFile::encodeName(options.OutputDir)
                                                              : options.OutputDirName;
    struct stat node {};
    if (::stat(folder.constData(), &node) != 0 || !S_ISDIR(node.st_mode))
        throw EFCreateError(
            QStringLiteral("%1 is not a folder (--output-dir)").arg(ShownFileName(folder)));
    const int count = int(items.size());
    const int wanted =
        options.Jobs > 0 ? options.Jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    int workers = std::min(wanted, count);
    const int turntableJobs = std::max(1, wanted / workers);

    // As many workers as fit the memory limit with the largest picture each; a picture over the
    // limit alone is left to fail on its own with the limit's message.
    const uint64_t limit = ExportMemoryLimit(options.MaxMemory);
    uint64_t largest = 0;
    for (const TBatchItem& item : items) {
        const uint64_t need =
            PictureNeed(HeaderSize(item, options.SvgWidth), options, output, turntableJobs);
        if (need <= limit)
            largest = std::max(largest, need);
    }
    workers = std::max(1, WorkersThatFit(0, largest, limit, workers, count));

    auto* queue = static_cast<TSharedQueue*>(::mmap(
        nullptr, sizeof(TSharedQueue), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (queue == MAP_FAILED)
        throw EOutOfMemory(Messages::OutOfMemory());
    new (queue) TSharedQueue{0};
    const TBatchRun run{options, items, exportOne, turntableJobs, queue};

    int failed = 0;
    {
        TBatchWorkers pool(run);
        for (int k = 0; k < workers; ++k)
            pool.Start();

        TExportProgress progress(options.Quiet);
        std::vector<bool> told(size_t(count), false);
        int finished = 0;
        auto fail = [&](int index, const QString& message) {
            told[size_t(index)] = true;
            ++failed;
            ++finished;
            progress.Note(
                QStringLiteral("vorrin3d-export: %1").arg(Named(items[size_t(index)], message)));
            progress.Step(QStringLiteral("%1 of %2 files").arg(finished).arg(count));
        };
        progress.Step(QStringLiteral("0 of %1 files").arg(count));
        for (;;) {
            std::vector<pollfd> polled;
            std::vector<size_t> of;
            for (size_t k = 0; k < pool.Workers().size(); ++k)
                if (pool.Workers()[k].Fd >= 0) {
                    polled.push_back(pollfd{pool.Workers()[k].Fd, POLLIN, 0});
                    of.push_back(k);
                }
            if (polled.empty())
                break;
            if (::poll(polled.data(), nfds_t(polled.size()), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (size_t p = 0; p < polled.size(); ++p) {
                if (!(polled[p].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                TWorker& worker = pool.Workers()[of[p]];
                TRecord record{};
                if (ReadFully(worker.Fd, &record, sizeof record) && record.Index >= 0 &&
                    record.Index < count && record.Length < (1u << 20)) {
                    QByteArray text(qsizetype(record.Length), Qt::Uninitialized);
                    if (ReadFully(worker.Fd, text.data(), record.Length)) {
                        if (record.News == TNews::Begins) {
                            worker.Current = record.Index;
                        } else if (record.News == TNews::Notes) {
                            // Each a line of its own above the progress line, which is drawn
                            // again below them.
                            const QStringList lines =
                                QString::fromUtf8(text).split(QLatin1Char('\n'),
                                                              Qt::SkipEmptyParts);
                            for (const QString& line : lines)
                                progress.Note(NamedNote(items[size_t(record.Index)], line));
                        } else {
                            worker.Current = -1;
                            if (record.News == TNews::Failed) {
                                fail(record.Index, QString::fromUtf8(text));
                            } else {
                                told[size_t(record.Index)] = true;
                                ++finished;
                                progress.Step(
                                    QStringLiteral("%1 of %2 files").arg(finished).arg(count));
                            }
                        }
                        continue;
                    }
                }
                // The worker has ended: done, or stopped by the system in a picture, which then
                // failed; another takes its place while pictures are left.
                const int current = worker.Current;
                const int status = pool.Reap(worker);
                if (current >= 0 && !told[size_t(current)])
                    fail(current, EndedMessage(status));
                if (queue->Next.load() < count)
                    pool.Start();
            }
        }
        // A picture taken by a worker that ended before it told of it.
        for (int index = 0; index < count; ++index)
            if (!told[size_t(index)])
                fail(index, Messages::OutOfMemory());
        progress.Done();
    }
    ::munmap(queue, sizeof(TSharedQueue));
    return failed > 0 ? 1 : 0;
}
