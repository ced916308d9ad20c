#include "exporttool/ExportTurntable.h"

#include "base/Errors.h"
#include "export/codecs/AnimatedGifWriter.h"
#include "render/HeadlessContext.h"
#include "render/ModelCompile.h"

namespace {
// One worker's frames, drawn in its own context.
class TTurntableFrames : public TAnimationFrames {
public:
    TTurntableFrames(const TExportRenderer& renderer, const TTurntableJob& job,
                     TExportProgress& progress)
        : FJob(job), FPlacement(renderer.Placement()), FProgress(progress),
          FPivot(ReliefCentre(job.Picture, job.Model.Length)) {
        if (!FContext.Create(&renderer.Context()))
            throw Exception(FContext.Error());
        ResizeToDrawingArea(FContext, FPlacement);
        if (FContext.SharesObjects())
            ApplyBackground(job.Model.Background); // the clear colour is the context's own
        else
            CompileModel(job.Picture, job.Model);
    }

    QImage Frame(int index) override {
        const TExportOptions& options = FJob.Options;
        FProgress.Step(
            QStringLiteral("drawing frame %1 of %2").arg(index + 1).arg(options.Turntable));
        const TViewState view = TurntableView(options.View, options.Axis, index, options.Turntable);
        const QVector3D shift =
            options.PivotCentre ? TurntableEyeShift(options.View, view, FPivot) : QVector3D();
        return DrawExportFrame(FContext, FPlacement, view, FJob.Fog, options.Perspective, shift);
    }

private:
    const TTurntableJob& FJob;
    const TPlacement FPlacement;
    TExportProgress& FProgress;
    const QVector3D FPivot;
    THeadlessContext FContext;
};
} // namespace

void WriteTurntableFile(const TExportRenderer& renderer, const TTurntableJob& job, int workers,
                        TExportProgress& progress) {
    const TExportOptions& options = job.Options;
    TAnimatedGifOptions gif;
    gif.DelayCentiseconds = (options.DelayMs + 5) / 10;
    gif.LoopCount = options.Loop;
    const QSize size(options.Placement.Width, options.Placement.Height);
    WriteAnimatedGifFile(
        size, options.Turntable, workers,
        [&] { return std::make_unique<TTurntableFrames>(renderer, job, progress); }, gif,
        options.Output);
}
