// Icon and metafile recognition: valid files load and then refuse to become a bitmap; bad data
// fails with the kind's own message.
#include "base/Errors.h"
#include "codecs/picture/IconGraphic.h"
#include "codecs/picture/MetafileGraphic.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Writes the low byte first and drops everything above bit 15, so 0x12345 gives the bytes 45 23.
QByteArray Le16(uint32_t v) {
    QByteArray out;
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return out;
}
// Puts the low half first, so 0x9AC6CDD7 comes out as D7 CD C6 9A.
QByteArray Le32(uint32_t v) {
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// An icon directory of `count` entries, each pointing at 8 bytes of image data.
QByteArray Icon(uint16_t reserved = 0, uint16_t type = 1, uint16_t count = 1,
                uint32_t imageSize = 8) {
    QByteArray out = Le16(reserved) + Le16(type) + Le16(count);
    // The data follows the 6-byte header and the 16-byte entries: three images start at 54, 62 and
    // 70 in a file of 78 bytes. `imageSize` changes only what the entries claim; 8 bytes an image
    // are written regardless.
    const uint32_t dataStart = 6 + 16u * count;
    for (uint16_t i = 0; i < count; ++i)
        out += QByteArray("\x10\x10\0\0", 4) + Le16(1) + Le16(32) + Le32(imageSize) +
               Le32(dataStart + 8 * i);
    return out + QByteArray(8 * count, '\x55');
}

// The fields make 18 bytes, the nine words of `headerWords`; with the 6 zero bytes the file has
// 24, the 12 words its size field states. Changing an argument alters the claim, not the length.
QByteArray WmfHeader(uint16_t type = 1, uint16_t headerWords = 9, uint16_t version = 0x300) {
    return Le16(type) + Le16(headerWords) + Le16(version) + Le32(12) + Le16(0) + Le32(3) + Le16(0) +
           QByteArray(6, '\0');
}

// A 22-byte placeable header in front of a standard one. Its last word is the XOR of the ten words
// before it, here 0x52B1; a bad checksum differs in the lowest bit alone, so nothing else can
// cause the refusal.
QByteArray Placeable(bool goodChecksum = true) {
    QByteArray head = Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(100) + Le16(100) +
                      Le16(1440) + Le32(0);
    uint16_t sum = 0;
    // The casts to `uchar` keep bytes such as 0xD7 from being sign-extended where `char` is
    // signed, which would spoil the sum.
    for (int i = 0; i < 20; i += 2)
        sum ^= uint16_t(uchar(head[i]) | (uchar(head[i + 1]) << 8));
    return head + Le16(goodChecksum ? sum : sum ^ 1) + WmfHeader();
}

// A 108-byte header record with the signature at offset 40, then a 20-byte end record: 128 bytes
// in all. `recordSize` is only the claimed length, so 4000 points past the end.
QByteArray Emf(uint32_t type = 1, uint32_t signature = 0x464D4520, uint32_t recordSize = 108) {
    return Le32(type) + Le32(recordSize) + QByteArray(32, '\0') + Le32(signature) + Le32(0x10000) +
           QByteArray(108 - 48, '\0') + Le32(14) + Le32(20) + QByteArray(12, '\0');
}

// Returns nothing when the load succeeds, otherwise the message. Only `EInvalidGraphic` is caught,
// so an exception of an unrelated type escapes and fails the test.
template <class Graphic> std::optional<QString> LoadError(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Graphic graphic;
    try {
        graphic.LoadFromStream(buffer);
        return std::nullopt;
    } catch (const EInvalidGraphic& e) {
        return e.Message();
    }
}

struct Case {
    const char* name;
    QByteArray bytes;
    bool valid;
};

TEST(IconMetafile, IconRecognition) {
    // 30 bytes less one: the image claims bytes 22 to 29, and the last is gone while the directory
    // stays whole.
    QByteArray shortData = Icon();
    shortData.chop(1);
    const Case cases[] = {
        {"one image", Icon(), true},
        {"three images", Icon(0, 1, 3), true},
        {"empty", QByteArray(), false},
        {"header only", Icon().left(6), false},
        {"reserved not 0", Icon(1), false},
        {"cursor type", Icon(0, 2), false},
        {"no images", Icon(0, 1, 0), false},
        {"directory beyond the file", Icon().left(6 + 15), false},
        {"image data beyond the file", shortData, false},
        {"image of 0 bytes", Icon(0, 1, 1, 0), false},
        {"a bitmap", QByteArray("BM") + QByteArray(60, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text of `error` is read only if the expectation fails, when it holds a value. An
        // empty `error` equals no message, so a bad file that loads fails too.
        const auto error = LoadError<TIcon>(c.bytes);
        if (c.valid)
            EXPECT_FALSE(error) << error->toStdString();
        else
            EXPECT_EQ(error, QString("Icon image is not valid"));
    }
}

TEST(IconMetafile, MetafileRecognition) {
    // The cuts are placed by offset: 22 + 10 keeps the placeable header but only 10 of the next 18
    // bytes, and 60 keeps the EMF signature but not all 108 header bytes.
    const Case cases[] = {
        {"placeable WMF", Placeable(), true},
        {"standard WMF", WmfHeader(), true},
        {"disk WMF of version 1", WmfHeader(2, 9, 0x100), true},
        {"EMF", Emf(), true},
        {"empty", QByteArray(), false},
        {"placeable, bad checksum", Placeable(false), false},
        {"placeable, no standard header", Placeable().left(22 + 10), false},
        {"WMF of type 3", WmfHeader(3), false},
        {"WMF header of 8 words", WmfHeader(1, 8), false},
        {"WMF of version 2", WmfHeader(1, 9, 0x200), false},
        {"EMF of another record type", Emf(2), false},
        {"EMF without its signature", Emf(1, 0x20464D45), false},
        {"EMF header longer than the file", Emf(1, 0x464D4520, 4000), false},
        {"EMF cut inside its header", Emf().left(60), false},
        {"an icon", Icon(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = LoadError<TMetafile>(c.bytes);
        if (c.valid)
            EXPECT_FALSE(error) << error->toStdString();
        else
            EXPECT_EQ(error, QString("Metafile is not valid"));
    }
}

TEST(IconMetafile, ValidFilesCannotBecomeABitmap) {
    QBuffer icon;
    icon.setData(Icon());
    icon.open(QIODevice::ReadOnly);
    TIcon i;
    i.LoadFromStream(icon);
    QBuffer metafile;
    metafile.setData(Emf());
    metafile.open(QIODevice::ReadOnly);
    TMetafile m;
    m.LoadFromStream(metafile);
    // The first element names the pair type so that the braced second one can convert to it, both
    // as `TGraphic` pointers.
    for (const auto& [graphic, message] :
         {std::pair<const TGraphic*, const char*>{&i, "Cannot assign a TIcon to a TBitmap"},
          {&m, "Cannot assign a TMetafile to a TBitmap"}}) {
        try {
            graphic->AssignToBitmap();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), QString(message));
        }
    }
}

} // namespace
