#include "outputs/OutputTable.h"

#include "base/Errors.h"
#include "codecs/picture/PictureRegistry.h"
#include "outputs/OutputWriters.h"

#include <QStringList>

namespace {
// One row per extension, in the order messages and the help list them.
constexpr TOutputRow kOutputs[] = {
    {"bmp", "a 32-bit BMP, as the program saves it", WriteBmpStill, nullptr, nullptr,
     TSaveUse::Writes, TSaveOptionsDialog::None, false, true},
    {"jpg", "JPEG, as the program saves it", WriteJpegStill, nullptr, nullptr, TSaveUse::Writes,
     TSaveOptionsDialog::Jpeg, false, true},
    {"jpeg", "JPEG, as the program saves it", WriteJpegStill, nullptr, nullptr, TSaveUse::Writes,
     TSaveOptionsDialog::Jpeg, false, false},
    {"gif", "GIF with the program's palette and Floyd-Steinberg dithering", WriteGifStill, WriteGifTurntable, nullptr, TSaveUse::Writes, TSaveOptionsDialog::None, true,
     true},
    {"png", "PNG, through Qt", WritePngStill, nullptr, nullptr,
     TSaveUse::Writes, TSaveOptionsDialog::None, false, true},
    {"stl", "binary STL", nullptr, nullptr, WriteStlModel, TSaveUse::AsDefault},
    {"3mf", "3MF in the pixels' colours", nullptr, nullptr, Write3mfModel, TSaveUse::AsDefault},
    {"ply", "PLY in the pixels' colours", nullptr, nullptr, WritePlyModel, TSaveUse::AsDefault},
    {"obj", "OBJ in the pixels' colours, its materials in a .mtl file beside it", nullptr,
     nullptr, WriteObjModel, TSaveUse::AsDefault},
    {"glb", "binary glTF in the pixels' colours", nullptr, nullptr, WriteGlbModel,
     TSaveUse::AsDefault},
    {"vox", "MagicaVoxel voxels (at most 236 colours)", nullptr, nullptr, WriteVoxModel,
     TSaveUse::AsDefault},
    // Picture kinds the program reads but cannot write: a GIF under such a name would be taken
    // for the kind it names.
    {"ico", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"cur", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"emf", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"wmf", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"tif", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"tiff", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"webp", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
    {"svg", nullptr, nullptr, nullptr, nullptr, TSaveUse::Refuses},
};

QString Dotted(const TOutputRow& row) {
    return QLatin1Char('.') + QLatin1String(row.Extension);
}

// ".bmp, .jpg, .gif or .png"
QString RefusalExtensions() {
    QStringList named;
    for (const TOutputRow& row : kOutputs)
        if (row.NamedInRefusal)
            named << Dotted(row);
    const QString last = named.takeLast();
    return named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

const TOutputRow& SaveDefaultRow() {
    for (const TOutputRow& row : kOutputs)
        if (row.SaveDefault)
            return row;
    Q_UNREACHABLE();
}
} // namespace

std::span<const TOutputRow> OutputTable() {
    return kOutputs;
}

const TOutputRow* FindOutput(const QString& fileName) {
    const QString extension = PictureFileExtension(fileName);
    for (const TOutputRow& row : kOutputs)
        if (extension.compare(QLatin1String(row.Extension), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

QString ToolOutputExtensionList() {
    QStringList list;
    for (const TOutputRow& row : kOutputs)
        if (row.Still || row.Turntable || row.Model)
            list << Dotted(row);
    return list.join(QStringLiteral(", "));
}

const TOutputRow& SaveOutputFor(const QString& fileName) {
    const TOutputRow* row = FindOutput(fileName);
    if (row && row->Save == TSaveUse::Refuses)
        throw EInvalidGraphic(QStringLiteral("Vorrin 3D cannot write .%1 pictures. Use %2.")
                                  .arg(PictureFileExtension(fileName), RefusalExtensions()));
    return row && row->Save == TSaveUse::Writes ? *row : SaveDefaultRow();
}
