/*
 * Keeps a list of picture kinds and turns a file name into a loaded picture.
 * RegisterPictureFormats fills the one shared list and has to run before a load, since an empty
 * list matches no extension. A load cuts the extension from the name, looks up its row, has the
 * row's factory make an empty graphic and lets that graphic read the file. The two load functions
 * differ in how the file is reached: by a QString name, or by opening raw name bytes and passing
 * on a stream. Failures leave as exceptions, so a returned pointer holds a graphic whose load did
 * not throw.
 */
#include "codecs/picture/PictureRegistry.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"
#include "codecs/bmp/BitmapGraphic.h"
#include "codecs/gif/GIFImage.h"
#include "codecs/picture/IconGraphic.h"
#include "codecs/jpeg/JPEGImage.h"
#include "codecs/picture/MetafileGraphic.h"
#include "codecs/picture/OleGraphic.h"

#include <QDir>
#include <QFile>
#include <cerrno>

void PictureRegistry::Register(const QString& extension, const QString& description,
                               std::function<std::unique_ptr<TGraphic>()> create) {
    FFormats.append({extension.toLower(), description, std::move(create)});
}

// The result points into FFormats, so it must not be kept across a later Register, which may move
// the rows.
const PictureFormat* PictureRegistry::Find(const QString& extension) const {
    const QString wanted = extension.toLower();
    // Searching from the end lets a row added later override an earlier one with the same
    // extension.
    for (qsizetype i = FFormats.size() - 1; i >= 0; --i)
        if (FFormats[i].extension == wanted)
            return &FFormats[i];
    return nullptr;
}

QString PictureRegistry::SaveFilter() const {
    QString descriptions;
    QString patterns;
    int count = 0;
    for (qsizetype i = FFormats.size() - 1; i >= 0; --i) {
        const PictureFormat& f = FFormats[i];
        if (f.extension.isEmpty())
            continue;
        // Separators go in front of each entry but the first; count, unlike i, leaves out skipped
        // rows, so no stray separator appears.
        if (count > 0) {
            descriptions += QLatin1Char('|');
            patterns += QLatin1Char(';');
        }
        descriptions += QStringLiteral("%1 (*.%2)|*.%2").arg(f.description, f.extension);
        patterns += QStringLiteral("*.%1").arg(f.extension);
        ++count;
    }
    // With jpg taken before jpeg, the patterns are *.jpg;*.jpeg and the result starts All
    // (*.jpg;*.jpeg)|*.jpg;*.jpeg| followed by the single entries. One row needs no such sum, and
    // no rows give an empty string.
    if (count > 1)
        return QStringLiteral("All (%1)|%1|%2").arg(patterns, descriptions);
    return descriptions;
}

PictureRegistry& PictureFormats() {
    static PictureRegistry registry;
    return registry;
}

namespace {
template <class Kind> std::unique_ptr<TGraphic> Make() { return std::make_unique<Kind>(); }
} // namespace

void RegisterPictureFormats() {
    PictureRegistry& r = PictureFormats();
    // A second pass would append each row again, and SaveFilter would then list it twice. A row
    // added by other means beforehand also stops the filling.
    if (!r.Formats().isEmpty())
        return;
    r.Register("wmf", "Metafiles", Make<TMetafile>);
    r.Register("emf", "Enhanced Metafiles", Make<TMetafile>);
    r.Register("ico", "Icons", Make<TIcon>);
    r.Register("bmp", "Bitmaps", Make<TBitmap>);
    r.Register("GIF", "GIF Image", Make<TGIFImage>);
    r.Register("jpeg", "JPEG Image File", Make<TJPEGImage>);
    r.Register("jpg", "JPEG Image File", Make<TJPEGImage>);
    r.Register("", "", Make<TOleGraphic>);
}

QString PictureFileExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QDir::separator()));
    // In dir.old/photo the dot at 3 lies before the separator at 7, so the extension is empty. An
    // empty extension is no error: it finds the row of TOleGraphic.
    if (dot < 0 || dot < separator)
        return QString();
    return fileName.mid(dot + 1);
}

std::unique_ptr<TGraphic> LoadPictureFromFile(const QString& fileName) {
    const QString extension = PictureFileExtension(fileName);
    const PictureFormat* format = PictureFormats().Find(extension);
    if (!format)
        throw EInvalidGraphic(
            QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    std::unique_ptr<TGraphic> graphic = format->create();
    graphic->LoadFromFile(fileName);
    return graphic;
}

std::unique_ptr<TGraphic> LoadPictureFromNativeFile(const QByteArray& fileName) {
    // A name that survives the conversion takes the ordinary path; the rest of the function serves
    // names that a QString would change, so that they could no longer open the file.
    if (NameSurvivesAsQString(fileName))
        return LoadPictureFromFile(QFile::decodeName(fileName));
    const QString shown = ShownFileName(fileName);
    const QString extension = PictureFileExtension(shown);
    const PictureFormat* format = PictureFormats().Find(extension);
    if (!format)
        throw EInvalidGraphic(
            QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    std::unique_ptr<TGraphic> graphic = format->create();
    QFile file;
    if (!OpenNativeFileForReading(file, fileName)) {
        // Copied at once, because later calls may overwrite errno before the message is built.
        const int error = errno;
        throw CannotOpenError(shown, WhyNotReadable(fileName, error));
    }
    graphic->LoadFromStream(file);
    return graphic;
}
