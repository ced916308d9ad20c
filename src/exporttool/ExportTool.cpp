#include "exporttool/ExportTool.h"

#include "base/Errors.h"
#include "exporttool/ExportBatch.h"
#include "exporttool/ExportInput.h"
#include "exporttool/ExportMemory.h"
#include "exporttool/ExportModel.h"
#include "exporttool/ExportHelp.h"
#include "exporttool/ExportOptions.h"
#include "exporttool/ExportOutput.h"
#include "exporttool/ExportProgress.h"
#include "exporttool/ExportRender.h"
#include "exporttool/ExportTurntable.h"
#include "engine/ModelBuilder.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <thread>

namespace {
void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int UsageError(const QString& message) {
    Print(stderr, QStringLiteral("vorrin3d-export: %1\nTry 'vorrin3d-export --help' for more "
                                 "information.\n")
                      .arg(message));
    return 2;
}

int Failure(const QString& message) {
    Print(stderr, QStringLiteral("vorrin3d-export: %1\n").arg(message));
    return 1;
}

// The row of --format's extension ("png" or ".png", any case) when it names one the tool writes.
const TOutputRow* FormatRow(const QString& format) {
    QString extension = format.trimmed();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    const TOutputRow* row =
        extension.isEmpty() ? nullptr : FindOutput(QStringLiteral("file.") + extension);
    if (!row || !(row->Still || row->Turntable || row->Model))
        throw EUsage(QStringLiteral("invalid value '%1' for --format: one of %2")
                         .arg(format, ToolOutputExtensionList()));
    return row;
}

// The output's row in the table of outputs: --format's, or the output file's extension's.
// Raises EUsage for a name the tool cannot write, for a --format that names another kind than
// the file's name, for standard output without --format or for a model there, and for a
// turntable into anything but a GIF.
const TOutputRow& CheckedOutput(const TExportOptions& options) {
    const bool toFile = options.OutputDir.isEmpty() && !options.ToStandardOutput;
    const TOutputRow* row = toFile ? FindOutput(options.Output) : nullptr;
    if (toFile && (!row || !(row->Still || row->Turntable || row->Model)))
        throw EUsage(QStringLiteral("cannot tell what to write from the name '%1': name a file "
                                    "ending in %2")
                         .arg(options.Output, ToolOutputExtensionList()));
    if (options.Format) {
        const TOutputRow* format = FormatRow(*options.Format);
        if (row && (row->Still != format->Still || row->Turntable != format->Turntable ||
                    row->Model != format->Model))
            throw EUsage(QStringLiteral("--format %1 names another kind of file than '%2'")
                             .arg(*options.Format, options.Output));
        row = row ? row : format;
    }
    if (!row)
        throw EUsage(QStringLiteral("name the kind of picture to write to standard output with "
                                    "--format (png, gif, ...)"));
    if (options.ToStandardOutput && row->Model)
        throw EUsage(QStringLiteral("a model is written into a file, not to standard output"));
    if (options.Turntable > 0 && !row->Turntable)
        throw EUsage(QStringLiteral("--turntable writes an animated GIF: name a file ending "
                                    "in .gif"));
    return *row;
}

// The turntable's drawing workers: as many as asked (one a core by default) and as the memory
// allows, each a process with a context and a copy of the model of its own, beside the
// conversion of its frames into the GIF. At least one: the whole export was reckoned to fit.
int TurntableWorkers(const TExportOptions& options, uint64_t perWorker, uint64_t limit) {
    const int wanted =
        options.Jobs > 0 ? options.Jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, WorkersThatFit(0, perWorker, limit, wanted, options.Turntable));
}

// One export; `renderer` is the context a still draws in, made here when it holds none (a
// batch's worker keeps it for its next picture).
void Export(const TExportOptions& options, const TOutputRow& output,
            std::optional<TExportRenderer>& renderer) {
    // A file that cannot be written is told before any work, not after the whole render.
    if (options.ToStandardOutput) {
        // Standard output is written as it is, whatever it is.
    } else if (const std::optional<QByteArray> native = NativeOutputName(options)) {
        CheckNativeOutputWritable(*native);
    } else {
        CheckOutputWritable(options.Output);
    }
    TExportProgress progress(options.Quiet);
    const QImage picture = LoadExportPicture(options);
    const uint64_t limit = ExportMemoryLimit(options.MaxMemory);
    if (output.Model) {
        CheckExportFits(ModelOutputBytes(picture), limit);
        progress.Step(QStringLiteral("writing the model %1").arg(options.Output));
        WriteModel(picture, output, options);
        return;
    }
    const TModelValues model = ExportModelValues(options);
    const TFogValues fog = ExportFogValues(options);

    // What the export holds at its peak is known before anything large is made, from the
    // blocks: the model's build, or its list while the driver draws it beside the drawing
    // area, its frame and the file made of it.
    const uint64_t blocks = CountBlocks(picture);
    if (options.Turntable > 0) {
        const uint64_t perWorker =
            TurntableWorkerBytes(options.Placement) + ReliefBytes(blocks, 0);
        CheckExportFits(perWorker, limit);
        WriteTurntableFile(TTurntableJob{options, output, picture, model, fog, blocks},
                           TurntableWorkers(options, perWorker, limit), progress);
        return;
    }
    CheckExportFits(kContextBytes + ReliefBytes(blocks, StillBytes(options.Placement)), limit);
    progress.Step(QStringLiteral("building the relief"));
    if (!renderer)
        renderer.emplace(options.Placement);
    // Again once the context is made: under an address-space limit the driver's threads and
    // heaps take much of the room there was.
    CheckDrawingFits(blocks, StillBytes(options.Placement), options.MaxMemory);
    renderer->Build(picture, model);
    progress.Step(QStringLiteral("drawing"));
    const QImage still = renderer->Draw(options.View, fog, options.Perspective);
    progress.Step(QStringLiteral("writing %1").arg(options.Output));
    WriteStill(still, output, options);
}
} // namespace

int RunExportTool(const QByteArrayList& arguments) {
    QStringList decoded;
    for (const QByteArray& argument : arguments)
        decoded << QString::fromLocal8Bit(argument);
    TExportOptions options;
    const TOutputRow* output = nullptr;
    std::vector<TBatchItem> batch;
    try {
        options = ParseExportOptions(decoded);
        if (options.InputArgument >= 0)
            options.InputName = arguments[options.InputArgument];
        if (options.OutputArgument >= 0)
            options.OutputName = arguments[options.OutputArgument].mid(options.OutputArgumentFrom);
        if (options.OutputDirArgument >= 0)
            options.OutputDirName =
                arguments[options.OutputDirArgument].mid(options.OutputDirArgumentFrom);
        for (const int at : options.InputArguments)
            options.InputNames << arguments[at];
        if (options.Help) {
            Print(stdout, ExportHelpText());
            return 0;
        }
        if (options.Version) {
            Print(stdout, ExportVersionText());
            return 0;
        }
        output = &CheckedOutput(options);
        if (!options.OutputDir.isEmpty())
            batch = PlanBatch(options, *output);
    } catch (const EUsage& usage) {
        return UsageError(usage.Message());
    }

    try {
        if (!options.OutputDir.isEmpty())
            return RunBatch(options, *output, batch,
                            [output](const TExportOptions& one,
                                     std::optional<TExportRenderer>& renderer) {
                                Export(one, *output, renderer);
                            });
        if (const std::optional<QString> standIn = FontStandIn(options))
            Print(stderr, QStringLiteral("vorrin3d-export: warning: the font '%1' is not "
                                         "installed; the text is drawn in '%2'\n")
                              .arg(options.FontFamily, *standIn));
        std::optional<TExportRenderer> renderer;
        Export(options, *output, renderer);
    } catch (const Exception& error) {
        return Failure(error.Message());
    } catch (const std::bad_alloc&) {
        return Failure(Messages::OutOfMemory());
    } catch (const std::exception& error) {
        return Failure(QString::fromUtf8(error.what()));
    }
    return 0;
}
