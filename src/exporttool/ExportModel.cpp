#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
#include "exporttool/ExportMemory.h"
#include "exporttool/ExportOutput.h"
#include "mesh/MeshErrors.h"

#include <QFile>
#include <sys/stat.h>

namespace {
// A name as the file system takes it: its own bytes where known.
QByteArray BytesOf(const QByteArray& own, const QString& name) {
    return own.isEmpty() ? QFile::encodeName(name) : own;
}
} // namespace

void CheckModelSparesItsPicture(const TExportOptions& options, const TOutputRow& output) {
    // An OBJ model writes its palette texture beside it as NAME.png: that must not be the
    // picture the model is made from (logo.png made into logo.obj).
    if (options.Text || qstrcmp(output.Extension, "obj") != 0)
        return;
    const QByteArray model = BytesOf(options.OutputName, options.Output);
    const QByteArray palette =
        model.left(model.lastIndexOf('/') + 1) + ExportDestination(options).SiblingFileName(".png");
    struct stat picture {
    }, texture{};
    if (stat(BytesOf(options.InputName, options.Input).constData(), &picture) != 0 ||
        stat(palette.constData(), &texture) != 0)
        return;
    if (picture.st_dev == texture.st_dev && picture.st_ino == texture.st_ino)
        throw EMeshError(Messages::PaletteIsThePicture(QFile::decodeName(palette)));
}

#include <QRegularExpression>
#include <algorithm>

namespace {
QString Mm(double mm) {
    return QString::number(mm, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$")));
}

QStringList SizeNotes(const TMeshModel& model, const TOutputRow& output,
                      const TExportOptions& options) {
    if (output.ModelNotes)
        return output.ModelNotes(model);
    const double width = model.WidthMm(), height = model.HeightMm();
    const double longest = std::max(width, height);
    if (options.FitMm || longest <= kPrinterBedMm)
        return {};
    const double fit = 200, scale = fit / longest;
    return {QStringLiteral("the model is %1 x %2 mm, more than most printers take (%3 mm); "
                           "--fit %4 scales it to %5 x %6 mm")
                .arg(Mm(width), Mm(height), Mm(kPrinterBedMm), Mm(fit), Mm(width * scale),
                     Mm(height * scale))};
}
} // namespace

void WriteModel(const QImage& picture, const QImage& heightSample, const TOutputRow& output,
                const TExportOptions& options, TExportProgress& progress) {
    TMeshOptions mesh;
    mesh.PixelSizeMm = options.PixelSizeMm;
    mesh.Length = StrToInt(options.Length);
    mesh.DepthMm = options.DepthMm;
    mesh.BaseMm = options.BaseMm;
    mesh.FitMm = options.FitMm;
    mesh.HeightFrom = options.HeightFrom;
    mesh.HeightMm = options.HeightRange;
    mesh.Levels = options.Levels;
    mesh.Invert = options.Invert;
    mesh.HeightPicture = heightSample;
    mesh.Surface = options.Smooth ? TSurfaceKind::Smooth : TSurfaceKind::Blocks;
    if (options.MaxErrorMm)
        mesh.MaxErrorMm = *options.MaxErrorMm;
    const TMeshModel model(picture, mesh);
    // The vertex and colour pairs of the heights' surfaces are known from the blocks: the model
    // is refused with them before its faces are found.
    if (output.ColorVertices)
        if (const uint64_t numbering = model.ColorNumberingBytes(); numbering > 0)
            CheckExportFits(ModelOutputBytes(picture) + ModelHeightBytes(picture, options) +
                                numbering,
                            ExportMemoryLimit(options.MaxMemory));
    for (const QString& note : SizeNotes(model, output, options))
        progress.Note(QStringLiteral("vorrin3d-export: note: %1").arg(note));
    output.Model(model, ExportDestination(options));
}

uint64_t ModelHeightBytes(const QImage& picture, const TExportOptions& options) {
    if (options.HeightFrom == THeightSource::None)
        return 0;
    const uint64_t pixels =
        uint64_t(std::max(picture.width(), 0)) * uint64_t(std::max(picture.height(), 0));
    // The smooth surface at its worst, a vertex at every pixel (a bound of 0 on a photo): the
    // heights as numbers, the triangles, their neighbours and the queue by error.
    return pixels * (options.Smooth ? 160 : 10);
}
