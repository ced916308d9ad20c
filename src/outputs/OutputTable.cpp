/*
 * A single constant table says what each extension can be written as, and the functions here look
 * rows up in it or list them. FindOutput matches a name to its row, and SaveOutputFor builds on it
 * to choose a writer, fall back to the default or throw. The extension lists are drawn from the
 * same rows, so a new row reaches them through its own fields.
 */
#include "outputs/OutputTable.h"

#include "base/Errors.h"
#include "codecs/gif/SaveGif.h"
#include "codecs/picture/PictureRegistry.h"
#include "codecs/png/PngWriter.h"
#include "outputs/OutputWriters.h"

#include <QStringList>

namespace {
// One row per extension, in the order messages and the help list them.
constexpr TOutputRow kOutputs[] = {
    {.Extension = "bmp",
     .Description = "a 32-bit BMP, as the program saves it",
     .Still = WriteBmpStill,
     .Save = TSaveUse::Writes,
     .NamedInRefusal = true},
    {.Extension = "jpg",
     .Description = "JPEG, as the program saves it",
     .Still = WriteJpegStill,
     .Save = TSaveUse::Writes,
     .SaveDialog = TSaveOptionsDialog::Jpeg,
     .NamedInRefusal = true},
    {.Extension = "jpeg",
     .Description = "JPEG, as the program saves it",
     .Still = WriteJpegStill,
     .Save = TSaveUse::Writes,
     .SaveDialog = TSaveOptionsDialog::Jpeg},
    {.Extension = "gif",
     .Description = "GIF with the program's palette and Floyd-Steinberg dithering",
     .Still = WriteGifStill,
     .Turntable = WriteGifTurntable,
     .Transparency = true,
     .Save = TSaveUse::Writes,
     .SaveDefault = true,
     .NamedInRefusal = true},
    {.Extension = "png",
     .Description = "PNG, through Qt",
     .Still = StillThrough<SavePngToStream>,
     .Transparency = true,
     .Save = TSaveUse::Writes,
     .NamedInRefusal = true},
    // Models: Save writes a GIF under their names, as under any name it does not know.
    {.Extension = "stl", .Description = "binary STL", .Model = WriteStlModel},
    {.Extension = "3mf", .Description = "3MF in the pixels' colours", .Model = Write3mfModel},
    {.Extension = "ply",
     .Description = "PLY in the pixels' colours",
     .Model = WritePlyModel,
     .ColorVertices = true},
    {.Extension = "obj",
     .Description = "OBJ in the pixels' colours, its material in a .mtl file and its palette "
                    "texture in a .png file beside it",
     .Model = WriteObjModel},
    {.Extension = "glb",
     .Description = "binary glTF in the pixels' colours",
     .Model = WriteGlbModel,
     .ColorVertices = true},
    {.Extension = "vox",
     .Description = "MagicaVoxel voxels (at most 236 colours)",
     .Model = WriteVoxModel,
     .ModelNotes = VoxModelNotes},
    // Picture kinds the program reads but cannot write: a GIF under such a name would be taken
    // for the kind it names.
    {.Extension = "ico", .Save = TSaveUse::Refuses},
    {.Extension = "cur", .Save = TSaveUse::Refuses},
    {.Extension = "emf", .Save = TSaveUse::Refuses},
    {.Extension = "wmf", .Save = TSaveUse::Refuses},
    {.Extension = "tif", .Save = TSaveUse::Refuses},
    {.Extension = "tiff", .Save = TSaveUse::Refuses},
    {.Extension = "webp", .Save = TSaveUse::Refuses},
    {.Extension = "svg", .Save = TSaveUse::Refuses},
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
    // Taken off first so that it can follow " or ". takeLast needs a non-empty list, so at least
    // one row must keep NamedInRefusal. The jpeg row leaves it unset, which keeps JPEG from being
    // named twice.
    const QString last = named.takeLast();
    return named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// The first marked row wins, which is the gif row.
const TOutputRow& SaveDefaultRow() {
    for (const TOutputRow& row : kOutputs)
        if (row.SaveDefault)
            return row;
    // Reaching this is undefined behaviour, so the table must keep a row with SaveDefault.
    Q_UNREACHABLE();
}
} // namespace

// The table has static storage, so the span, and the row pointers and references the other
// functions return, stay valid for the whole run.
std::span<const TOutputRow> OutputTable() {
    return kOutputs;
}

// Null means that no row has the extension. A row alone does not mean the name can be written:
// "tif" has one only to be refused, so callers must look at the field for the use they have in
// mind.
const TOutputRow* FindOutput(const QString& fileName) {
    const QString extension = PictureFileExtension(fileName);
    for (const TOutputRow& row : kOutputs)
        if (extension.compare(QLatin1String(row.Extension), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

QString ToolOutputExtensionList() {
    QStringList list;
    // Any one writer is enough. Rows such as .ico, which exist only to refuse Save, have none and
    // drop out.
    for (const TOutputRow& row : kOutputs)
        if (row.Still || row.Turntable || row.Model)
            list << Dotted(row);
    return list.join(QStringLiteral(", "));
}

QString TransparencyExtensionList() {
    QStringList list;
    for (const TOutputRow& row : kOutputs)
        if (row.Transparency)
            list << Dotted(row);
    // As in RefusalExtensions, at least one row must qualify. The gif and png rows do, giving
    // ".gif or .png".
    const QString last = list.takeLast();
    return list.isEmpty() ? last : list.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// "a.PNG" gets the png row, since case is ignored, and "a.tiff" throws. "a.stl" and a name with an
// unlisted extension get the default row, so the caller receives a usable row whenever this
// returns.
const TOutputRow& SaveOutputFor(const QString& fileName) {
    const TOutputRow* row = FindOutput(fileName);
    if (row && row->Save == TSaveUse::Refuses)
        throw EInvalidGraphic(QStringLiteral("Vorrin 3D cannot write .%1 pictures. Use %2.")
                                  .arg(PictureFileExtension(fileName), RefusalExtensions()));
    // The row may be null here, so it is tested before its Save field is read.
    return row && row->Save == TSaveUse::Writes ? *row : SaveDefaultRow();
}
