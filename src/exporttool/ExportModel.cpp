#include "exporttool/ExportModel.h"

#include "base/IntConversion.h"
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

void WriteModel(const QImage& picture, const TOutputRow& output, const TExportOptions& options) {
    TMeshOptions mesh;
    mesh.PixelSizeMm = options.PixelSizeMm;
    mesh.Length = StrToInt(options.Length);
    mesh.DepthMm = options.DepthMm;
    mesh.BaseMm = options.BaseMm;
    output.Model(TMeshModel(picture, mesh), ExportDestination(options));
}
