#include "exporttool/ExportOutput.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"

#include <QFileInfo>
#include <unistd.h>
#include <sys/stat.h>

namespace {
// The bits per pixel of the program's snapshot on a true-colour display.
constexpr int kSnapshotBits = 32;
} // namespace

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

TOutputName ExportDestination(const TExportOptions& options) {
    if (const std::optional<QByteArray> native = NativeOutputName(options))
        return TOutputName::FromBytes(*native);
    return TOutputName(options.Output);
}

void WriteStill(const QImage& picture, const TOutputRow& output, const TExportOptions& options) {
    TStillOptions still;
    still.BitsPerPixel = kSnapshotBits;
    still.Jpeg.quality = options.Quality;
    still.Jpeg.grayscale = options.Grey;
    still.Transparency = options.TransparentBackground;
    output.Still(picture, still, ExportDestination(options));
}
