// The export tool's messages say which file and why, in words: the JPEG library's own text, the
// system's words for a failed write, and a picture read through Qt held to the program's pixel
// budget rather than to Qt's own allocation limit.
#include "support/ExportToolRun.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

namespace {
// A PNG chunk: length, type, data, CRC of type and data.
void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    const quint32 length = qToBigEndian(quint32(data.size()));
    const quint32 crc = qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    png.append(reinterpret_cast<const char*>(&length), 4).append(typed);
    png.append(reinterpret_cast<const char*>(&crc), 4);
}

// A PNG of `width` x `height` pixels of one value: `channels` samples of `bits` bits a pixel
// (colour type 0, grey, for one channel, 2, RGB, for three), every byte `value`. Deflated a row
// at a time, so that a picture of hundreds of MB takes a few hundred kB and little memory.
QByteArray FlatPng(quint32 width, quint32 height, int channels, int bits, char value) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(bits);
    header[9] = char(channels == 1 ? 0 : 2);
    AppendChunk(png, "IHDR", header);

    QByteArray row(1 + (qint64(width) * channels * bits + 7) / 8, value);
    row[0] = 0; // no filter
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    QByteArray deflated;
    char out[1 << 16];
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    AppendChunk(png, "IDAT", deflated);
    AppendChunk(png, "IEND", {});
    return png;
}

// The tool with files limited to `bytes` and SIGXFSZ ignored, so that a write past the limit
// fails (EFBIG) instead of ending it.
ToolRun ToolUnderFileSizeLimit(rlim_t bytes, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment());
    process.setChildProcessModifier([bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(VORRIN_EXPORT_TOOL), arguments);
    return Finished(process);
}

class ExportErrors : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

// A JPEG the library refuses is told in the library's words after the file's name.
TEST_F(ExportErrors, JpegErrorsAreTheLibrarysWords) {
    // A baseline JPEG of the tool's own making, its sample precision then set to 12 bits.
    const QString made = Path("made.jpg");
    ASSERT_EQ(Tool({"--text", "J", "--size", "40x30", made}).code, 0);
    QByteArray twelve = Bytes(made);
    const qsizetype frame = twelve.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    twelve[frame + 4] = 12;
    WriteBytes(Path("twelve.jpg"), twelve);
    WriteBytes(Path("cut.jpg"), Bytes(made).left(2)); // nothing after the start of image
    const struct {
        const char* name;
        const char* words;
    } cases[] = {{"twelve.jpg", "Unsupported JPEG data precision 12"},
                 {"cut.jpg", "JPEG datastream contains no image"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Tool({Path(c.name), Path("out.png")});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, QStringLiteral("vorrin3d-export: %1: %2\n").arg(Path(c.name), c.words));
        EXPECT_FALSE(QFile::exists(Path("out.png")));
    }
}

// A JPEG cut short inside its picture is read as far as it goes, as the program reads it, and the
// library's warning told.
TEST_F(ExportErrors, AJpegCutShortIsReadAndTheLibrarysWarningTold) {
    const QString made = Path("made.jpg");
    ASSERT_EQ(Tool({"--text", "Cut", "--size", "60x40", made}).code, 0);
    const QByteArray whole = Bytes(made);
    const qsizetype scan = whole.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const QString cut = Path("cut.jpg");
    WriteBytes(cut, whole.left(scan + (whole.size() - scan) / 2));
    // --quiet silences the progress line, not the warning.
    for (const QStringList& options : {QStringList{}, QStringList{"--quiet"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const QString output = Path("out.bmp");
        QFile::remove(output);
        const ToolRun run = Tool(options + QStringList{cut, output});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "vorrin3d-export: warning: " + cut + ": Premature end of JPEG file\n");
        EXPECT_TRUE(QFile::exists(output));
    }
    const ToolRun complete = Tool({made, Path("whole.bmp")});
    EXPECT_EQ(complete.code, 0);
    EXPECT_TRUE(complete.err.isEmpty()) << complete.err.toStdString();
}

// A write that fails is told in the system's words after the output's name, for every kind of
// output, and the old file stays: past a file size limit, and on a device that is always full.
TEST_F(ExportErrors, WriteFailuresAreTheSystemsWords) {
    const QStringList picture = {"--text", "Full disk", "--size", "200x150"};
    for (const char* name : {"still.bmp", "still.png", "still.jpg", "still.gif", "turn.gif",
                             "model.stl", "model.3mf", "model.obj"}) {
        SCOPED_TRACE(name);
        const QString out = Path(name);
        WriteBytes(out, "the old file");
        QStringList arguments = picture;
        if (QString(name).startsWith("turn"))
            arguments << "--turntable"
                      << "3";
        const ToolRun run = ToolUnderFileSizeLimit(100, arguments + QStringList{out});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "vorrin3d-export: " + out + ": File too large\n");
        EXPECT_EQ(Bytes(out), "the old file");
    }

    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const QString full = Path("full.png");
    ASSERT_TRUE(QFile::link("/dev/full", full));
    const ToolRun run = Tool(picture + QStringList{full});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "vorrin3d-export: " + full + ": No space left on device\n");
}

// A model its format cannot hold names the file it was to be, which stays as it was.
TEST_F(ExportErrors, AModelTooLargeForItsFormatNamesItsFile) {
    const QString out = Path("deep.vox");
    WriteBytes(out, "the old file");
    // Two million millimetres deep: more voxel layers than a VOX model may have.
    const ToolRun run = Tool({"--text", "I", "--depth", "2000000", out});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "vorrin3d-export: " + out + ": The model is too large for a VOX file\n");
    EXPECT_EQ(Bytes(out), "the old file");
}

// An input or an output that cannot be opened says why.
TEST_F(ExportErrors, FilesThatCannotBeOpenedSayWhy) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));
    WriteBytes(Path("short.bmp"), "BMxx");
    const QString longName = Path(QString(256, QLatin1Char('x')) + ".png");
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{Path("missing.bmp"), Path("out.png")},
         "Cannot open file " + Path("missing.bmp") + ": No such file or directory"},
        {{Path("folder.bmp"), Path("out.png")},
         "Cannot open file " + Path("folder.bmp") + ": it is a folder"},
        {{Path("short.bmp"), Path("out.png")},
         Path("short.bmp") + ": the file ends before the picture it holds"},
        {{"--text", "x", Path("folder.bmp")},
         "Cannot create file " + Path("folder.bmp") + ": Is a directory"},
        {{"--text", "x", Path("none/out.png")},
         "Cannot create file " + Path("none/out.png") + ": No such file or directory"},
        {{"--text", "x", longName}, "Cannot create file " + longName + ": File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "vorrin3d-export: " + c.message + "\n");
    }
}

// A picture read through Qt is held to the program's budget of 2^28 pixels, not to Qt's 256 MB:
// 12000 x 12000 in RGB (576 MB as the tool holds it) reads; 17000 x 17000, though Qt would
// read it in 36 MB as one bit a pixel, is refused before it is read.
TEST_F(ExportErrors, PicturesReadThroughQtHaveTheProgramsBudget) {
    const QString within = Path("within.png");
    WriteBytes(within, FlatPng(12000, 12000, 3, 8, char(0x40)));
    const ToolRun read = Tool({"--size", "60x40", within, Path("within.bmp")});
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_TRUE(read.err.isEmpty()) << read.err.toStdString();
    EXPECT_TRUE(QFile::exists(Path("within.bmp")));

    const QString beyond = Path("beyond.png");
    WriteBytes(beyond, FlatPng(17000, 17000, 1, 1, char(0xFF)));
    const ToolRun refused = Tool({"--size", "60x40", beyond, Path("beyond.bmp")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "vorrin3d-export: " + beyond +
                               ": Out of memory: the picture is 17000 x 17000 pixels, more than "
                               "the 268 435 456 pixels a picture may have\n");
    EXPECT_FALSE(QFile::exists(Path("beyond.bmp")));
}
