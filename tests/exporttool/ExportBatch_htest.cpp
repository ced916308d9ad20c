// vorrin3d-export --output-dir DIR --format EXT PICTURE...: every output is the file a separate
// call writes for its picture, whichever kind and however many workers draw them; a failure is
// named and the others written; names that would meet are refused before any work.
#include "codecs/bmp/BmpWriter.h"
#include "support/ExportToolRun.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A picture of `width` x `height` with a few coloured pixels in diagonal bands on white.
QImage Bands(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + 2 * y) % 5 < 2)
                picture.setPixel(x, y, (x * y) % 3 ? colour : qRgb(x * 9 % 256, y * 13 % 256, 90));
    return picture;
}

// What the tool writes on a terminal: its standard output and error on a pseudo-terminal, read
// until it ends.
QByteArray OnATerminal(const QStringList& arguments) {
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    QByteArray program(VORRIN_EXPORT_TOOL);
    argv.push_back(program.data());
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0);
    QByteArray shown;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // EIO once the tool has ended
            break;
        shown.append(buffer, got);
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return shown;
}

class ExportBatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkpath("in/sub"));
        // Three kinds of input, of three sizes, one in a folder of its own.
        SaveBitmapToFile(Bands(14, 9, qRgb(200, 0, 0)), 24, Path("in/wide.bmp"));
        ASSERT_TRUE(Bands(7, 12, qRgb(0, 0, 220)).save(Path("in/tall.png")));
        ASSERT_TRUE(Bands(10, 10, qRgb(0, 160, 0)).save(Path("in/sub/square.v2.png")));
        pictures = {Path("in/wide.bmp"), Path("in/tall.png"), Path("in/sub/square.v2.png")};
        bases = {"wide", "tall", "square.v2"};
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    QStringList pictures, bases;
};
} // namespace

// Each output holds the bytes the call with its picture and its name writes: a still of each
// picture kind, a turntable, models (the OBJ with its materials beside it), with one worker
// drawing every picture in turn in one context and with several.
TEST_F(ExportBatch, WritesWhatSeparateCallsWrite) {
    const QStringList view = {"--size", "90x60", "--angles", "1,-2,0",        "--scale",
                              "3",      "--fog", "linear",   "--fog-density", "30"};
    struct Case {
        const char* format;
        QStringList options;
        QStringList siblings; // the other files each output has beside it
    } cases[] = {
        {"png", view, {}},
        // Framed by the tool: small pictures face on, each enlarged in a viewport of its own in the
        // one context.
        {"png", {"--size", "90x60", "--ortho", "--angles", "0,1,0"}, {}},
        {"bmp", view + QStringList{"--ortho", "--shade", "navy"}, {}},
        {"JPG", view + QStringList{"--quality", "80"}, {}},
        {".gif", view + QStringList{"--turntable", "3", "--axis", "x"}, {}},
        {"stl", {"--base", "1"}, {}},
        {"obj", {"--pixel-size", "0.5"}, {".mtl", ".png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString extension = QString(c.format).toLower().remove('.');
        // The separate calls' outputs have the batch's names, in a folder of their own (an OBJ
        // names its materials' file, the materials their palette).
        std::vector<QByteArray> expected, siblings;
        const QString alone = Path(QStringLiteral("alone-%1-%2").arg(extension).arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(alone));
        for (int i = 0; i < pictures.size(); ++i) {
            const QString output = alone + '/' + bases[i] + '.' + extension;
            const ToolRun run = Tool(c.options + QStringList{pictures[i], output});
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
            expected.push_back(Bytes(output));
            ASSERT_FALSE(expected.back().isEmpty());
            for (const QString& sibling : c.siblings)
                siblings.push_back(Bytes(alone + '/' + bases[i] + sibling));
        }
        for (const QString jobs : {"1", "2", "8"}) {
            SCOPED_TRACE(jobs.toStdString());
            const QString out =
                Path(QStringLiteral("out-%1-%2-%3").arg(extension, jobs).arg(&c - cases));
            ASSERT_TRUE(QDir().mkpath(out));
            const ToolRun run = Tool(
                c.options + QStringList{"--jobs", jobs, "--output-dir", out, "--format", c.format} +
                pictures);
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_EQ(QDir(out).entryList(QDir::Files).size(),
                      pictures.size() * (1 + c.siblings.size()));
            for (int i = 0; i < pictures.size(); ++i) {
                SCOPED_TRACE(bases[i].toStdString());
                EXPECT_TRUE(Bytes(out + '/' + bases[i] + '.' + extension) == expected[size_t(i)]);
                for (qsizetype k = 0; k < c.siblings.size(); ++k) {
                    EXPECT_TRUE(Bytes(out + '/' + bases[i] + c.siblings[k]) ==
                                siblings[size_t(i * c.siblings.size() + k)]);
                }
            }
        }
    }
}

// A picture that fails is named on standard error with its message, the others are written
// and the status is 1; the failed picture's old output stays as it was.
TEST_F(ExportBatch, FailuresAreNamedAndTheOthersWritten) {
    WriteBytes(Path("in/broken.bmp"), "BMxx not a bitmap");
    const QString missing = Path("in/missing.png");
    const QString out = Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    WriteBytes(out + "/broken.png", "the old file");
    for (const QString jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs.toStdString());
        QFile::remove(out + "/wide.png");
        QFile::remove(out + "/tall.png");
        const ToolRun run =
            Tool({"--size", "40x30", "--jobs", jobs, "--output-dir", out, "--format", "png",
                  Path("in/broken.bmp"), pictures[0], missing, pictures[1]});
        EXPECT_EQ(run.code, 1);
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(
            run.err.contains(Path("in/broken.bmp") + ": the file ends before the picture it holds"))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Cannot open file " + missing)) << run.err.toStdString();
        EXPECT_EQ(Bytes(out + "/broken.png"), "the old file");
        EXPECT_EQ(QImage(out + "/wide.png").size(), QSize(40, 30));
        EXPECT_EQ(QImage(out + "/tall.png").size(), QSize(40, 30));
        EXPECT_FALSE(QFile::exists(out + "/missing.png"));
    }
}

// A picture whose relief does not fit the memory limit fails with the limit's message, as a
// call of its own does, and the small ones beside it are written.
TEST_F(ExportBatch, APictureOverTheMemoryLimitFailsAlone) {
    ASSERT_TRUE(Bands(900, 900, qRgb(200, 0, 0)).save(Path("in/large.png")));
    const QStringList limit = {"--max-memory", "120M", "--size", "40x30"};
    const ToolRun alone = Tool(limit + QStringList{Path("in/large.png"), Path("large.png")});
    ASSERT_EQ(alone.code, 1);
    ASSERT_TRUE(alone.err.contains("Out of memory: this relief needs")) << alone.err.toStdString();
    const QString out = Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const ToolRun run = Tool(limit + QStringList{"--output-dir", out, "--format", "png",
                                                 pictures[0], Path("in/large.png"), pictures[1]});
    EXPECT_EQ(run.code, 1);
    const QString message = alone.err.section(": ", 1).trimmed();
    EXPECT_TRUE(run.err.contains(Path("in/large.png") + ": " + message)) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(out + "/wide.png"));
    EXPECT_TRUE(QFile::exists(out + "/tall.png"));
    EXPECT_FALSE(QFile::exists(out + "/large.png"));
}

// What cannot make a batch is a usage error, told before any work: nothing is written.
TEST_F(ExportBatch, UsageErrorsComeBeforeAnyWork) {
    ASSERT_TRUE(QDir().mkpath(Path("in/other")));
    QFile::copy(pictures[1], Path("in/other/tall.png"));
    QFile::copy(pictures[0], Path("in/other/wide.gif"));
    const QString out = Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList batch = {"--output-dir", out};
    struct Case {
        QStringList arguments;
        QStringList named; // in the message
    } cases[] = {
        {batch +
             QStringList{"--format", "png", pictures[0], pictures[1], Path("in/other/tall.png")},
         {"'" + pictures[1] + "' and '" + Path("in/other/tall.png") + "'", out + "/tall.png"}},
        {batch + QStringList{"--format", "png", Path("in/other/wide.gif"), pictures[0]},
         {"'" + Path("in/other/wide.gif") + "' and '" + pictures[0] + "'"}},
        {batch + QStringList{"--format", "png", "--text", "Hi"}, {"--text does not combine"}},
        {batch + QStringList{pictures[0]}, {"--output-dir needs --format"}},
        {batch + QStringList{"--format", "tiff", pictures[0]}, {"--format", ".png", ".stl"}},
        {batch + QStringList{"--format", "png", "--turntable", "4", pictures[0]},
         {"--turntable writes an animated GIF"}},
        {batch + QStringList{"--format", "png"}, {"name the picture files"}},
        {batch + QStringList{"--format", "png", "-o", Path("x.png"), pictures[0]}, {"--output"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.code, 2);
        for (const QString& named : c.named)
            EXPECT_TRUE(run.err.contains(named)) << run.err.toStdString();
        EXPECT_TRUE(QDir(out).isEmpty());
    }
    const ToolRun noFolder =
        Tool({"--output-dir", Path("no/such"), "--format", "png", pictures[0]});
    EXPECT_EQ(noFolder.code, 1);
    EXPECT_TRUE(noFolder.err.contains(Path("no/such"))) << noFolder.err.toStdString();
}

// On a terminal a line counts the files done, once the batch has taken half a second; a failure
// is a line of its own above it, and the line is cleared at the end. --quiet shows no count.
TEST_F(ExportBatch, AProgressLineCountsTheFilesOnATerminal) {
    WriteBytes(Path("in/broken.bmp"), "BMxx not a bitmap");
    // Pictures that take a while, one after another.
    ASSERT_TRUE(Bands(200, 150, qRgb(0, 0, 220)).save(Path("in/larger.png")));
    QStringList many = {Path("in/broken.bmp")};
    for (int i = 0; i < 12; ++i) {
        const QString copy = Path(QStringLiteral("in/copy%1.png").arg(i));
        ASSERT_TRUE(QFile::copy(Path("in/larger.png"), copy));
        many << copy;
    }
    const QString out = Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList batch = {"--jobs",       "1", "--size",   "600x400",
                               "--output-dir", out, "--format", "png"};
    const QByteArray shown = OnATerminal(batch + many);
    EXPECT_TRUE(shown.contains("\rvorrin3d-export: 13 of 13 files\033[K")) << shown.data();
    EXPECT_TRUE(shown.endsWith("\r\033[K")) << shown.data();
    // The failure is told first, before any count; a count shown before it would be cleared.
    const QByteArray failure =
        QFile::encodeName(Path("in/broken.bmp")) + ": the file ends before the picture it holds";
    const qsizetype at = shown.indexOf(failure);
    ASSERT_GE(at, 0) << shown.data();
    const QByteArray before = shown.left(at);
    EXPECT_TRUE(before.endsWith("vorrin3d-export: ") &&
                (before.size() == 17 || before.endsWith("\r\033[Kvorrin3d-export: ")))
        << shown.data();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 12);

    const QByteArray quiet = OnATerminal(QStringList{"--quiet"} + batch + many);
    EXPECT_FALSE(quiet.contains("files")) << quiet.data();
    EXPECT_TRUE(quiet.contains(failure)) << quiet.data();
}

// What a worker's export notes on standard error (a JPEG cut short, a model larger than most
// printers take) comes out whole, a line of its own naming its picture: on a terminal above the
// progress line, which is drawn again below it; through a pipe with nothing of that line.
TEST_F(ExportBatch, WorkersNotesAreWholeLinesNamingTheirPictures) {
    // Pictures that take a while, then a JPEG cut short, told once the count is shown.
    ASSERT_TRUE(Bands(200, 150, qRgb(0, 0, 220)).save(Path("in/larger.png")));
    QStringList stills;
    for (int i = 0; i < 12; ++i) {
        const QString copy = Path(QStringLiteral("in/copy%1.png").arg(i));
        ASSERT_TRUE(QFile::copy(Path("in/larger.png"), copy));
        stills << copy;
    }
    ASSERT_TRUE(Bands(64, 48, qRgb(0, 120, 0)).save(Path("in/whole.jpg"), "JPEG", 90));
    const QByteArray whole = Bytes(Path("in/whole.jpg"));
    WriteBytes(Path("in/cut.jpg"), whole.left(whole.size() * 3 / 4));
    stills << Path("in/cut.jpg");
    const QString out = Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList batch = {"--jobs",       "1", "--size",   "600x400",
                               "--output-dir", out, "--format", "png"};
    const QByteArray warning =
        "vorrin3d-export: warning: " + QFile::encodeName(Path("in/cut.jpg")) +
        ": Premature end of JPEG file";

    // On the terminal every line ends in CR LF; the progress line is drawn as CR, the text and
    // a clearing of the rest, without an end of line.
    const QByteArray shown = OnATerminal(batch + stills).replace("\r\n", "\n");
    ASSERT_TRUE(shown.contains("\rvorrin3d-export: 13 of 13 files\033[K")) << shown.data();
    const qsizetype at = shown.indexOf(warning);
    ASSERT_GE(at, 0) << shown.data();
    // The count was shown before the warning, cleared for it, and drawn again after it.
    EXPECT_TRUE(shown.left(at).endsWith(" files\033[K\r\033[K")) << shown.data();
    EXPECT_TRUE(shown.mid(at + warning.size()).startsWith("\n\rvorrin3d-export: ")) << shown.data();

    // Through a pipe: the warning alone on its line, and no trace of the progress line.
    const ToolRun piped = Tool(batch + stills);
    EXPECT_EQ(piped.code, 0);
    EXPECT_EQ(piped.err.toLocal8Bit(), warning + "\n");

    // A model's note names its picture; a second picture has its own.
    QImage strip(300, 4, QImage::Format_RGB32);
    strip.fill(Qt::white);
    strip.setPixel(0, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(strip.save(Path("in/strip.png")));
    const ToolRun models =
        Tool({"--output-dir", out, "--format", "stl", Path("in/strip.png"), Path("in/tall.png")});
    EXPECT_EQ(models.code, 0) << models.err.toStdString();
    EXPECT_EQ(models.err.toStdString(),
              ("vorrin3d-export: note: " + Path("in/strip.png") +
               ": the model is 300 x 4 mm, more than most printers take (250 "
               "mm); --fit 200 scales it to 200 x 2.7 mm\n")
                  .toStdString());
}
