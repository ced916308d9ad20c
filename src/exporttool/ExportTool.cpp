#include "exporttool/ExportTool.h"

#include "base/Errors.h"
#include "exporttool/ExportHeights.h"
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

// The output's row in the table of outputs. Raises EUsage for a name the tool cannot write and
// for a turntable into anything but a GIF.
const TOutputRow& CheckedOutput(const TExportOptions& options) {
    const TOutputRow* row = FindOutput(options.Output);
    if (!row || !(row->Still || row->Turntable || row->Model))
        throw EUsage(QStringLiteral("cannot tell what to write from the name '%1': name a file "
                                    "ending in %2")
                         .arg(options.Output, ToolOutputExtensionList()));
    if (options.Turntable > 0 && !row->Turntable)
        throw EUsage(QStringLiteral("--turntable writes an animated GIF: name a file ending "
                                    "in .gif"));
    if ((options.Smooth || options.MaxErrorMm) && !row->Model)
        throw EUsage(QStringLiteral("--surface and --max-error are for models: name a file "
                                    "ending in .stl, .3mf, .ply, .obj or .glb"));
    if (options.Smooth && options.HeightFrom == THeightSource::None)
        throw EUsage(QStringLiteral("--surface smooth needs --height-from"));
    if (options.Smooth && qstrcmp(row->Extension, "vox") == 0)
        throw EUsage(QStringLiteral("a VOX file holds blocks: --surface smooth is for .stl, "
                                    ".3mf, .ply, .obj and .glb"));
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

void Export(const TExportOptions& options, const TOutputRow& output) {
    // A file that cannot be written is told before any work, not after the whole render.
    if (const std::optional<QByteArray> native = NativeOutputName(options))
        CheckNativeOutputWritable(*native);
    else
        CheckOutputWritable(options.Output);
    TExportProgress progress(options.Quiet);
    QImage asRead; // the picture with its alpha, for --height-from alpha
    const QImage picture = LoadExportPicture(
        options, options.HeightFrom == THeightSource::Alpha ? &asRead : nullptr);
    const uint64_t limit = ExportMemoryLimit(options.MaxMemory);
    if (output.Model) {
        CheckExportFits(ModelOutputBytes(picture) + ModelHeightBytes(picture, options), limit);
        progress.Step(QStringLiteral("writing the model %1").arg(options.Output));
        WriteModel(picture, LoadExportHeightSample(options, picture, asRead), output, options);
        return;
    }
    TModelValues model = ExportModelValues(options);
    model.Heights = ExportHeightRule(options, double(model.Length));
    model.HeightMap = LoadExportHeightSample(options, picture, asRead);
    asRead = QImage();
    const TFogValues fog = ExportFogValues(options);
    const bool heights = model.Heights.On();
    const uint64_t sampleBytes = uint64_t(std::max<qsizetype>(0, model.HeightMap.sizeInBytes()));

    // What the export holds at its peak is known before anything large is made, from the
    // blocks: the model's build, or its list while the driver draws it beside the drawing
    // area, its frame and the file made of it.
    const uint64_t blocks = CountBlocks(picture);
    if (options.Turntable > 0) {
        const uint64_t perWorker = TurntableWorkerBytes(options.Placement) +
                                   ReliefBytes(blocks, 0, heights) + sampleBytes;
        CheckExportFits(perWorker, limit);
        WriteTurntableFile(TTurntableJob{options, output, picture, model, fog, blocks},
                           TurntableWorkers(options, perWorker, limit), progress);
        return;
    }
    CheckExportFits(kContextBytes + ReliefBytes(blocks, StillBytes(options.Placement), heights) +
                        sampleBytes,
                    limit);
    progress.Step(QStringLiteral("building the relief"));
    TExportRenderer renderer(options.Placement);
    // Again once the context is made: under an address-space limit the driver's threads and
    // heaps take much of the room there was.
    CheckDrawingFits(blocks, StillBytes(options.Placement), options.MaxMemory);
    renderer.Build(picture, model);
    progress.Step(QStringLiteral("drawing"));
    const QImage still = renderer.Draw(options.View, fog, options.Perspective);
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
    try {
        options = ParseExportOptions(decoded);
        if (options.InputArgument >= 0)
            options.InputName = arguments[options.InputArgument];
        if (options.OutputArgument >= 0)
            options.OutputName = arguments[options.OutputArgument];
        if (options.Help) {
            Print(stdout, ExportHelpText());
            return 0;
        }
        if (options.Version) {
            Print(stdout, ExportVersionText());
            return 0;
        }
        output = &CheckedOutput(options);
    } catch (const EUsage& usage) {
        return UsageError(usage.Message());
    }

    try {
        Export(options, *output);
    } catch (const EUsage& usage) {
        return UsageError(usage.Message()); // a height map of another size than the picture
    } catch (const Exception& error) {
        return Failure(error.Message());
    } catch (const std::bad_alloc&) {
        return Failure(Messages::OutOfMemory());
    } catch (const std::exception& error) {
        return Failure(QString::fromUtf8(error.what()));
    }
    return 0;
}
