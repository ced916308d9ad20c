// The picture that Create text makes of a line of text: the caption drawn literally in its font,
// with a margin of one pixel of fill colour around its extent. The Create text command and the
// export tool both draw text through it.
#pragma once

#include "base/ColorValue.h"

#include <QFont>
#include <QImage>
#include <QString>

// The fill colour around the text: black behind a font whose colour value is exactly white,
// white for every other value, system colours included.
TColor TextFillColor(TColor fontColor);

// The caption's extent in the font, as the picture measures it: one line, no mnemonic markers,
// and a tab as the font's own glyph for it, not a tab stop.
QSize TextExtent(const QString& caption, const QFont& font);

// The text picture: extent + 2 in each direction, filled with TextFillColor, the caption drawn
// at (1, 1) in the font's colour without anti-aliasing, so that every text pixel has that colour.
QImage TextPicture(const QString& caption, const QFont& font, TColor fontColor);
