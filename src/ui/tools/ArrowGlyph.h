// The glyphs of the rotate buttons of the General control window: an upward or a downward arrow,
// magenta with a black outline.
#pragma once

#include <QIcon>

QIcon ArrowGlyph(Qt::ArrowType direction);
