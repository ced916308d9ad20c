// The text picture that Create text and the export tool draw: its size, its fill and a literal
// caption (tabs as the font's glyph, ampersands as themselves).
#include "source/TextPicture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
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
} // namespace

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
