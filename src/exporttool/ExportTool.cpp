#include "exporttool/ExportTool.h"

#include "base/Errors.h"
#include "exporttool/ExportBatch.h"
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
#include "base/NativeFileName.h"
#include "exporttool/ExportViewFit.h"
#include "engine/ModelBuilder.h"
#include "mesh/MeshErrors.h"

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
    if (options.TransparentBackground && !row->Model && !row->Transparency)
        throw EUsage(QStringLiteral("--background none: .%1 pictures have no transparency; name "
                                    "a file ending in %2")
                         .arg(QLatin1String(row->Extension), TransparencyExtensionList()));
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

// An error about a file, in the tool's words: the file's name, then the cause in words (the
// error's detail, where it has one). Messages that name the file already keep their own start.
Exception AboutFile(const Exception& error, const QString& fileName) {
    if (dynamic_cast<const EFOpenError*>(&error) || dynamic_cast<const EFCreateError*>(&error))
        return Exception(error.Explained());
    return Exception(Messages::Because(fileName, error.Explained()));
}

// Calls `step`; its errors about the file that it reads or writes come out as AboutFile says.
// Only the errors of the kinds listed are about that file; the others stay as they are.
template <class... Kinds, class Step>
auto ConcerningFile(const QString& fileName, Step&& step) {
    try {
        return step();
    } catch (const Exception& error) {
        if (sizeof...(Kinds) == 0 || (dynamic_cast<const Kinds*>(&error) || ...))
            throw AboutFile(error, fileName);
        throw;
    }
}

QString InputShown(const TExportOptions& options) {
    if (!options.InputName.isEmpty() && !NameSurvivesAsQString(options.InputName))
        return ShownFileName(options.InputName);
    return options.Input;
}

// The errors of writing the output: the file that cannot be made, a write that fails, the
// JPEG encoder's, a model its format cannot hold.
template <class Step>
auto WritingOutput(const TExportOptions& options, Step&& step) {
    return ConcerningFile<EFCreateError, EWriteError, EJPEG, EMeshTooLarge>(ExportDestination(options).Shown(),
                                                            std::forward<Step>(step));
}

// One export; `renderer` is the context a still draws in, made here when it holds none (a
// batch's worker keeps it for its next picture).
void Export(const TExportOptions& options, const TOutputRow& output,
            std::optional<TExportRenderer>& renderer) {
    // A file that cannot be written is told before any work, not after the whole render.
    // Standard output is written as it is, whatever it is.
    if (!options.ToStandardOutput)
        WritingOutput(options, [&] {
            if (const std::optional<QByteArray> native = NativeOutputName(options))
                CheckNativeOutputWritable(*native);
            else
                CheckOutputWritable(options.Output);
        });
    if (output.Model)
        CheckModelSparesItsPicture(options, output);
    TExportProgress progress(options.Quiet);
    // Every error of reading a picture file is about that file; a text has none. A file read
    // in spite of a fault is read as far as it goes, and the fault told.
    QString warning;
    QImage asRead; // the picture with its alpha, for --height-from alpha
    QImage* const alpha = options.HeightFrom == THeightSource::Alpha ? &asRead : nullptr;
    const QImage picture = options.Text ? LoadExportPicture(options, nullptr, alpha)
                                        : ConcerningFile(InputShown(options), [&] {
                                              return LoadExportPicture(options, &warning, alpha);
                                          });
    if (!warning.isEmpty())
        Print(stderr, QStringLiteral("vorrin3d-export: warning: %1\n")
                          .arg(Messages::Because(InputShown(options), warning)));
    const uint64_t limit = ExportMemoryLimit(options.MaxMemory);
    if (output.Model) {
        CheckExportFits(ModelOutputBytes(picture) + ModelHeightBytes(picture, options), limit);
        progress.Step(QStringLiteral("writing the model %1").arg(options.Output));
        const QImage heightSample = LoadExportHeightSample(options, picture, asRead);
        WritingOutput(options,
                      [&] { WriteModel(picture, heightSample, output, options, progress); });
        return;
    }
    TModelValues model = ExportModelValues(options);
    model.Heights = ExportHeightRule(options, double(model.Length));
    model.HeightMap = LoadExportHeightSample(options, picture, asRead);
    asRead = QImage();
    const TFogValues fog = ExportFogValues(options);
    const bool heights = model.Heights.On();
    const uint64_t sampleBytes = uint64_t(std::max<qsizetype>(0, model.HeightMap.sizeInBytes()));
    // The view and viewport it is drawn with: framed by the fit, or the program's.
    const TExportOptions placed = options.ViewMode == TViewMode::Fit
                                      ? WithViewFit(options, FitView(picture, model, options))
                                      : options;

    // What the export holds at its peak is known before anything large is made, from the
    // blocks: the model's build, or its list while the driver draws it beside the drawing
    // area, its frame and the file made of it.
    const uint64_t blocks = CountBlocks(picture);
    if (placed.Turntable > 0) {
        const uint64_t perWorker = TurntableWorkerBytes(placed.Placement, options.Antialias) +
                                   ReliefBytes(blocks, 0, heights) + sampleBytes;
        CheckExportFits(perWorker, limit);
        WritingOutput(options, [&] {
            WriteTurntableFile(TTurntableJob{placed, output, picture, model, fog, blocks},
                               TurntableWorkers(placed, perWorker, limit), progress);
        });
        return;
    }
    const uint64_t still = StillBytes(placed.Placement, options.Antialias);
    CheckExportFits(kContextBytes + ReliefBytes(blocks, still, heights) + sampleBytes, limit);
    progress.Step(QStringLiteral("building the relief"));
    // A batch's worker keeps its context from one picture to the next, the drawing area's size
    // the same for all; the fit places each picture's viewport anew.
    if (renderer)
        renderer->Place(placed.Placement);
    else
        renderer.emplace(placed.Placement, options.Antialias, options.TransparentBackground);
    // Again once the context is made: under an address-space limit the driver's threads and
    // heaps take much of the room there was.
    CheckDrawingFits(blocks, still, options.MaxMemory);
    renderer->Build(picture, model);
    progress.Step(QStringLiteral("drawing"));
    const QImage frame = renderer->Draw(placed.View, fog, placed.Perspective);
    progress.Step(QStringLiteral("writing %1").arg(options.Output));
    WritingOutput(options, [&] { WriteStill(frame, output, options); });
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
    } catch (const EUsage& usage) {
        return UsageError(usage.Message()); // a height map of another size than the picture
    } catch (const Exception& error) {
        return Failure(error.Explained());
    } catch (const std::bad_alloc&) {
        return Failure(Messages::OutOfMemory());
    } catch (const std::exception& error) {
        return Failure(QString::fromUtf8(error.what()));
    }
    return 0;
}
