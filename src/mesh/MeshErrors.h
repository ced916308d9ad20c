// The errors of the model writers, with their messages.
#pragma once

#include "base/Errors.h"

// Gives mesh failures a common exception type, with a narrower one for format limits, and builds
// their texts. Throwers pass a Messages string to the inherited constructor, as ShapeOf does; a
// handler for EMeshError also catches EMeshTooLarge, so the narrower handler must come first.
class EMeshError : public Exception {
    using Exception::Exception;
};

// A model beyond what its file format can hold: about the file being written.
class EMeshTooLarge : public EMeshError {
    using EMeshError::EMeshError;
};

namespace Messages {
inline QString MeshPixelSize() {
    return QStringLiteral("The pixel size must be greater than 0");
}
// Also raised for a length of 0 without a depth in millimetres, as 0 times the pixel size is 0.
inline QString MeshDepth() {
    return QStringLiteral("The depth must be greater than 0");
}
inline QString MeshBase() {
    return QStringLiteral("The base must be 0 or greater");
}
inline QString MeshFit() {
    return QStringLiteral("The size to fit must be greater than 0");
}
// TMeshModel raises this only without a plate and for the blocks surface.
inline QString MeshNoBlocks() {
    return QStringLiteral("The picture has no blocks: all its pixels have the key colour");
}
// The extension comes without its dot: "abc" reads "(.abc)".
inline QString MeshExtension(const QString& extension) {
    return QStringLiteral("Unknown model file extension (.%1)").arg(extension);
}
inline QString PaletteIsThePicture(const QString& palette) {
    return QStringLiteral("The OBJ model's palette texture %1 would replace the picture it is "
                          "made from")
        .arg(palette);
}
inline QString MeshTooLarge(const QString& kind) {
    return QStringLiteral("The model is too large for a %1 file").arg(kind);
}
inline QString MeshSmoothTooSmall() {
    return QStringLiteral("The smooth surface needs a picture of at least 2 x 2 pixels");
}
inline QString MeshSmoothVox() {
    return QStringLiteral("A VOX file holds blocks: it has no smooth surface");
}
inline QString MeshSmoothNeedsHeights() {
    return QStringLiteral("The smooth surface needs heights (--height-from)");
}
// ShapeOf accepts 0 and 3, but refuses NaN and infinity with this text too.
inline QString MeshHeights() {
    return QStringLiteral("The heights must be 0 or greater, and not both 0");
}
inline QString MeshMaxError() {
    return QStringLiteral("The smooth surface's error bound must be 0 or greater");
}
} // namespace Messages
