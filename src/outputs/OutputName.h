// Where an output goes: a file named by a QString, or by its own bytes when they are a name a
// QString cannot carry (not valid UTF-8, from a command line). Writers open it through
// TReplacingFile, which replaces an existing file only once the new one is complete.
#pragma once

#include "codecs/ReplacingFile.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TOutputName {
public:
    explicit TOutputName(const QString& name) : FText(name) {}
    static TOutputName FromBytes(const QByteArray& nativeName);
    // Standard output, shown as "-": written whole once complete, as a pipe is.
    static TOutputName StandardOutput();

    // The name as messages show it (U+FFFD for invalid bytes).
    QString Shown() const;
    // The file, opened for replacing; "Cannot create file %s" when it cannot be created.
    std::unique_ptr<TReplacingFile> Replace() const;
    // The name of a file beside this one, its name with the last extension replaced by
    // `extension` (an OBJ model's ".mtl" and ".png" files), alone as the output refers to it...
    QByteArray SiblingFileName(const char* extension) const;
    // ... and that file as a destination.
    TOutputName Sibling(const char* extension) const;

private:
    TOutputName() = default;
    QString FText;
    QByteArray FNative;
    bool FIsNative = false;
    bool FIsStandardOutput = false;
};
