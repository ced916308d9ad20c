// The logical palette of a palette display, as a function of the chosen pixel format.
#include "engine/LogicalPalette.h"
#include "support/TestSupport.h"

// Checks the colour table computed from a pixel format's index size and channel layout: each
// channel's bits are cut out of the entry's index and scaled to 0..255. No window or GL context is
// used.
class LogicalPaletteTest : public QObject {
    Q_OBJECT
private slots:
    void threeThreeTwo() {
        // The total bits come first, then a width and shift per channel: red in bits 0-2, green in
        // 3-5, blue in 6-7.
        const auto palette = LogicalPalette({8, 3, 0, 3, 3, 2, 6});
        QCOMPARE(palette.size(), size_t(256));
        QCOMPARE(palette[0], (PaletteEntry{0, 0, 0, 0}));
        QCOMPARE(palette[255], (PaletteEntry{255, 255, 255, 0}));
        QCOMPARE(palette[5].red, uint8_t(182)); // 5 * 255 / 7, truncated
        // Index 0b10'011'101: blue 2 of 3, green 3 of 7, red 5 of 7.
        QCOMPARE(palette[0b10011101], (PaletteEntry{182, 109, 170, 0}));
    }

    void channelWidths_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("red");
        // A channel without bits has a maximum of 0, which cannot serve as the divisor in value *
        // 255 / maximum.
        QTest::newRow("no bits reads 0") << 0 << 1 << 0;
        QTest::newRow("one bit") << 1 << 1 << 255;
        QTest::newRow("eight bits, mask 255") << 8 << 200 << 200;
    }
    void channelWidths() {
        QFETCH(int, bits);
        QFETCH(int, index);
        QFETCH(int, red);
        const auto palette = LogicalPalette({8, bits, 0, 0, 0, 0, 0});
        QCOMPARE(int(palette.at(size_t(index)).red), red);
        QCOMPARE(int(palette.at(size_t(index)).green), 0); // the 0-bit channels
    }

    void sizes() {
        // Four index bits give 2^4 = 16 entries.
        QCOMPARE(LogicalPalette({4, 1, 0, 2, 1, 1, 3}).size(), size_t(16));
        QVERIFY(LogicalPalette({24, 8, 0, 8, 8, 8, 16}).empty());
        QVERIFY(NeedsPalette(8));
        QVERIFY(!NeedsPalette(24));
    }
};

VORRIN_QTEST_MAIN(LogicalPaletteTest)
#include "LogicalPalette_qtest.moc"
