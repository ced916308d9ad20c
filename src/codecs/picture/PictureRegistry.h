// The process-wide table of picture kinds by file extension. Open chooses a file's reader
// through it; the save dialog builds its filter from it.
#pragma once

#include "codecs/picture/Graphic.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct PictureFormat {
    QString extension; // lower case, without the dot; empty for the system picture row
    QString description;
    std::function<std::unique_ptr<TGraphic>()> create;
};

class PictureRegistry {
public:
    // Adds a row at the end; the extension is stored in lower case.
    void Register(const QString& extension, const QString& description,
                  std::function<std::unique_ptr<TGraphic>()> create);

    // The rows in the order they were added.
    const QList<PictureFormat>& Formats() const { return FFormats; }

    // The last row whose extension equals the given one, compared in lower case; null if none.
    const PictureFormat* Find(const QString& extension) const;

    // The filter of the save dialog: rows from the last to the first, empty extensions skipped,
    // with an "All" entry first when more than one row was taken.
    QString SaveFilter() const;

private:
    QList<PictureFormat> FFormats;
};

// The one registry of the process; filled by RegisterPictureFormats.
PictureRegistry& PictureFormats();

// Enters the eight rows, in their order: wmf, emf, ico, bmp, gif, jpeg, jpg and the empty one.
// Runs once at start-up, before the first window is created; later calls do nothing.
void RegisterPictureFormats();

// The characters after the last dot of a file name, if that dot lies after the last path
// separator; otherwise empty.
QString PictureFileExtension(const QString& fileName);

// Reads a file through the registry: the kind chosen by its extension loads it.
// "Unknown picture file extension (.%s)" when no row matches.
std::unique_ptr<TGraphic> LoadPictureFromFile(const QString& fileName);

// The same for a name given as its own bytes (from the command line), which need not be valid
// UTF-8; messages show the name with U+FFFD for the invalid bytes.
std::unique_ptr<TGraphic> LoadPictureFromNativeFile(const QByteArray& fileName);
