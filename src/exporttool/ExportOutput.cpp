#include "exporttool/ExportOutput.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "export/SaveGif.h"
#include "export/codecs/BmpWriter.h"
#include "export/codecs/JpegWriter.h"
#include "export/codecs/ReplacingFile.h"
#include "source/codecs/PictureRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <QImageWriter>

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

void WriteWhole(const QByteArray& bytes, const QString& fileName) {
    TReplacingFile file(fileName);
    if (file.Device().write(bytes) != bytes.size())
        throw EWriteError(Messages::StreamWriteError());
    file.Commit();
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
    case TOutputKind::Jpeg: {
        JpegSettings settings;
        settings.quality = options.Quality;
        settings.grayscale = options.Grey;
        SaveJpegToFile(picture, settings, fileName);
        break;
    }
    case TOutputKind::Gif:
        SaveGifToFile(picture, fileName);
        break;
    case TOutputKind::Png: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(picture))
            throw EWriteError(Messages::StreamWriteError());
        WriteWhole(bytes, fileName);
        break;
    }
    }
}
