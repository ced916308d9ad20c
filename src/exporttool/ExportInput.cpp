#include "exporttool/ExportInput.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"
#include "engine/TextPicture.h"
#include "codecs/picture/PictureRegistry.h"

#include <QFile>
#include <QImageReader>
#include <vector>

namespace {
// The program's own reader for its kinds: by the name's extension, as Open chooses, and for
// any other name by the content, so that a BMP, GIF or JPEG under another name is read alike.
// device, when given, is the open file, whose content names the kind.
std::unique_ptr<TGraphic> ProgramReaderFor(const QString& fileName, QIODevice* device = nullptr) {
    RegisterPictureFormats();
    QString kind = PictureFileExtension(fileName).toLower();
    const QStringList own = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                             QStringLiteral("jpeg")};
    if (!own.contains(kind))
        kind = QString::fromLatin1(device ? QImageReader::imageFormat(device)
                                          : QImageReader::imageFormat(fileName));
    if (!own.contains(kind))
        return nullptr;
    return PictureFormats().Find(kind)->create();
}

QImage ReadThroughQt(QIODevice& file, const QString& fileName, const std::optional<int>& width) {
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)")
                                      .arg(PictureFileExtension(fileName)));
        throw EInvalidGraphic(QStringLiteral("%1: %2").arg(fileName, reader.errorString()));
    }
    // A scalable picture is drawn at the width asked for, its height in proportion.
    if (width && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize natural = reader.size();
        if (natural.width() > 0 && natural.height() > 0) {
            const qint64 height = std::max<qint64>(
                1, (qint64(natural.height()) * *width + natural.width() / 2) / natural.width());
            if (height > 16384)
                throw EOutOfMemory(Messages::OutOfMemory());
            reader.setScaledSize(QSize(*width, int(height)));
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("%1: %2").arg(fileName, reader.errorString()));
    return image;
}

QImage ReadThroughQt(const QString& fileName, const std::optional<int>& width) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Messages::CannotOpenFile(fileName));
    return ReadThroughQt(file, fileName, width);
}

// The same reading for a name that is not valid UTF-8: the file opened from the name's bytes,
// messages showing the name with U+FFFD for the invalid bytes.
QImage LoadNativePicture(const QByteArray& name, const std::optional<int>& width,
                         QImage* asRead) {
    const QString shown = ShownFileName(name);
    QFile file;
    if (!OpenNativeFileForReading(file, name))
        throw EFOpenError(Messages::CannotOpenFile(shown));
    if (std::unique_ptr<TGraphic> graphic = ProgramReaderFor(shown, &file)) {
        file.seek(0);
        graphic->LoadFromStream(file);
        return graphic->AssignToBitmap();
    }
    file.seek(0);
    QImage picture = ReadThroughQt(file, shown, width);
    if (asRead)
        *asRead = picture;
    return KeyOutTransparency(picture);
}

// A colour no opaque pixel of the picture has: white if it is free, else the first free value.
QRgb FreeColor(const QImage& argb) {
    std::vector<bool> used(1u << 24, false);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) >= 128)
                used[line[x] & 0xFFFFFFu] = true;
    }
    if (!used[0xFFFFFFu])
        return 0xFFFFFFFFu;
    for (QRgb c = 0; c < (1u << 24); ++c)
        if (!used[c])
            return 0xFF000000u | c;
    return 0xFFFFFFFFu; // cannot happen: a picture this small has fewer colours
}
} // namespace

QImage KeyOutTransparency(const QImage& picture) {
    if (picture.isNull() || !picture.hasAlphaChannel())
        return picture;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb topLeft = argb.pixel(0, 0);
    QRgb key = 0xFF000000u | topLeft;
    if (qAlpha(topLeft) < 128) {
        // The top-left pixel makes the key: a colour that an opaque pixel may share would
        // take that pixel's block away, so the key is one no opaque pixel has.
        bool shared = false;
        for (int y = 0; y < argb.height() && !shared; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(line[x]) >= 128 && (line[x] & 0xFFFFFFu) == (topLeft & 0xFFFFFFu)) {
                    shared = true;
                    break;
                }
        }
        if (shared)
            key = FreeColor(argb);
    }
    QImage opaque(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            to[x] = qAlpha(from[x]) < 128 ? key : (0xFF000000u | from[x]);
    }
    return opaque;
}

QFont ExportFont(const TExportOptions& options) {
    QFont font(options.FontFamily);
    // Points as the font dialog gives them; the start font is 11 pixels high.
    if (options.FontPoints)
        font.setPointSizeF(*options.FontPoints);
    else
        font.setPixelSize(11);
    font.setBold(options.Bold);
    font.setItalic(options.Italic);
    font.setUnderline(options.Underline);
    font.setStrikeOut(options.StrikeOut);
    return font;
}

QImage LoadExportPictureFile(const QString& fileName, const std::optional<int>& width) {
    if (const TFileNode node = FileNodeOf(fileName);
        node != TFileNode::Missing && node != TFileNode::Regular)
        throw EFOpenError(Messages::CannotOpenFile(fileName));
    if (std::unique_ptr<TGraphic> graphic = ProgramReaderFor(fileName)) {
        graphic->LoadFromFile(fileName);
        return graphic->AssignToBitmap();
    }
    return ReadThroughQt(fileName, width);
}

QImage LoadExportPicture(const TExportOptions& options, QImage* asRead) {
    if (options.Text) {
        QImage picture = TextPicture(*options.Text, ExportFont(options), options.FontColor);
        if (picture.isNull()) // the size is always at least 2 x 2: no memory for it
            throw EOutOfMemory(Messages::OutOfMemory());
        return picture;
    }
    if (!options.InputName.isEmpty() && !NameSurvivesAsQString(options.InputName))
        return LoadNativePicture(options.InputName, options.SvgWidth, asRead);
    const QString& fileName = options.Input;
    // A folder, a pipe or a device is refused before any reader opens it: opening a pipe that
    // nothing writes to would wait for ever. A missing file is left to the readers' messages.
    if (const TFileNode node = FileNodeOf(fileName);
        node != TFileNode::Missing && node != TFileNode::Regular)
        throw EFOpenError(Messages::CannotOpenFile(fileName));
    if (std::unique_ptr<TGraphic> graphic = ProgramReaderFor(fileName)) {
        graphic->LoadFromFile(fileName);
        return graphic->AssignToBitmap();
    }
    QImage picture = ReadThroughQt(fileName, options.SvgWidth);
    if (asRead)
        *asRead = picture;
    return KeyOutTransparency(picture);
}
