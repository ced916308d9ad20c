/*
 * Text names and raw byte names meet in WriteModelFile, which finds the output row by the shown
 * name and hands that row's writer the mesh and the destination.
 */
#include "outputs/ModelFile.h"

#include "base/NativeFileName.h"
#include "mesh/MeshErrors.h"
#include "outputs/OutputTable.h"

#include <QFileInfo>

namespace {
void WriteModelFile(const QImage& picture, const TMeshOptions& options, const QString& shownName,
                    const TOutputName& destination) {
    const TOutputRow* row = FindOutput(shownName);
    // A picture name such as .png has a row but no Model, and is refused like an unknown one,
    // before the mesh is built.
    if (!row || !row->Model)
        throw EMeshError(Messages::MeshExtension(QFileInfo(shownName).suffix().toLower()));
    row->Model(TMeshModel(picture, options), destination);
}
} // namespace

bool IsMeshFileName(const QString& fileName) {
    const TOutputRow* row = FindOutput(fileName);
    return row && row->Model;
}

void WriteMeshFile(const QImage& picture, const TMeshOptions& options, const QString& fileName) {
    WriteModelFile(picture, options, fileName, TOutputName(fileName));
}

void WriteMeshFileNamedByBytes(const QImage& picture, const TMeshOptions& options,
                               const QByteArray& nativeName) {
    // The readable form serves only to choose the row and word the error; the destination keeps
    // the exact bytes.
    WriteModelFile(picture, options, ShownFileName(nativeName), TOutputName::FromBytes(nativeName));
}
