#include "exporttool/ExportTool.h"

#include "base/Errors.h"
#include "exporttool/ExportInput.h"
#include "exporttool/ExportModel.h"
#include "exporttool/ExportOptions.h"
#include "exporttool/ExportOutput.h"
#include "exporttool/ExportProgress.h"
#include "exporttool/ExportRender.h"
#include "mesh/MeshExport.h"
#include "render/ModelBuilder.h"

#include <cstdio>
#include <new>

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

// The kind of picture to write; a model output has none and keeps `fallback`. Raises EUsage for
// a name the tool cannot write and for a turntable into anything but a GIF.
TOutputKind CheckedOutputKind(const TExportOptions& options, TOutputKind fallback) {
    const bool model = IsModelOutput(options);
    const std::optional<TOutputKind> kind = model ? std::nullopt : OutputKindFor(options.Output);
    if (!model && !kind)
        throw EUsage(QStringLiteral("cannot tell what to write from the name '%1': name a file "
                                    "ending in %2")
                         .arg(options.Output,
                              OutputExtensionList() + QStringLiteral(", ") + MeshExtensionList()));
    if (options.Turntable > 0 && kind != TOutputKind::Gif)
        throw EUsage(QStringLiteral("--turntable writes an animated GIF: name a file ending "
                                    "in .gif"));
    return kind.value_or(fallback);
}

void Export(const TExportOptions& options, TOutputKind kind) {
    TExportProgress progress(options.Quiet);
    const QImage picture = LoadExportPicture(options);
    if (IsModelOutput(options)) {
        progress.Step(QStringLiteral("writing the model %1").arg(options.Output));
        WriteModel(picture, options);
        return;
    }
    const TModelValues model = ExportModelValues(options);
    const TFogValues fog = ExportFogValues(options);

    progress.Step(QStringLiteral("building the relief"));
    TExportRenderer renderer(options.Placement);
    renderer.Build(picture, model);

    if (options.Turntable == 0) {
        progress.Step(QStringLiteral("drawing"));
        const QImage still = renderer.Draw(options.View, fog, options.Perspective);
        progress.Step(QStringLiteral("writing %1").arg(options.Output));
        WriteStill(still, kind, options, options.Output);
        return;
    }
    // Every frame is kept until the animation is written, and encoding needs about as much
    // again: a turntable that cannot fit fails before any work rather than the machine.
    const uint64_t frameBytes =
        uint64_t(options.Placement.Width) * uint64_t(options.Placement.Height) * 4;
    if (uint64_t(options.Turntable) * frameBytes * 2 > AvailableMemory())
        throw EOutOfMemory(Messages::OutOfMemory());
    std::vector<QImage> frames;
    frames.reserve(size_t(options.Turntable));
    const QVector3D pivot = ReliefCentre(picture, model.Length);
    for (int k = 0; k < options.Turntable; ++k) {
        progress.Step(QStringLiteral("drawing frame %1 of %2").arg(k + 1).arg(options.Turntable));
        const TViewState view = TurntableView(options.View, options.Axis, k, options.Turntable);
        const QVector3D shift =
            options.PivotCentre ? TurntableEyeShift(options.View, view, pivot) : QVector3D();
        frames.push_back(renderer.Draw(view, fog, options.Perspective, shift));
    }
    progress.Step(QStringLiteral("writing %1 frames to %2").arg(frames.size()).arg(options.Output));
    WriteTurntable(frames, options, options.Output);
}
} // namespace

int RunExportTool(const QByteArrayList& arguments) {
    QStringList decoded;
    for (const QByteArray& argument : arguments)
        decoded << QString::fromLocal8Bit(argument);
    TExportOptions options;
    TOutputKind kind = TOutputKind::Bmp;
    try {
        options = ParseExportOptions(decoded);
        if (options.InputArgument >= 0)
            options.InputName = arguments[options.InputArgument];
        if (options.Help) {
            Print(stdout, ExportHelpText());
            return 0;
        }
        if (options.Version) {
            Print(stdout, ExportVersionText());
            return 0;
        }
        kind = CheckedOutputKind(options, kind);
    } catch (const EUsage& usage) {
        return UsageError(usage.Message());
    }

    try {
        Export(options, kind);
    } catch (const Exception& error) {
        return Failure(error.Message());
    } catch (const std::bad_alloc&) {
        return Failure(Messages::OutOfMemory());
    } catch (const std::exception& error) {
        return Failure(QString::fromUtf8(error.what()));
    }
    return 0;
}
