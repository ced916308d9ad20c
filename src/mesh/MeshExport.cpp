#include "mesh/MeshExport.h"

#include "base/NativeFileName.h"
#include "codecs/ReplacingFile.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshWriters.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace {

const QString kExtensions[] = {QStringLiteral("stl"), QStringLiteral("3mf"), QStringLiteral("ply"),
                               QStringLiteral("obj"), QStringLiteral("glb"), QStringLiteral("vox")};

QString ExtensionOf(const QString& fileName) {
    return QFileInfo(fileName).suffix().toLower();
}

bool IsMeshExtension(const QString& extension) {
    for (const QString& known : kExtensions)
        if (extension == known)
            return true;
    return false;
}

TMeshShape ShapeOf(const TMeshOptions& options) {
    TMeshShape shape;
    shape.pixelSize = options.PixelSizeMm;
    if (!std::isfinite(shape.pixelSize) || shape.pixelSize <= 0)
        throw EMeshError(Messages::MeshPixelSize());
    // A negative length turns the blocks the other way in the window; the block itself, the same
    // colour front and back, is the same solid.
    shape.depth =
        options.DepthMm ? *options.DepthMm : std::abs(double(options.Length)) * options.PixelSizeMm;
    if (!std::isfinite(shape.depth) || shape.depth <= 0)
        throw EMeshError(Messages::MeshDepth());
    shape.base = options.BaseMm;
    if (!std::isfinite(shape.base) || shape.base < 0)
        throw EMeshError(Messages::MeshBase());
    return shape;
}

} // namespace

bool IsMeshFileName(const QString& fileName) {
    return IsMeshExtension(ExtensionOf(fileName));
}

QString MeshExtensionList() {
    QStringList list;
    for (const QString& known : kExtensions)
        list << QLatin1Char('.') + known;
    return list.join(QStringLiteral(", "));
}

namespace {

// Writes the model into the file `fileName` names (a QString, or bytes that need not be valid
// UTF-8), whose extension is `extension`; an OBJ file's materials go to `mtlPath`, beside it,
// which the OBJ file names as `mtlName`.
template <class TName>
void WriteMesh(const QImage& picture, const TMeshOptions& options, const TName& fileName,
               const QString& extension, const TName& mtlPath, const QByteArray& mtlName) {
    if (!IsMeshExtension(extension))
        throw EMeshError(Messages::MeshExtension(extension));
    const TMeshShape shape = ShapeOf(options);
    const TBlockGrid grid(picture);
    if (grid.BlockCount() == 0 && shape.base == 0)
        throw EMeshError(Messages::MeshNoBlocks());

    if (extension == QLatin1String("obj")) {
        TReplacingFile obj(fileName);
        TReplacingFile mtl(mtlPath);
        WriteObj(grid, shape, obj.Device(), mtl.Device(), mtlName);
        mtl.Commit();
        obj.Commit();
        return;
    }
    TReplacingFile file(fileName);
    if (extension == QLatin1String("stl"))
        WriteStl(grid, shape, file.Device());
    else if (extension == QLatin1String("3mf"))
        Write3mf(grid, shape, file.Device());
    else if (extension == QLatin1String("ply"))
        WritePly(grid, shape, file.Device());
    else if (extension == QLatin1String("glb"))
        WriteGlb(grid, shape, file.Device());
    else
        WriteVox(grid, shape, file.Device());
    file.Commit();
}

} // namespace

void WriteMeshFile(const QImage& picture, const TMeshOptions& options, const QString& fileName) {
    const QFileInfo info(fileName);
    const QString mtlName = info.completeBaseName() + QStringLiteral(".mtl");
    WriteMesh(picture, options, fileName, ExtensionOf(fileName), info.dir().filePath(mtlName),
              mtlName.toUtf8());
}

void WriteMeshFileNamedByBytes(const QImage& picture, const TMeshOptions& options,
                               const QByteArray& nativeName) {
    const qsizetype slash = nativeName.lastIndexOf('/');
    const QByteArray folder = nativeName.left(slash + 1);
    const QByteArray base = nativeName.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf('.');
    const QByteArray mtlName = (dot < 0 ? base : base.left(dot)) + ".mtl";
    WriteMesh(picture, options, nativeName, ExtensionOf(ShownFileName(nativeName)),
              folder + mtlName, mtlName);
}
