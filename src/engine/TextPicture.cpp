#include "engine/TextPicture.h"

#include "base/Errors.h"
#include "codecs/PixelBudget.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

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

// Glyphs drawn by one fill. Qt fills the outlines of glyphs too large for its glyph cache as one
// path per run of text, and the time that fill takes grows faster than the square of the run's
// length: a long line at a large size takes seconds, a minute for 2000 wide letters. Drawn a few
// glyphs at a time, each where the whole line's layout puts it, the same pixels come in time
// proportional to the length.
constexpr qsizetype kGlyphsPerFill = 32;

// The underline and strike-out of a line of text `width` wide whose baseline starts at `origin`,
// placed as Qt places them under the text it draws itself, from the metrics of the font the
// glyphs come from: from the floor of the start to the floor of the end, one line thickness
// wide, flat ends; the underline one pixel-centre below the ceiling of the font's underline
// position, kept within its descent; the strike-out a third of the ascent above the baseline.
void DrawDecorations(QPainter& painter, const QRawFont& glyphs, QPointF origin, qreal width) {
    const QFont& font = painter.font();
    if (!font.underline() && !font.strikeOut())
        return;
    QPen pen = painter.pen();
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(glyphs.lineThickness());
    pen.setCapStyle(Qt::FlatCap);
    const QPen oldPen = painter.pen();
    const QBrush oldBrush = painter.brush();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    const QLineF line(std::floor(origin.x()), origin.y(), std::floor(origin.x() + width),
                      origin.y());
    if (font.underline()) {
        const qreal offset = glyphs.underlinePosition();
        qreal adjusted = std::ceil(offset) + 0.5;
        if (offset <= glyphs.descent())
            adjusted = std::min(adjusted, glyphs.descent() - 0.5);
        painter.drawLine(line.translated(0, adjusted));
    }
    if (font.strikeOut())
        painter.drawLine(line.translated(0, -glyphs.ascent() / 3.0));
    painter.setPen(oldPen);
    painter.setBrush(oldBrush);
}

// Whether drawing the line's glyph runs in pieces, and its lines after them, is what drawing the
// text whole does: every glyph from the one font (so one set of line metrics places the
// underline and strike-out, as it does for the whole text), and the line holding all the text.
// Text whose glyphs come from several fonts (letters the font lacks) is drawn whole.
bool DrawnInPieces(const QTextLine& line, qsizetype length, const QList<QGlyphRun>& runs) {
    if (!line.isValid() || line.textStart() != 0 || line.textLength() != length || runs.isEmpty())
        return false;
    const QRawFont font = runs[0].rawFont();
    for (const QGlyphRun& run : runs)
        if (!run.rawFont().isValid() || !(run.rawFont() == font))
            return false;
    return true;
}

// `text` as one line with its baseline starting at `origin`, pixel for pixel as
// painter.drawText(origin, text) draws it.
void DrawLine(QPainter& painter, QPointF origin, const QString& text) {
    // A short text is quick whole; U+009C ends the text that Qt measures, though not the text
    // it draws.
    if (text.size() < kGlyphsPerFill || text.contains(QChar(0x9C))) {
        painter.drawText(origin, text);
        return;
    }
    const QFont& font = painter.font();
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(painter.layoutDirection()); // as drawText orders mixed directions
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setNumColumns(int(text.size()));
    layout.endLayout();
    const QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
    if (!DrawnInPieces(line, text.size(), runs)) {
        painter.drawText(origin, text);
        return;
    }
    // The layout's baseline lies at the line's ascent; the text's is at origin.
    const QPointF shift(origin.x(), origin.y() - line.ascent());
    QGlyphRun piece;
    piece.setRawFont(runs[0].rawFont());
    for (const QGlyphRun& run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype first = 0; first < glyphs.size(); first += kGlyphsPerFill) {
            const qsizetype count = std::min(kGlyphsPerFill, glyphs.size() - first);
            piece.setGlyphIndexes(glyphs.mid(first, count));
            piece.setPositions(positions.mid(first, count));
            painter.drawGlyphRun(shift, piece);
        }
    }
    DrawDecorations(painter, runs[0].rawFont(), origin,
                    QFontMetricsF(font, painter.device()).horizontalAdvance(text));
}
} // namespace

QImage TextPicture(const QString& caption, const QFont& font, TColor fontColor) {
    const QFont drawing = DrawingFont(font);
    const bool tabs = caption.contains(QLatin1Char('\t'));
    const TabGlyph tab = tabs ? TabGlyphOf(font) : TabGlyph();
    const QSize extent = TextExtent(caption, font, tab);
    const QColor fill = ColorToQColor(TextFillColor(fontColor));
    // A text too long or too large for a picture fails before anything is drawn.
    CheckPixelBudget(qint64(extent.width()) + 2, qint64(extent.height()) + 2, 4);
    QImage bitmap(extent.width() + 2, extent.height() + 2, QImage::Format_RGB32);
    if (bitmap.isNull())
        throw EOutOfMemory(Messages::OutOfMemory());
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
        DrawLine(painter, origin, caption);
        return bitmap;
    }
    const QRawFont raw = QRawFont::fromFont(drawing);
    qreal x = origin.x();
    const QStringList pieces = caption.split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        DrawLine(painter, QPointF(x, origin.y()), pieces[k]);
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
