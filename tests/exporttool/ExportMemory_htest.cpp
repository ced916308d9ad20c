// vorrin3d-export's memory bound, with no display: a relief that does not fit its limit (a cap
// of --max-memory, or an address-space limit set with ulimit -v) is refused with the need and
// the limit before anything is built, and a file that cannot be written is told before that.
#include "exporttool/ExportMemory.h"
#include "engine/ModelBuilder.h"
#include "support/ExportToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A GIF of 35 bytes whose screen is 65535 x 130: one black pixel at the top left, the rest the
// white background, so every pixel but the first is a block (8.5 million of them).
QByteArray WideScreenGif() {
    const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  0xFF, 0xFF, 130,  0,    0x80, 1,    0,  // screen
        0,    0,    0,    0xFF, 0xFF, 0xFF,                                          // colours
        0x2C, 0,    0,    0,    0,    1,    0,    1,    0,    0,                    // 1 x 1 at 0,0
        2,    2,    0x44, 0x01, 0,                                                   // clear 0 end
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
constexpr uint64_t kWideScreenBlocks = uint64_t(65535) * 130 - 1;

// The tool run as Tool() runs it, under an address-space limit of `kib` KiB set by the shell.
ToolRun ToolUnderAddressLimit(long kib, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment());
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(kib),
                              QStringLiteral(VORRIN_EXPORT_TOOL)} +
                      arguments);
    return Finished(process);
}

// The need and the limit the message names, in MB; -1 when the message is not the one.
std::pair<qint64, qint64> Figures(const QString& err) {
    static const QRegularExpression form(QStringLiteral(
        "^vorrin3d-export: Out of memory: this relief needs (\\d{1,3}(?: \\d{3})*) MB, the limit "
        "is (\\d{1,3}(?: \\d{3})*) MB \\(see --max-memory\\)\n$"));
    const QRegularExpressionMatch m = form.match(err);
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).remove(' ').toLongLong(), m.captured(2).remove(' ').toLongLong()};
}

class ExportMemory : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(wide);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WideScreenGif());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.gif"));
};
} // namespace

TEST(ExportMemorySize, SizesAreBytesOrPowersOf1024) {
    const struct {
        const char* text;
        std::optional<uint64_t> bytes;
    } cases[] = {
        {"512M", uint64_t(512) << 20},  {"4G", uint64_t(4) << 30},   {"300k", uint64_t(300) << 10},
        {"2gb", uint64_t(2) << 30},     {"1T", uint64_t(1) << 40},   {"1048576", 1048576},
        {"0", std::nullopt},            {"0M", std::nullopt},        {"", std::nullopt},
        {"-1G", std::nullopt},          {"1.5G", std::nullopt},      {"12X", std::nullopt},
        {"G", std::nullopt},            {"99999999999T", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMemorySize(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

// MB are 2^20 bytes, in groups of three digits; the need is rounded up and the limit down, so
// that a refused need never reads as no more than its limit.
TEST(ExportMemorySize, TheMessageNamesNeedAndLimitInMB) {
    constexpr uint64_t MB = uint64_t(1) << 20;
    const struct {
        uint64_t need, limit;
        const char* figures;
    } cases[] = {
        {2310 * MB, 2048 * MB, "needs 2 310 MB, the limit is 2 048 MB"},
        {2048 * MB + 1, 2048 * MB + 1, "needs 2 049 MB, the limit is 2 048 MB"},
        {999 * MB, 5 * MB - 1, "needs 999 MB, the limit is 4 MB"},
        {uint64_t(1234567) * MB, 0, "needs 1 234 567 MB, the limit is 0 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutOfMemoryMessage(c.need, c.limit),
                  QStringLiteral("Out of memory: this relief %1 (see --max-memory)")
                      .arg(QLatin1String(c.figures)));
}

// The need covers the list the blocks make (the driver's share included) and the limit is the
// cap asked for; nothing is written, and the refusal does not wait for a build.
TEST_F(ExportMemory, ACapTooSmallForTheReliefRefusesIt) {
    const QString out = Path("out.png");
    const ToolRun run = Tool({"--max-memory", "1G", wide, out});
    EXPECT_EQ(run.code, 1);
    const auto [need, limit] = Figures(run.err);
    ASSERT_GE(need, 0) << run.err.toStdString();
    EXPECT_EQ(limit, 1024);
    EXPECT_GE(uint64_t(need), ModelBuildPeakBytes(kWideScreenBlocks) >> 20);
    EXPECT_FALSE(QFile::exists(out));

    // A text of a few blocks fits a modest cap, and not one below what a drawing context takes.
    EXPECT_EQ(Tool({"--max-memory", "512M", "--text", "x", out}).code, 0);
    const ToolRun tiny = Tool({"--max-memory", "300K", "--text", "x", Path("tiny.png")});
    EXPECT_EQ(tiny.code, 1);
    EXPECT_EQ(Figures(tiny.err).second, 0) << tiny.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("tiny.png")));

    const ToolRun bad = Tool({"--max-memory", "lots", "--text", "x", out});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("--max-memory")) << bad.err.toStdString();
}

// Under ulimit -v the limit is what is left under it, not the whole of it: the picture that
// would need gigabytes of list gets the message and exit 1, never a crash in the GL driver, both
// as a still and as a turntable. Whatever the picture, the export either is written or gets the
// whole message: the room the drawing context's own threads and heaps take is counted too.
TEST_F(ExportMemory, AnAddressSpaceLimitRefusesWhatDoesNotFitUnderIt) {
    constexpr long kib = 2500000;
    const QStringList still = {Path("still.png")};
    const QStringList turntable = {"--turntable", "12", "--jobs", "3", Path("turn.gif")};
    for (const QStringList& output : {still, turntable}) {
        SCOPED_TRACE(output.join(' ').toStdString());
        const ToolRun run = ToolUnderAddressLimit(kib, QStringList{wide} + output);
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        const auto [need, limit] = Figures(run.err);
        ASSERT_GE(need, 0) << run.err.toStdString();
        EXPECT_GE(uint64_t(need), ModelBuildPeakBytes(kWideScreenBlocks) >> 20);
        EXPECT_LT(limit, kib / 1024); // what the process maps already is not there to be had
        EXPECT_FALSE(QFile::exists(output.last()));
    }

    QImage noise(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
    ASSERT_TRUE(noise.save(Path("noise.bmp")));
    for (const QStringList& picture : {QStringList{"--text", "Hi"}, QStringList{Path("noise.bmp")}})
        for (const QStringList& output : {still, turntable}) {
            SCOPED_TRACE((picture + output).join(' ').toStdString());
            QFile::remove(output.last());
            const ToolRun run = ToolUnderAddressLimit(kib, picture + output);
            if (run.code == 0) {
                EXPECT_TRUE(QFile::exists(output.last()));
                continue;
            }
            EXPECT_EQ(run.code, 1);
            EXPECT_GE(Figures(run.err).first, 0) << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(output.last()));
        }
}

// The output is checked first: the huge picture into a missing folder, or under a name longer
// than the file system holds, is told "Cannot create file" and why, not refused for its memory
// after the picture was read.
TEST_F(ExportMemory, AnOutputThatCannotBeWrittenIsToldBeforeAnyWork) {
    const QString noFolder = Path("no/such/folder/out.png");
    const ToolRun run = Tool({"--max-memory", "1M", wide, noFolder});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "vorrin3d-export: Cannot create file " + noFolder +
                           ": No such file or directory\n");
    const QString tooLong = Path(QString(300, QLatin1Char('n')) + ".png");
    const ToolRun named = Tool({"--max-memory", "1M", wide, tooLong});
    EXPECT_EQ(named.code, 1);
    EXPECT_EQ(named.err,
              "vorrin3d-export: Cannot create file " + tooLong + ": File name too long\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("a-folder.png"));
    EXPECT_EQ(Tool({"--max-memory", "1M", wide, Path("a-folder.png")}).code, 1);
}

// Models whose vertices carry the colours share a vertex among the faces of one colour. Blocks
// at their heights number those pairs of vertex and colour as bits beside the corners, so noise
// fits the same cap as PLY and binary glTF as it does as STL. The smooth surface numbers them
// through a map, which the bound counts from the blocks: under that cap it is refused as PLY and
// binary glTF before anything is written, and written under a cap above the need.
TEST_F(ExportMemory, VertexColourPairsOfTheColouredModelsAreCounted) {
    QImage noise(300, 300, QImage::Format_RGB32);
    uint32_t state = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, QRgb(state >> 8) | 0xFF000000u);
        }
    ASSERT_TRUE(noise.save(Path("noise.png")));
    const QStringList cap = {"--max-memory", "64M"};
    const QStringList heights = {"--quiet", "--height-from", "brightness", Path("noise.png")};
    const QStringList smooth = QStringList{"--surface", "smooth"} + heights;
    for (const char* extension : {"stl", "ply", "glb"}) {
        SCOPED_TRACE(extension);
        const QString out = Path(QStringLiteral("blocks.") + extension);
        EXPECT_EQ(Tool(cap + heights + QStringList{out}).code, 0);
        EXPECT_TRUE(QFile::exists(out));
    }
    EXPECT_EQ(Tool(cap + smooth + QStringList{Path("smooth.stl")}).code, 0);
    for (const char* extension : {"ply", "glb"}) {
        SCOPED_TRACE(extension);
        const QString out = Path(QStringLiteral("smooth.") + extension);
        const ToolRun run = Tool(cap + smooth + QStringList{out});
        EXPECT_EQ(run.code, 1);
        const auto [need, limit] = Figures(run.err);
        ASSERT_GE(need, 0) << run.err.toStdString();
        EXPECT_EQ(limit, 64);
        // Four pairs a pixel, of 52 bytes at the least: the map's node, the list's entry.
        EXPECT_GE(need, 300 * 300 * 4 * 52 >> 20);
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(Tool(QStringList{"--max-memory", QString::number(need + 1) + "M"} + smooth +
                       QStringList{out})
                      .code,
                  0);
        EXPECT_TRUE(QFile::exists(out));
    }
}
