// The table of outputs: what each name means to the program's Save and to the export tool, and
// that a row's writer writes the very bytes of its codec.
#include "outputs/ModelFile.h"
#include "outputs/OutputTable.h"

#include "base/Errors.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/gif/SaveGif.h"
#include "codecs/png/PngWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as the text "(missing)" rather than as no bytes, so a writer
// that made no file shows up by that word in a failed comparison.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

TEST(OutputTable, SaveWritesRefusesOrFallsBackToGif) {
    const QString refusal =
        QStringLiteral("Vorrin 3D cannot write .%1 pictures. Use .bmp, .jpg, .gif or .png.");
    // In "d.bmp/a" the dot belongs to the folder, so the name counts as having no extension.
    const struct {
        const char* name;
        const char* row;     // the row whose writer Save uses; nullptr: refused
        bool jpegDialog;
    } cases[] = {
        {"a.bmp", "bmp", false}, {"a.BMP", "bmp", false}, {"a.jpg", "jpg", true},
        {"a.JPEG", "jpeg", true}, {"a.png", "png", false}, {"a.gif", "gif", false},
        {"a", "gif", false},     {"a.txt", "gif", false}, {"a.stl", "gif", false},
        {"d.bmp/a", "gif", false}, {"a.ico", nullptr, false}, {"a.Tiff", nullptr, false},
        {"a.svg", nullptr, false}, {"a.webp", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        if (!c.row) {
            try {
                SaveOutputFor(name);
                ADD_FAILURE() << "not refused";
            } catch (const EInvalidGraphic& e) {
                // The message keeps the extension's case as typed: for "a.Tiff" the last dot is at
                // 1, and mid(2) gives "Tiff".
                EXPECT_EQ(e.Message(), refusal.arg(name.mid(name.lastIndexOf('.') + 1)));
            }
            continue;
        }
        const TOutputRow& row = SaveOutputFor(name);
        // Case is ignored in the lookup, but jpg and jpeg are rows of their own: "a.JPEG" must
        // give "jpeg", not "jpg".
        EXPECT_STREQ(row.Extension, c.row);
        EXPECT_NE(row.Still, nullptr);
        EXPECT_EQ(row.SaveDialog == TSaveOptionsDialog::Jpeg, c.jpegDialog);
    }
}

TEST(OutputTable, TheToolsKindsByExtension) {
    // The whole string is compared, so the order of the rows counts as well as their extensions.
    EXPECT_EQ(ToolOutputExtensionList(),
              QStringLiteral(".bmp, .jpg, .jpeg, .gif, .png, .stl, .3mf, .ply, .obj, .glb, .vox"));
    const struct {
        const char* name;
        bool still, turntable, model;
    } cases[] = {
        {"a.gif", true, true, false},  {"a.GIF", true, true, false},
        {"a.png", true, false, false}, {"a.jpeg", true, false, false},
        {"a.obj", false, false, true}, {"a.Vox", false, false, true},
        {"a.ico", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TOutputRow* row = FindOutput(QLatin1String(c.name));
        // A row must exist even for .ico, which has none of the three writers; an extension
        // outside the table, such as .gltf below, gives a null pointer instead.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Still != nullptr, c.still);
        EXPECT_EQ(row->Turntable != nullptr, c.turntable);
        EXPECT_EQ(row->Model != nullptr, c.model);
    }
    EXPECT_EQ(FindOutput(QStringLiteral("a.gltf")), nullptr);
    EXPECT_EQ(FindOutput(QStringLiteral("gif")), nullptr);
}

TEST(OutputTable, StillWritersWriteTheirCodecsBytes) {
    QImage picture(5, 3, QImage::Format_RGB32);
    // Red tells the columns apart and green the rows, so all 15 pixels differ and a flipped or
    // shifted picture changes the bytes. The largest values, 160, 140 and 255, fit a channel.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(40 * x, 70 * y, 255 - 30 * x));
    TStillOptions options;
    // Must equal the depth given to SaveBitmapToStream below, or the two bitmaps would differ.
    options.BitsPerPixel = 24;
    auto streamed = [&](auto write) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray expected;
    } cases[] = {
        {"s.bmp", streamed([&](QIODevice& d) { SaveBitmapToStream(picture, 24, d); })},
        {"s.gif", streamed([&](QIODevice& d) { SaveGifToStream(picture, d); })},
        {"s.png", streamed([&](QIODevice& d) { SavePngToStream(picture, d); })},
        {"s.jpeg", EncodeJpeg(picture, options.Jpeg)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        FindOutput(path)->Still(picture, options, TOutputName(path));
        EXPECT_EQ(Read(path), c.expected);
    }
}

TEST(OutputTable, AnObjModelNamesItsMaterialsBesideIt) {
    // The corner pixel is the key colour, which leaves the red pixel as the only block.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    picture.setPixel(1, 0, qRgb(200, 0, 0));
    QTemporaryDir dir;
    // Only the last extension gives way to .mtl and .png, for a name as a QString and as bytes
    // alike.
    WriteMeshFile(picture, TMeshOptions{}, dir.filePath(QStringLiteral("a.b.obj")));
    EXPECT_TRUE(Read(dir.filePath(QStringLiteral("a.b.obj"))).contains("mtllib a.b.mtl\n"));
    EXPECT_TRUE(Read(dir.filePath(QStringLiteral("a.b.mtl"))).contains("map_Kd a.b.png\n"));
    EXPECT_TRUE(Read(dir.filePath(QStringLiteral("a.b.png"))).startsWith("\x89PNG"));

    // The byte 0xFF never occurs in UTF-8, so this name goes as bytes throughout and is read back
    // with fopen instead of through a QString. The dot after \xff also ends the hex escape, which
    // would swallow a following hex digit.
    const QByteArray folder = QFile::encodeName(dir.path());
    WriteMeshFileNamedByBytes(picture, TMeshOptions{}, folder + "/n\xff.x.obj");
    auto readBytes = [](const QByteArray& name) {
        QByteArray bytes;
        if (FILE* file = std::fopen(name.constData(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                bytes.append(buffer, qsizetype(n));
            std::fclose(file);
        }
        return bytes;
    };
    EXPECT_TRUE(readBytes(folder + "/n\xff.x.obj").contains("mtllib n\xff.x.mtl\n"));
    EXPECT_TRUE(readBytes(folder + "/n\xff.x.mtl").contains("map_Kd n\xff.x.png\n"));
    EXPECT_TRUE(readBytes(folder + "/n\xff.x.png").startsWith("\x89PNG"));
}
