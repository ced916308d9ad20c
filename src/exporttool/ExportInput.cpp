#include "exporttool/ExportInput.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"
#include "engine/TextPicture.h"
#include "codecs/PixelBudget.h"
#include "codecs/jpeg/JPEGImage.h"
#include "codecs/picture/PictureRegistry.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <cerrno>
#include <mutex>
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

// Qt's own cap on the memory of one picture it reads, in MB: what the pixel budget's largest
// picture takes in Qt's widest pixel format (16 bytes), so that the budget alone decides.
constexpr int kQtAllocationLimitMB = int((kMaxPicturePixels * 16) >> 20);

// The program reader's bitmap; a JPEG file's first warning from the library in `warning`.
QImage Bitmap(const TGraphic& graphic, QString& warning) {
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic))
        return jpeg->AssignToBitmap(warning);
    return graphic.AssignToBitmap();
}

QImage ReadThroughQt(QIODevice& file, const QString& fileName, const std::optional<int>& width) {
    // Qt refuses, by default, to allocate more than 256 MB for a picture; the program's budget
    // is the limit here, checked below before anything of the picture's size is allocated.
    static std::once_flag raised;
    std::call_once(raised, [] { QImageReader::setAllocationLimit(kQtAllocationLimitMB); });
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)")
                                      .arg(PictureFileExtension(fileName)));
        throw EInvalidGraphic(reader.errorString()); // the tool names the file
    }
    QSize size = reader.size();
    // A scalable picture is drawn at the width asked for, its height in proportion.
    if (width && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize natural = reader.size();
        if (natural.width() > 0 && natural.height() > 0) {
            const qint64 height = std::max<qint64>(
                1, (qint64(natural.height()) * *width + natural.width() / 2) / natural.width());
            if (height > 16384)
                throw EOutOfMemory(Messages::OutOfMemory());
            reader.setScaledSize(QSize(*width, int(height)));
            size = reader.scaledSize();
        }
    }
    // The picture's claimed size against the budget, in 32 bits a pixel as it is used.
    if (size.isValid())
        CheckPixelBudget(size.width(), size.height(), 4);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(reader.errorString()); // the tool names the file
    // A kind that does not tell its size before it is read is held to the budget's pixels alike
    // (its memory is taken already).
    if (!size.isValid() &&
        !FitsPixelBudget(image.width(), image.height(), 4, kMaxPicturePixels, -1))
        throw EOutOfMemory(Messages::OutOfMemory(),
                           PixelBudgetRefusal(image.width(), image.height(), 4,
                                              kMaxPicturePixels, -1));
    return image;
}

QImage ReadThroughQt(const QString& fileName, const std::optional<int>& width) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotOpenError(fileName, file.errorString());
    return ReadThroughQt(file, fileName, width);
}

// The same reading for a name that is not valid UTF-8: the file opened from the name's bytes,
// messages showing the name with U+FFFD for the invalid bytes.
QImage LoadNativePicture(const QByteArray& name, const std::optional<int>& width,
                         QString& warning, QImage* asRead) {
    const QString shown = ShownFileName(name);
    QFile file;
    if (!OpenNativeFileForReading(file, name)) {
        const int error = errno;
        throw CannotOpenError(shown, WhyNotReadable(name, error));
    }
    if (std::unique_ptr<TGraphic> graphic = ProgramReaderFor(shown, &file)) {
        file.seek(0);
        graphic->LoadFromStream(file);
        return Bitmap(*graphic, warning);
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

std::optional<QString> FontStandIn(const TExportOptions& options) {
    if (!options.Text || !options.FontNamed || QFontDatabase::hasFamily(options.FontFamily) ||
        options.FontFamily == TExportOptions().FontFamily)
        return std::nullopt;
    const QString used = QFontInfo(ExportFont(options)).family();
    if (used.compare(options.FontFamily, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return used;
}

QImage LoadExportPictureFile(const QString& fileName, const std::optional<int>& width) {
    if (const TFileNode node = FileNodeOf(fileName);
        node != TFileNode::Missing && node != TFileNode::Regular)
        throw CannotOpenError(fileName, WhyNotReadable(QFile::encodeName(fileName), 0));
    if (std::unique_ptr<TGraphic> graphic = ProgramReaderFor(fileName)) {
        graphic->LoadFromFile(fileName);
        return graphic->AssignToBitmap();
    }
    return ReadThroughQt(fileName, width);
}

QImage LoadExportPicture(const TExportOptions& options, QString* warningOut, QImage* asRead) {
    QString ignored;
    QString& warning = warningOut ? *warningOut : ignored;
    if (options.Text) {
        QImage picture = TextPicture(*options.Text, ExportFont(options), options.FontColor);
        if (picture.isNull()) // the size is always at least 2 x 2: no memory for it
            throw EOutOfMemory(Messages::OutOfMemory());
        return picture;
    }
    if (!options.InputName.isEmpty() && !NameSurvivesAsQString(options.InputName))
        return LoadNativePicture(options.InputName, options.SvgWidth, warning, asRead);
    const QString& fileName = options.Input;
    // A folder, a pipe or a device is refused before any reader opens it: opening a pipe that
    // nothing writes to would wait for ever. A missing file is left to the readers' messages.
    if (const TFileNode node = FileNodeOf(fileName);
        node != TFileNode::Missing && node != TFileNode::Regular)
        throw CannotOpenError(fileName, WhyNotReadable(QFile::encodeName(fileName), 0));
    if (std::unique_ptr<TGraphic> graphic = ProgramReaderFor(fileName)) {
        graphic->LoadFromFile(fileName);
        return Bitmap(*graphic, warning);
    }
    QImage picture = ReadThroughQt(fileName, options.SvgWidth);
    if (asRead)
        *asRead = picture;
    return KeyOutTransparency(picture);
}
