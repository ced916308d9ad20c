// The picture that Create text makes of a line of text: the caption drawn literally in its font,
// with a margin of one pixel of fill colour around its extent. The Create text command and the
// export tool both draw text through it.
#pragma once

#include "base/ColorValue.h"

#include <QFont>
#include <QImage>
#include <QString>

// The text picture: extent + 2 in each direction, the caption drawn at (1, 1) in the font's colour
// without anti-aliasing, so that every text pixel has that colour. The fill is black behind a font
// whose colour value is exactly white, white for every other value (system colours included).
QImage TextPicture(const QString& caption, const QFont& font, TColor fontColor);
