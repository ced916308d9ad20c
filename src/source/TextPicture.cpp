#include "source/TextPicture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

namespace {
// Qt's text layout moves a tab on to the next tab stop. Drawn literally, a tab is the glyph
// that the font holds for the character, with that glyph's own advance; so the caption is laid
// out in pieces between its tabs, and each tab is that glyph.
struct TabGlyph {
    quint32 index = 0; // 0: the font has none, and a tab takes no room
    qreal advance = 0;
};

TabGlyph TabGlyphOf(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("\t"));
    TabGlyph tab;
    if (glyphs.size() == 1 && glyphs[0] != 0) {
        tab.index = glyphs[0];
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        tab.advance = advances.value(0).x();
    }
    return tab;
}

QFont DrawingFont(QFont font) {
    // Every text pixel in the font's own colour: edge pixels blended with the fill would each
    // become a block of another colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Black behind a font whose colour value is exactly white; white for every other value, system
// colours included.
TColor TextFillColor(TColor fontColor) {
    return fontColor == clWhite ? clBlack : clWhite;
}

// The caption's extent in the font: one line, no mnemonic markers, each tab the font's `tab`.
QSize TextExtent(const QString& caption, const QFont& font, const TabGlyph& tab) {
    const QFontMetrics metrics(font);
    if (!caption.contains(QLatin1Char('\t')))
        return QSize(metrics.horizontalAdvance(caption), metrics.height());
    const QFontMetricsF exact(font);
    qreal width = 0;
    const QStringList pieces = caption.split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        width += exact.horizontalAdvance(pieces[k]);
        if (k + 1 < pieces.size())
            width += tab.advance;
    }
    return QSize(qRound(width), metrics.height());
}
} // namespace

QImage TextPicture(const QString& caption, const QFont& font, TColor fontColor) {
    const QFont drawing = DrawingFont(font);
    const bool tabs = caption.contains(QLatin1Char('\t'));
    const TabGlyph tab = tabs ? TabGlyphOf(font) : TabGlyph();
    const QSize extent = TextExtent(caption, font, tab);
    const QColor fill = ColorToQColor(TextFillColor(fontColor));
    QImage bitmap(extent.width() + 2, extent.height() + 2, QImage::Format_RGB32);
    bitmap.fill(fill);

    QPainter painter(&bitmap);
    painter.setFont(drawing);
    painter.setPen(ColorToQColor(fontColor));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(fill);
    const QFontMetricsF metrics(font);
    // The caption literally, its cell's top-left at (1, 1): drawText shows no mnemonic markers.
    const QPointF origin(1, 1 + QFontMetrics(font).ascent());
    if (!tabs) {
        painter.drawText(origin, caption);
        return bitmap;
    }
    const QRawFont raw = QRawFont::fromFont(drawing);
    qreal x = origin.x();
    const QStringList pieces = caption.split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        painter.drawText(QPointF(x, origin.y()), pieces[k]);
        x += metrics.horizontalAdvance(pieces[k]);
        if (k + 1 == pieces.size())
            break;
        if (tab.index != 0) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes({tab.index});
            run.setPositions({QPointF(0, 0)});
            run.setUnderline(drawing.underline());
            run.setStrikeOut(drawing.strikeOut());
            painter.drawGlyphRun(QPointF(x, origin.y()), run);
        }
        x += tab.advance;
    }
    return bitmap;
}
