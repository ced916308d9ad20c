#include "exporttool/ExportOutput.h"

#include "base/Errors.h"
#include "base/FileNode.h"
#include "base/NativeFileName.h"

#include <QFileInfo>
#include <cerrno>
#include <unistd.h>
#include <sys/stat.h>

namespace {
// The bits per pixel of the program's snapshot on a true-colour display.
constexpr int kSnapshotBits = 32;

// "Cannot create file %s", the system's words for `error` its detail.
[[noreturn]] void CannotCreate(const QString& shownName, int error) {
    const QString message = Messages::CannotCreateFile(shownName);
    throw EFCreateError(message, Messages::Because(message, Messages::SystemErrorText(error)));
}

// The errno of access(), or `otherwise` when it tells none.
int AccessError(const QByteArray& path, int mode, int otherwise = EACCES) {
    return ::access(path.constData(), mode) != 0 && errno != 0 ? errno : otherwise;
}

// The check of both kinds of name, on the name's bytes. `name` as given, `folder` the folder it
// is made in; stat() follows links as QFileInfo does.
void CheckWritable(const QByteArray& name, const QByteArray& folder, const QString& shown) {
    struct stat target {};
    const bool exists = ::stat(name.constData(), &target) == 0;
    // A name the file system cannot hold is told now too, not when the file is made: the
    // look-up refuses it as it would be refused then.
    if (!exists && errno == ENAMETOOLONG)
        CannotCreate(shown, ENAMETOOLONG);
    // A device or a pipe in the output's place is written into, never replaced, so only its own
    // right to be written counts; whether a pipe has a reader is known when it is opened.
    if (exists && (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode))) {
        if (::access(name.constData(), W_OK) != 0)
            CannotCreate(shown, AccessError(name, W_OK));
        return;
    }
    struct stat folderStatus {};
    if (::stat(folder.constData(), &folderStatus) != 0)
        CannotCreate(shown, errno == 0 ? ENOENT : errno);
    if (!S_ISDIR(folderStatus.st_mode))
        CannotCreate(shown, ENOTDIR);
    if (exists && S_ISDIR(target.st_mode))
        CannotCreate(shown, EISDIR);
    // access() rather than the permission bits, so that root, who writes anywhere, is told so.
    const bool folderTakesFiles = ::access(folder.constData(), W_OK | X_OK) == 0;
    const bool writableFile =
        exists && S_ISREG(target.st_mode) && ::access(name.constData(), W_OK) == 0;
    if (exists && !writableFile)
        CannotCreate(shown, AccessError(name, W_OK));
    if (!folderTakesFiles && !writableFile)
        CannotCreate(shown, AccessError(folder, W_OK | X_OK));
}
} // namespace

void CheckOutputWritable(const QString& fileName) {
    const QFileInfo file(fileName);
    CheckWritable(QFile::encodeName(fileName), QFile::encodeName(file.absolutePath()), fileName);
}

std::optional<QByteArray> NativeOutputName(const TExportOptions& options) {
    if (options.OutputName.isEmpty() || NameSurvivesAsQString(options.OutputName))
        return std::nullopt;
    return options.OutputName;
}

void CheckNativeOutputWritable(const QByteArray& name) {
    const QByteArray absolute = AbsoluteNativeFileName(name);
    const QByteArray folder = absolute.left(qMax(qsizetype(1), absolute.lastIndexOf('/')));
    CheckWritable(name, folder, ShownFileName(name));
}

TOutputName ExportDestination(const TExportOptions& options) {
    if (options.ToStandardOutput)
        return TOutputName::StandardOutput();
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
