/*
 * Splits plain values into channels and looks system colours up in the application palette at each
 * call.
 */
#include "base/ColorValue.h"

#include <QGuiApplication>
#include <QPalette>

QColor ColorToQColor(TColor c) {
    if (!IsSystemColor(c))
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    const QPalette palette = QGuiApplication::palette();
    // clWindow, 0xFF000005, gives 5; an unlisted index becomes the text colour.
    switch (c & 0xFFu) {
    case 5:
        return palette.color(QPalette::Base);
    case 15:
        return palette.color(QPalette::Button);
    case 8:
    default:
        return palette.color(QPalette::Text);
    }
}
