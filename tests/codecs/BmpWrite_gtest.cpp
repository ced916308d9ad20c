// The BMP writer: header bytes, pixel layouts and padding at every depth, round trips through the
// reader and through ImageMagick, and files left whole when a save fails.
#include "base/Errors.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/bmp/BmpReader.h"
#include "support/FileSizeLimit.h"
#include "support/LittleEndian.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

namespace {

QByteArray Encode(const QImage& picture, int bits) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveBitmapToStream(picture, bits, buffer);
    return buffer.data();
}

// A picture whose every pixel differs: red and green follow the position, blue is fixed.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, 0x5A));
    return image;
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255),
           kGrey = qRgb(0x10, 0x20, 0x30);

// 3 x 2: top row red, green, blue; bottom row grey, red, green.
QImage ThreeByTwo() {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb rows[2][3] = {{kRed, kGreen, kBlue}, {kGrey, kRed, kGreen}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

QByteArray Headers(uint32_t fileSize, uint32_t offset, int32_t width, int32_t height, uint16_t bits,
                   uint32_t imageSize, uint32_t colours) {
    return "BM" + Le32(fileSize) + Le16(0) + Le16(0) + Le32(offset) + Le32(40) +
           Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(1) + Le16(bits) + Le32(0) +
           Le32(imageSize) + Le32(0) + Le32(0) + Le32(colours) + Le32(0);
}

TEST(BmpWrite, WholeFileAt24BitsByteForByte) {
    // Rows of 9 bytes padded to 12, bottom row first, each pixel blue, green, red.
    const QByteArray expected = Headers(54 + 24, 54, 3, 2, 24, 24, 0) +
                                Bytes({0x30, 0x20, 0x10, 0, 0, 255, 0, 255, 0, 0, 0, 0}) +
                                Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
    EXPECT_EQ(Encode(ThreeByTwo(), 24), expected);
}

struct LayoutCase {
    const char* name;
    int bits;
    QByteArray headers;
    QByteArray rest; // colour table and pixel rows
};

TEST(BmpWrite, PixelLayoutsAndPaddingAtEachDepth) {
    // A two-colour picture: its own colours make the table, in the order they are met (top left
    // first), the rest of the table black.
    QImage twoColours(5, 2, QImage::Format_RGB32);
    twoColours.fill(kRed);
    twoColours.setPixel(1, 0, kBlue);
    twoColours.setPixel(4, 1, kBlue);
    auto table = [](int entries) {
        return Bytes({0, 0, 255, 0, 255, 0, 0, 0}) + QByteArray(4 * (entries - 2), '\0');
    };
    const LayoutCase cases[] = {
        {"32 bits: blue, green, red, 0", 32, Headers(54 + 24, 54, 3, 2, 32, 24, 0),
         Bytes({0x30, 0x20, 0x10, 0, 0, 0,   255, 0, 0,   255, 0, 0,
                0,    0,    255,  0, 0, 255, 0,   0, 255, 0,   0, 0})},
        {"16 bits: 5-5-5, rows padded to 8", 16, Headers(54 + 16, 54, 3, 2, 16, 16, 0),
         Le16(0x0886) + Le16(0x7C00) + Le16(0x03E0) + Le16(0) + Le16(0x7C00) + Le16(0x03E0) +
             Le16(0x001F) + Le16(0)},
        {"8 bits: indices, rows padded to 8", 8,
         Headers(54 + 1024 + 16, 54 + 1024, 5, 2, 8, 16, 256),
         table(256) + Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
        {"4 bits: high nibble first", 4, Headers(54 + 64 + 8, 54 + 64, 5, 2, 4, 8, 16),
         table(16) + Bytes({0x00, 0x00, 0x10, 0, 0x01, 0x00, 0x00, 0})},
        {"1 bit: high bit first", 1, Headers(54 + 8 + 8, 54 + 8, 5, 2, 1, 8, 2),
         table(2) + Bytes({0x08, 0, 0, 0, 0x40, 0, 0, 0})},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.bits == 32 || c.bits == 16 ? ThreeByTwo() : twoColours;
        EXPECT_EQ(Encode(picture, c.bits), c.headers + c.rest);
    }
}

TEST(BmpWrite, IndexedPictureKeepsItsColourTable) {
    QImage picture(2, 1, QImage::Format_Indexed8);
    picture.setColorTable({kGrey, kGreen, kBlue});
    picture.setPixel(0, 0, 2);
    picture.setPixel(1, 0, 0);
    const QByteArray file = Encode(picture, 8);
    EXPECT_EQ(file.mid(54, 16),
              Bytes({0x30, 0x20, 0x10, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file.mid(54 + 1024), Bytes({2, 0, 0, 0}));
}

TEST(BmpWrite, SnapshotOf536By273At32Bits) {
    const QByteArray file = Encode(Gradient(536, 273), 32);
    EXPECT_EQ(file.size(), 54 + 536 * 4 * 273);
    EXPECT_EQ(file.left(54), Headers(54 + 536 * 4 * 273, 54, 536, 273, 32, 536 * 4 * 273, 0));
}

// The rows of a true-colour picture laid out pixel by pixel, bottom row first, each padded to
// four bytes.
QByteArray TrueColourRows(const QImage& picture, int bits) {
    QByteArray rows;
    for (int y = picture.height() - 1; y >= 0; --y) {
        const qsizetype start = rows.size();
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (bits == 16)
                rows += Le16(uint16_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3));
            else
                rows += Bytes({uchar(qBlue(c)), uchar(qGreen(c)), uchar(qRed(c))}) +
                        QByteArray(bits == 32 ? 1 : 0, '\0');
        }
        while ((rows.size() - start) % 4 != 0)
            rows += '\0';
    }
    return rows;
}

TEST(BmpWrite, PicturesLargerThanOneWriteAreWrittenWhole) {
    // The file goes out in pieces of a megabyte that split rows at any byte; a row can also be
    // longer than a piece.
    const struct {
        int width, height, bits;
    } cases[] = {{701, 523, 24}, {700, 401, 32}, {999, 700, 16}, {300001, 2, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bits);
        const QImage picture = Gradient(c.width, c.height);
        const QByteArray rows = TrueColourRows(picture, c.bits);
        const QByteArray file = Encode(picture, c.bits);
        ASSERT_EQ(file.size(), 54 + rows.size());
        EXPECT_EQ(file.left(54), Headers(uint32_t(54 + rows.size()), 54, c.width, c.height,
                                         uint16_t(c.bits), uint32_t(rows.size()), 0));
        EXPECT_TRUE(file.mid(54) == rows);
    }
}

TEST(BmpWrite, PictureWithoutRowsOrColumnsIsAHeaderOnlyFile) {
    EXPECT_EQ(Encode(QImage(), 32), Headers(54, 54, 0, 0, 32, 0, 0));
    EXPECT_EQ(Encode(QImage(), 8).size(), 54 + 1024);
}

TEST(BmpWrite, RoundTripThroughTheReader) {
    const QImage picture = Gradient(13, 7);
    for (int bits : {32, 24, 16, 8}) {
        SCOPED_TRACE(bits);
        const QImage back = ReadBmp(Encode(picture, bits));
        ASSERT_EQ(back.size(), picture.size());
        EXPECT_EQ(back.text("BitsPerPixel"), QString::number(bits));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                QRgb want = picture.pixel(x, y);
                if (bits == 16) // five bits a channel, scaled back to eight
                    want =
                        qRgb((qRed(want) >> 3) * 255 / 31 + ((qRed(want) >> 3) * 255 % 31 > 15),
                             (qGreen(want) >> 3) * 255 / 31 + ((qGreen(want) >> 3) * 255 % 31 > 15),
                             (qBlue(want) >> 3) * 255 / 31 + ((qBlue(want) >> 3) * 255 % 31 > 15));
                ASSERT_EQ(back.pixel(x, y), want) << x << "," << y;
            }
    }
}

// The picture's pixels as ImageMagick decodes the file: red, green, blue bytes, top row first.
QByteArray DecodedByImageMagick(const QString& file) {
    const QString convert = QFile::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    QProcess process;
    process.start(convert, {file, "-depth", "8", "rgb:-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

TEST(BmpWrite, ImageMagickReadsTheSamePixels) {
    QTemporaryDir dir;
    const QImage picture = Gradient(13, 7);
    QByteArray expected;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            expected += Bytes({qRed(c), qGreen(c), qBlue(c)});
        }
    for (int bits : {32, 24, 8}) {
        SCOPED_TRACE(bits);
        const QString file = dir.filePath(QString("picture%1.bmp").arg(bits));
        SaveBitmapToFile(picture, bits, file);
        const QByteArray decoded = DecodedByImageMagick(file);
        if (decoded.isEmpty())
            GTEST_SKIP() << "ImageMagick's convert is not available";
        EXPECT_EQ(decoded, expected);
    }
    // At 16 bits ImageMagick and the reader agree on every channel within one level.
    const QString file = dir.filePath("picture16.bmp");
    SaveBitmapToFile(picture, 16, file);
    const QByteArray decoded = DecodedByImageMagick(file);
    const QImage ours = ReadBmp(QByteArray(Encode(picture, 16)));
    ASSERT_EQ(decoded.size(), expected.size());
    for (int i = 0; i < decoded.size(); ++i) {
        const QRgb c = ours.pixel((i / 3) % 13, i / 3 / 13);
        const int channel = i % 3 == 0 ? qRed(c) : i % 3 == 1 ? qGreen(c) : qBlue(c);
        EXPECT_NEAR(uchar(decoded[i]), channel, 4) << i;
    }
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(BmpWrite, SaveReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.bmp");
    WriteFile(name, "old contents");
    SaveBitmapToFile(ThreeByTwo(), 24, name);
    EXPECT_EQ(ReadFile(name), Encode(ThreeByTwo(), 24));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture.bmp"});
}

TEST(BmpWrite, FileThatCannotBeCreated) {
    QTemporaryDir dir;
    const QString name = dir.filePath("missing folder/picture.bmp");
    try {
        SaveBitmapToFile(ThreeByTwo(), 24, name);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + name);
    }
    EXPECT_THROW(SaveBitmapToFile(ThreeByTwo(), 24, dir.path()), EFCreateError);
}

TEST(BmpWrite, FailedWriteLeavesTheExistingFileWhole) {
    // The file-size limit makes the write fail part way, for every user, root included.
    QTemporaryDir dir;
    const QString name = dir.filePath("picture.bmp");
    WriteFile(name, "old contents");
    const std::optional<QString> message = WriteErrorBeyondSizeLimit(
        64 * 1024, [&] { SaveBitmapToFile(Gradient(200, 200), 32, name); });
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Stream write error");
    EXPECT_EQ(ReadFile(name), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture.bmp"});
}

TEST(BmpWrite, ShortWriteToAStream) {
    QFile full("/dev/full");
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    try {
        SaveBitmapToStream(ThreeByTwo(), 24, full);
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }
}

// Whether file permissions bind this user: root (or a holder of the override capability) opens a
// read-only file for writing all the same.
bool PermissionsBind(const QString& folder) {
    QFile probe(folder + "/permission-probe");
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.close();
    probe.setPermissions(QFileDevice::ReadOwner);
    const bool bound = !probe.open(QIODevice::WriteOnly);
    probe.remove();
    return bound;
}

TEST(BmpWrite, ReadOnlyFileIsNotReplaced) {
    QTemporaryDir dir;
    if (!PermissionsBind(dir.path()))
        GTEST_SKIP() << "file permissions do not bind this user";
    const QString name = dir.filePath("read-only.bmp");
    WriteFile(name, "old contents");
    QFile::setPermissions(name, QFileDevice::ReadOwner);
    try {
        SaveBitmapToFile(ThreeByTwo(), 24, name);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + name);
    }
    EXPECT_EQ(ReadFile(name), "old contents");
}

TEST(BmpWrite, WritableFileInReadOnlyFolderIsReplaced) {
    // The folder takes no temporary file beside the target (for a user whom permissions bind;
    // root writes there all the same), yet a writable file in it is the user's to replace.
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    QDir().mkpath(folder);
    const QString name = folder + "/picture.bmp";
    WriteFile(name, "old contents");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    try {
        SaveBitmapToFile(ThreeByTwo(), 24, name);
    } catch (const Exception& e) {
        error = e.Message();
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadFile(name), Encode(ThreeByTwo(), 24));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"picture.bmp"});
}

} // namespace
