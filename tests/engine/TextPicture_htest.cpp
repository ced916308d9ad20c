// The text picture that Create text and the export tool draw: its size, its fill and a literal
// caption (tabs as the font's glyph, ampersands as themselves); a long line drawn as one call of
// drawText would draw it; a picture beyond the budget refused.
#include "engine/TextPicture.h"

#include "base/Errors.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {
QFont StartFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// The columns that hold a pixel other than the fill.
std::pair<int, int> InkColumns(const QImage& picture) {
    int first = picture.width(), last = -1;
    const QRgb fill = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != fill) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}
// The picture drawn the plain way: the whole caption in one drawText call per piece between
// tabs, each tab the font's tab glyph, in the non-antialiased font on the fill.
QImage DrawnWhole(const QString& caption, const QFont& font, TColor fontColor) {
    QFont drawing = font;
    drawing.setStyleStrategy(QFont::NoAntialias);
    const QColor ink = ColorToQColor(fontColor);
    const QColor fill = fontColor == clWhite ? Qt::black : Qt::white;
    const QRawFont raw = QRawFont::fromFont(drawing);
    const QList<quint32> tabGlyph = raw.glyphIndexesForString(QStringLiteral("\t"));
    const quint32 tab = tabGlyph.size() == 1 ? tabGlyph[0] : 0;
    const qreal tabAdvance = tab ? QRawFont::fromFont(font).advancesForGlyphIndexes({tab})[0].x() : 0;
    const QStringList pieces = caption.split(QLatin1Char('\t'));
    const QFontMetricsF exact(font);
    qreal width = 0;
    for (const QString& piece : pieces)
        width += exact.horizontalAdvance(piece);
    width += tabAdvance * (pieces.size() - 1);
    const int w = pieces.size() == 1 ? QFontMetrics(font).horizontalAdvance(caption) : qRound(width);
    QImage picture(w + 2, QFontMetrics(font).height() + 2, QImage::Format_RGB32);
    picture.fill(fill);
    QPainter painter(&picture);
    painter.setFont(drawing);
    painter.setPen(ink);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(fill);
    qreal x = 1;
    const qreal baseline = 1 + QFontMetrics(font).ascent();
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        painter.drawText(QPointF(x, baseline), pieces[k]);
        x += exact.horizontalAdvance(pieces[k]);
        if (k + 1 < pieces.size() && tab) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes({tab});
            run.setPositions({QPointF(0, 0)});
            run.setUnderline(drawing.underline());
            run.setStrikeOut(drawing.strikeOut());
            painter.drawGlyphRun(QPointF(x, baseline), run);
        }
        x += tabAdvance;
    }
    return picture;
}

QString Repeated(const QString& piece, qsizetype length) {
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height()).toStdString();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2)").arg(x).arg(y).toStdString();
    return "none";
}
} // namespace

TEST(TextPicture, ALongLineHasThePixelsOfOneDrawTextCall) {
    const QString prose = QStringLiteral("Vorrin 3D: the quick brown fox, 0123456789 & (jumps) "
                                         "over the lazy dog! WAVE fiffl Tj. ");
    enum Style { Plain = 0, Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    struct Case {
        const char* family;
        int pixels; // 11: glyphs from the glyph cache; beyond 64: glyphs filled as outlines
        int style;
        QString text;
        TColor color;
    } cases[] = {
        // One run of glyphs, wider than 32767 pixels.
        {"MS Sans Serif", 72, Plain, Repeated(prose, 1100), clBlack},
        {"MS Sans Serif", 72, Underline | StrikeOut, Repeated(prose, 400), clWindowText},
        // Ligatures, and glyphs reaching into their neighbours' cells.
        {"DejaVu Serif", 96, Italic | Underline, Repeated(prose, 300), clWhite},
        {"Liberation Serif", 133, Bold | Italic | StrikeOut, Repeated(prose, 150), 0x000000FFu},
        // Short pieces between tabs.
        {"Liberation Mono", 72, Underline, Repeated(QStringLiteral("WM\tx&y "), 300), clBlack},
        // Several scripts, a combining accent, right-to-left words, a right-to-left start.
        {"DejaVu Sans", 80, Italic | StrikeOut,
         Repeated(QStringLiteral("Greek \u03b1\u03b2\u03b3 Cyrillic \u0436\u0444 e\u0301 "), 300),
         clBlack},
        {"DejaVu Sans", 72, Underline,
         Repeated(QStringLiteral("abc \u05d0\u05d1\u05d2 \u0633\u0644\u0627\u0645 12 "), 200), clBlack},
        {"DejaVu Sans", 72, StrikeOut, Repeated(QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc. "), 200),
         clBlack},
        // Letters the font lacks, from another font.
        {"Liberation Sans", 72, Underline, Repeated(QStringLiteral("ab\u0436\u2603\u2318 "), 100), clBlack},
        // Glyphs from the glyph cache; more than one run of 4096 glyphs.
        {"MS Sans Serif", 11, Underline | StrikeOut, Repeated(prose, 5000), clBlack},
        {"DejaVu Sans", 64, Italic | Underline, Repeated(prose, 4200), clBlack},
        {"DejaVu Sans", 72, Plain, Repeated(QStringLiteral("a"), 31), clBlack},
        {"DejaVu Sans", 72, Underline, Repeated(QStringLiteral("a"), 32), clBlack},
    };
    for (const Case& c : cases) {
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.pixels);
        font.setBold(c.style & Bold);
        font.setItalic(c.style & Italic);
        font.setUnderline(c.style & Underline);
        font.setStrikeOut(c.style & StrikeOut);
        SCOPED_TRACE(testing::Message() << c.family << " " << c.pixels << " px, style " << c.style
                                        << ", " << c.text.size() << " characters");
        const QImage expected = DrawnWhole(c.text, font, c.color);
        const QImage picture = TextPicture(c.text, font, c.color);
        EXPECT_TRUE(picture == expected) << "first difference: " << FirstDifference(picture, expected);
    }
}

TEST(TextPicture, APictureBeyondThePixelBudgetIsOutOfMemoryAtOnce) {
    // 16384 x 16384 pixels at most: a line far wider than that, of letters 400 pixels high.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(400);
    const QString text = Repeated(QStringLiteral("W"), 3000);
    ASSERT_GT(qint64(QFontMetrics(font).horizontalAdvance(text)) * QFontMetrics(font).height(),
              qint64(1) << 28);
    try {
        TextPicture(text, font, clBlack);
        FAIL() << "no error";
    } catch (const EOutOfMemory& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
}

TEST(TextPicture, ATabIsTheFontsTabGlyphNotATabStop) {
    const QFont font = StartFont();
    const QImage picture = TextPicture(QStringLiteral("A\tC"), font, clBlack);

    // Measured apart from the drawing: the two letters and the glyph the font maps a tab to.
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> tab = raw.glyphIndexesForString(QStringLiteral("\t"));
    ASSERT_EQ(tab.size(), 1);
    const qreal tabAdvance = tab[0] ? raw.advancesForGlyphIndexes(tab).value(0).x() : 0;
    const QFontMetricsF metrics(font);
    const qreal expected = metrics.horizontalAdvance(QStringLiteral("A")) +
                           metrics.horizontalAdvance(QStringLiteral("C")) + tabAdvance;
    EXPECT_NEAR(picture.width() - 2, expected, 1.0);
    EXPECT_LT(picture.width(), 40) << "a tab moved on to an 80-pixel tab stop";
    EXPECT_EQ(picture.height(), QFontMetrics(font).height() + 2);

    // The A is drawn as it is alone, and the C only beyond the A's advance and the tab's.
    const QImage alone = TextPicture(QStringLiteral("A"), font, clBlack);
    const int aWidth = alone.width() - 1;
    EXPECT_EQ(picture.copy(0, 0, aWidth, picture.height()),
              alone.copy(0, 0, aWidth, alone.height()));
    const QImage c = TextPicture(QStringLiteral("C"), font, clBlack);
    EXPECT_GE(InkColumns(picture).second - InkColumns(c).second,
              int(metrics.horizontalAdvance(QStringLiteral("A")) + tabAdvance) - 1);
    EXPECT_GT(InkColumns(picture).second, picture.width() - 10);
}

TEST(TextPicture, SizeIsTheLiteralExtentPlusAMargin) {
    const QFont font = StartFont();
    const QFontMetrics metrics(font);
    struct Case {
        const char* caption;
    } cases[] = {{""}, {"A&B"}, {"&&x"}, {"Vorrin 3D"}};
    for (const Case& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        const QImage picture = TextPicture(caption, font, clBlack);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(picture.width(), metrics.horizontalAdvance(caption) + 2);
        EXPECT_EQ(picture.height(), metrics.height() + 2);
    }
    EXPECT_EQ(TextPicture(QString(), font, clBlack).width(), 2);
}

TEST(TextPicture, FillIsBlackOnlyBehindExactlyWhite) {
    struct Case {
        TColor font;
        QRgb fill;
        const char* why;
    } cases[] = {
        {clWhite, 0xFF000000u, "white text on black"},
        {0x00FEFFFFu, 0xFFFFFFFFu, "near white keeps the white fill"},
        {clWindowText, 0xFFFFFFFFu, "a system colour never counts as white"},
        {clBlack, 0xFFFFFFFFu, "black text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QImage picture = TextPicture(QStringLiteral("W"), StartFont(), c.font);
        EXPECT_EQ(picture.pixel(0, 0), c.fill);
        EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1), c.fill);
        // Every pixel is the fill or the text's own colour: no blended edges.
        const QRgb ink = 0xFF000000u | ColorToQColor(c.font).rgb();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_TRUE(picture.pixel(x, y) == c.fill || picture.pixel(x, y) == ink);
    }
}
