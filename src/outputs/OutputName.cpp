/*
 * Holds a destination as text, raw bytes or standard output, and two flags decide which form the
 * methods use.
 */
#include "outputs/OutputName.h"

#include "base/NativeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

TOutputName TOutputName::FromBytes(const QByteArray& nativeName) {
    TOutputName name;
    name.FNative = nativeName;
    name.FIsNative = true;
    return name;
}

TOutputName TOutputName::StandardOutput() {
    // The "-" is only for display: Replace goes by the flag, so a name "-" given to the
    // constructor still means a file.
    TOutputName name(QStringLiteral("-"));
    name.FIsStandardOutput = true;
    return name;
}

QString TOutputName::Shown() const {
    return FIsNative ? ShownFileName(FNative) : FText;
}

std::unique_ptr<TReplacingFile> TOutputName::Replace() const {
    if (FIsStandardOutput)
        return TReplacingFile::IntoDescriptor(STDOUT_FILENO);
    return FIsNative ? std::make_unique<TReplacingFile>(FNative)
                     : std::make_unique<TReplacingFile>(FText);
}

QByteArray TOutputName::SiblingFileName(const char* extension) const {
    if (!FIsNative)
        return (QFileInfo(FText).completeBaseName() + QLatin1String(extension)).toUtf8();
    // Without a slash lastIndexOf gives -1, so the whole name is taken. "out/a.b.obj" becomes
    // "a.b.obj", then "a.b" plus the extension.
    const QByteArray base = FNative.mid(FNative.lastIndexOf('/') + 1);
    const qsizetype dot = base.lastIndexOf('.');
    return (dot < 0 ? base : base.left(dot)) + extension;
}

TOutputName TOutputName::Sibling(const char* extension) const {
    if (!FIsNative)
        return TOutputName(
            QFileInfo(FText).dir().filePath(QString::fromUtf8(SiblingFileName(extension))));
    // The directory keeps its slash; a name without one gets an empty prefix and stays relative.
    return FromBytes(FNative.left(FNative.lastIndexOf('/') + 1) + SiblingFileName(extension));
}
