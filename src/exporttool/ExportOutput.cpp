#include "exporttool/ExportOutput.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"
#include "codecs/gif/SaveGif.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/jpeg/JpegWriter.h"
#include "codecs/png/PngWriter.h"
#include "codecs/ReplacingFile.h"
#include "codecs/picture/PictureRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <sys/stat.h>

namespace {
struct OutputRow {
    const char* extension;
    TOutputKind kind;
};

// One row per extension, in the order messages list them.
constexpr OutputRow kOutputs[] = {
    {"bmp", TOutputKind::Bmp}, {"jpg", TOutputKind::Jpeg}, {"jpeg", TOutputKind::Jpeg},
    {"gif", TOutputKind::Gif}, {"png", TOutputKind::Png},
};

// The bits per pixel of the program's snapshot on a true-colour display.
constexpr int kSnapshotBits = 32;

void WriteAllInto(QIODevice& device, const QByteArray& bytes) {
    if (device.write(bytes) != bytes.size())
        throw EWriteError(Messages::StreamWriteError());
}

JpegSettings JpegSettingsOf(const TExportOptions& options) {
    JpegSettings settings;
    settings.quality = options.Quality;
    settings.grayscale = options.Grey;
    return settings;
}
} // namespace

std::optional<TOutputKind> OutputKindFor(const QString& fileName) {
    const QString extension = PictureFileExtension(fileName);
    for (const OutputRow& row : kOutputs)
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return row.kind;
    return std::nullopt;
}

QString OutputExtensionList() {
    QStringList list;
    for (const OutputRow& row : kOutputs)
        list << QLatin1Char('.') + QLatin1String(row.extension);
    return list.join(QStringLiteral(", "));
}

void CheckOutputWritable(const QString& fileName) {
    // A device or a pipe in the output's place is written into, never replaced, so only its own
    // right to be written counts; whether a pipe has a reader is known when it is opened.
    const TFileNode node = FileNodeOf(fileName);
    if (node == TFileNode::CharDevice || node == TFileNode::Fifo) {
        if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
            throw EFCreateError(Messages::CannotCreateFile(fileName));
        return;
    }
    const QFileInfo file(fileName);
    const QString folder = file.absolutePath();
    const QByteArray folderPath = QFile::encodeName(folder);
    const bool folderExists = QFileInfo(folder).isDir();
    // access() rather than the permission bits, so that root, who writes anywhere, is told so.
    const bool folderTakesFiles = folderExists && ::access(folderPath.constData(), W_OK | X_OK) == 0;
    const QByteArray filePath = QFile::encodeName(file.absoluteFilePath());
    const bool writableFile = file.isFile() && ::access(filePath.constData(), W_OK) == 0;
    const bool fits = folderExists && !file.isDir() && (!file.exists() || writableFile) &&
                      (folderTakesFiles || writableFile);
    if (!fits)
        throw EFCreateError(Messages::CannotCreateFile(fileName));
}

void WriteStill(const QImage& picture, TOutputKind kind, const TExportOptions& options,
                const QString& fileName) {
    switch (kind) {
    case TOutputKind::Bmp:
        SaveBitmapToFile(picture, kSnapshotBits, fileName);
        break;
    case TOutputKind::Jpeg:
        SaveJpegToFile(picture, JpegSettingsOf(options), fileName);
        break;
    case TOutputKind::Gif:
        SaveGifToFile(picture, fileName);
        break;
    case TOutputKind::Png:
        SavePngToFile(picture, fileName);
        break;
    }
}

std::optional<QByteArray> NativeOutputName(const TExportOptions& options) {
    if (options.OutputName.isEmpty() || NameSurvivesAsQString(options.OutputName))
        return std::nullopt;
    return options.OutputName;
}

void CheckNativeOutputWritable(const QByteArray& name) {
    // As CheckOutputWritable, on the bytes: stat() follows links as QFileInfo does.
    const QString shown = ShownFileName(name);
    struct stat target {};
    const bool exists = ::stat(name.constData(), &target) == 0;
    if (exists && (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode))) {
        if (::access(name.constData(), W_OK) != 0)
            throw EFCreateError(Messages::CannotCreateFile(shown));
        return;
    }
    const QByteArray absolute = AbsoluteNativeFileName(name);
    const QByteArray folder = absolute.left(qMax(qsizetype(1), absolute.lastIndexOf('/')));
    struct stat folderStatus {};
    const bool folderExists =
        ::stat(folder.constData(), &folderStatus) == 0 && S_ISDIR(folderStatus.st_mode);
    const bool folderTakesFiles = folderExists && ::access(folder.constData(), W_OK | X_OK) == 0;
    const bool writableFile =
        exists && S_ISREG(target.st_mode) && ::access(name.constData(), W_OK) == 0;
    const bool fits = folderExists && !(exists && S_ISDIR(target.st_mode)) &&
                      (!exists || writableFile) && (folderTakesFiles || writableFile);
    if (!fits)
        throw EFCreateError(Messages::CannotCreateFile(shown));
}

void WriteNativeStill(const QImage& picture, TOutputKind kind, const TExportOptions& options,
                      const QByteArray& name) {
    // Opened first, as the writers open theirs, so that a name that cannot be written is told
    // before the encoding.
    TReplacingFile file(name);
    switch (kind) {
    case TOutputKind::Bmp:
        SaveBitmapToStream(picture, kSnapshotBits, file.Device());
        break;
    case TOutputKind::Jpeg:
        WriteAllInto(file.Device(), EncodeJpeg(picture, JpegSettingsOf(options)));
        break;
    case TOutputKind::Gif:
        SaveGifToStream(picture, file.Device());
        break;
    case TOutputKind::Png:
        SavePngToStream(picture, file.Device());
        break;
    }
    file.Commit();
}
