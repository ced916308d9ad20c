// A picture kind of the picture-format registry: reads a file and turns what it read into the
// bitmap that becomes the source picture, or refuses to.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // The class name that messages use ("TBitmap", "TGIFImage", ...).
    virtual const char* ClassName() const = 0;

    // Reads the picture from the stream's current position to its end.
    virtual void LoadFromStream(QIODevice& stream) = 0;

    // Opens the file for reading (others may read it, not write it) and reads all of it;
    // "Cannot open file %s" when it cannot be opened or is not a regular file.
    virtual void LoadFromFile(const QString& fileName);

    // The picture as a bitmap: Format_Indexed8 with its colour table for paletted pictures,
    // a true-colour format otherwise; a null image for an empty picture. Kinds that cannot be
    // turned into a bitmap raise "Cannot assign a %s to a TBitmap".
    virtual QImage AssignToBitmap() const;
};
