// vorrin3d-export's command-line habits: every option's --name=VALUE form, the short forms, -o
// and "-" for standard output, the hints for a misspelt option, --point-size and the warning for
// a font that is not installed.
#include "exporttool/ExportOptions.h"
#include "support/ExportToolRun.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The tool's standard output as bytes, which ToolRun holds decoded.
QByteArray StandardOutput(const QStringList& arguments, int* code = nullptr) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORRIN_EXPORT_TOOL), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    if (code)
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// The view options that put a small picture or a short text in the middle of a small frame.
QStringList Framed(const QStringList& view, int scale) {
    return view + QStringList{"--offset", "-0.8,-0.5", "--scale", QString::number(scale)};
}

class ExportCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int x = 2; x < 10; ++x)
            picture.setPixel(x, x % 6 + 1, qRgb(200, 20 * x, 0));
        ASSERT_TRUE(picture.save(Path("in.png")));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

// Every option that takes a value gives the same file written --name=VALUE as --name VALUE, and
// one that changes the output changes it both ways (so neither way is ignored).
TEST_F(ExportCommandLine, EveryOptionsEqualsFormGivesTheSameBytes) {
    const QString picture = Path("in.png");
    // Small frames filled by the relief, its faces seen a little from aside.
    const QStringList view = {"--size",  "60x40",   "--bars",   "0,0",
                              "--frame", "0,0,0,0", "--angles", "17,2,0"};
    const QStringList text = QStringList{"--text", "Ab"} + Framed(view, 12);
    const QStringList still = Framed(view, 15) + QStringList{picture};
    const QStringList fog = still + QStringList{"--fog-density", "40"};
    const QStringList turn = Framed(view, 8) + QStringList{"--turntable", "3", picture};
    const QStringList model = {picture};
    // Framed by the tool itself, which none of the program's placement options may join.
    const QStringList fitted = {"--size", "60x40", "--angles", "17,2,0", picture};
    const QStringList heights = still + QStringList{"--height-from", "brightness"};
    const QStringList smooth = {picture, "--height-from", "brightness", "--surface", "smooth",
                                "--height", "0:200"};
    // Where the output goes: the last argument, the option's own value, a folder or standard
    // output.
    enum TWhere { Last, Value, Folder, Standard };
    struct Case {
        const char* option;
        const char* value; // "@" is the output's place
        QStringList context;
        const char* extension;
        bool changes; // the option at this value changes the output
        TWhere where = Last;
    } cases[] = {
        {"--text", "Hi", text, "png", true},
        {"--font", "DejaVu Serif", text, "png", true},
        {"--point-size", "14", text, "png", true},
        {"--size", "50x30", text, "png", true},
        {"--color", "red", text, "png", true},
        {"--width", "30", still, "png", false}, // a PNG is not scalable
        {"--length", "10", still, "png", true},
        {"--shade", "navy", still, "png", true},
        {"--background", "yellow", still, "png", true},
        {"--fog", "linear", fog, "png", true},
        {"--fog-density", "60", still, "png", true},
        {"--fog-color", "green", fog, "png", true},
        {"--offset", "1,-2", still, "png", true},
        {"--scale", "2", still, "png", true},
        {"--angles", "3,1,0", still, "png", true},
        {"--bars", "30,10", still, "png", true},
        {"--frame", "2,10,2,2", still, "png", true},
        {"--view", "program", fitted, "png", true},
        {"--margin", "20%", fitted, "png", true},
        {"--output", "@", still, "png", false, Value},
        {"--output-dir", "@", {"--format", "png", picture}, "png", false, Folder},
        {"--format", "png", {"-o", "-", picture}, "png", false, Standard},
        {"--height-from", "brightness", still, "png", true},
        {"--height", "1:30", heights, "png", true},
        {"--levels", "3", heights, "png", true},
        {"--antialias", "2", still, "png", true},
        {"--quality", "90", still, "jpg", true},
        {"--turntable", "4", turn, "gif", true},
        {"--jobs", "2", turn, "gif", false},
        {"--axis", "x", turn, "gif", true},
        {"--pivot", "centre", turn, "gif", true},
        {"--delay", "120", turn, "gif", true},
        {"--loop", "2", turn, "gif", true},
        {"--pixel-size", "0.5", model, "stl", true},
        {"--depth", "3", model, "stl", true},
        {"--base", "1", model, "stl", true},
        {"--fit", "30", model, "stl", true},
        {"--surface", "smooth", {picture, "--height-from", "brightness"}, "stl", true},
        {"--max-error", "60", smooth, "stl", true},
        {"--max-memory", "4G", still, "png", false},
    };

    // The table holds every option that takes a value.
    QSet<QString> valued, tested;
    for (const TDocumentedOption& option : DocumentedOptions())
        if (option.Doc.Argument)
            valued << option.Name;
    for (const Case& c : cases)
        tested << c.option;
    EXPECT_EQ(tested, valued);

    int run = 0;
    // The output of the arguments with the option in `form` (0: none, 1: two arguments, 2: "=").
    auto output = [&](const Case& c, int form) {
        const QString name = QStringLiteral("out%1").arg(run++);
        QString file = Path(name + '.' + c.extension);
        QString value = QString::fromUtf8(c.value);
        if (c.where == Value)
            value = file;
        if (c.where == Folder) {
            EXPECT_TRUE(QDir().mkpath(Path(name)));
            value = Path(name);
            file = Path(name) + "/in." + c.extension;
        }
        QStringList arguments = c.context;
        if (form == 1)
            arguments << c.option << value;
        if (form == 2)
            arguments << QString(c.option) + '=' + value;
        if (c.where == Standard)
            return StandardOutput(arguments);
        if (c.where == Last)
            arguments << file;
        const ToolRun result = Tool(arguments);
        EXPECT_EQ(result.code, 0) << arguments.join(' ').toStdString() << ": "
                                  << result.err.toStdString();
        return Bytes(file);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const QByteArray spaced = output(c, 1);
        ASSERT_FALSE(spaced.isEmpty());
        EXPECT_TRUE(output(c, 2) == spaced);
        if (c.changes) {
            EXPECT_FALSE(output(c, 0) == spaced);
        }
    }
}

// -h, -V and -v are --help and --version; -o names the output as the last argument does; "-"
// writes the picture to standard output, in the format --format names.
TEST_F(ExportCommandLine, ShortFormsAndStandardOutput) {
    const ToolRun help = Tool({"--help"});
    const ToolRun version = Tool({"--version"});
    ASSERT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("  -h, --help"));
    EXPECT_TRUE(help.out.contains("  -V, -v, --version"));
    EXPECT_TRUE(help.out.contains("  -o, --output OUTPUT"));
    const std::vector<std::pair<QStringList, QString>> shortForms = {
        {{"-h"}, help.out},
        {{"-V"}, version.out},
        {{"-v"}, version.out},
        {{"--text", "x", "-h"}, help.out}};
    for (const auto& [arguments, expected] : shortForms) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, expected);
    }

    const QStringList common = {"--size", "50x40", "--angles", "1,1,0", Path("in.png")};
    struct Case {
        const char* extension;
        QStringList options;
    } cases[] = {
        {"png", {}},
        {"bmp", {}},
        {"jpg", {"--quality", "70"}},
        {"gif", {}},
        {"gif", {"--turntable", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString file = Path(QStringLiteral("file.") + c.extension);
        ASSERT_EQ(Tool(common + c.options + QStringList{file}).code, 0);
        const QByteArray expected = Bytes(file);
        QFile::remove(file);
        ASSERT_EQ(Tool(common + c.options + QStringList{"-o", file}).code, 0);
        EXPECT_TRUE(Bytes(file) == expected);
        int code = -1;
        EXPECT_TRUE(StandardOutput(common + c.options + QStringList{"--format", c.extension, "-"},
                                   &code) == expected);
        EXPECT_EQ(code, 0);
    }
    EXPECT_FALSE(QFile::exists("-"));

    // What standard output cannot take, and -o beside an output named last.
    struct Refusal {
        QStringList arguments;
        const char* message;
    } refusals[] = {
        {{"-"}, "--format"},
        {{"--format", "stl", "-"}, "a model is written into a file"},
        {{"--format", "png", Path("x.jpg")}, "--format png names another kind"},
        {{"-o", Path("x.png"), Path("y.png")}, "too many file names"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        const ToolRun run = Tool(common + r.arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(r.message)) << run.err.toStdString();
    }
}

// A misspelt option names the one meant when one is near; a word near none gets no guess.
TEST(ExportOptionHints, AMisspeltOptionNamesTheOneMeant) {
    const struct {
        const char* given;
        const char* meant; // nullptr: no hint
    } cases[] = {
        {"--lenght", "--length"},
        {"--colour", "--color"},
        {"-length", "--length"},
        {"--fogdensity", "--fog-density"},
        {"--Scale", "--scale"},
        {"--turn", "--turntable"},
        {"--output-folder", "--output-dir"},
        {"--xyzzy", nullptr},
        {"-q", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const ToolRun run = Tool({"--text", "x", c.given, "out.png"});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("unknown option '%1'").arg(c.given)))
            << run.err.toStdString();
        if (c.meant) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("; did you mean %1?").arg(c.meant)))
                << run.err.toStdString();
        } else {
            EXPECT_FALSE(run.err.contains("did you mean")) << run.err.toStdString();
        }
    }
}

// --point-size sizes the text; --size with a plain number still does, silently, and is
// documented for the drawing area alone.
TEST_F(ExportCommandLine, PointSizeIsTheTextsSize) {
    const QStringList text = QStringList{"--text", "Ab"} +
                             Framed({"--size", "80x40", "--bars", "0,0", "--frame", "0,0,0,0"}, 8);
    ASSERT_EQ(Tool(text + QStringList{"--point-size", "15", Path("points.png")}).code, 0);
    const ToolRun plain = Tool(text + QStringList{"--size", "15", Path("size.png")});
    ASSERT_EQ(plain.code, 0);
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    EXPECT_TRUE(Bytes(Path("points.png")) == Bytes(Path("size.png")));
    ASSERT_EQ(Tool(text + QStringList{Path("default.png")}).code, 0);
    EXPECT_FALSE(Bytes(Path("points.png")) == Bytes(Path("default.png")));

    const ToolRun help = Tool({"--help"});
    EXPECT_TRUE(help.out.contains("--point-size POINTS"));
    EXPECT_TRUE(help.out.contains("--size WxH"));
    EXPECT_FALSE(help.out.contains("--size POINTS"));
}

// A --font naming a family that is not installed is drawn in another, which a warning names: the
// text is then the one that family draws. The start font and an installed family draw silently.
TEST_F(ExportCommandLine, AFontThatIsNotInstalledIsNamedWithItsStandIn) {
    const QStringList text = {"--text", "Ab", "--point-size", "14", "--size", "60x40"};
    const ToolRun missing = Tool(text + QStringList{"--font", "No Such Family", Path("a.png")});
    ASSERT_EQ(missing.code, 0);
    static const QRegularExpression warning(QStringLiteral(
        "^vorrin3d-export: warning: the font 'No Such Family' is not installed; the text is "
        "drawn in '([^']+)'\\n$"));
    const QRegularExpressionMatch match = warning.match(missing.err);
    ASSERT_TRUE(match.hasMatch()) << missing.err.toStdString();
    const QString standIn = match.captured(1);
    const ToolRun named = Tool(text + QStringList{"--font", standIn, Path("b.png")});
    ASSERT_EQ(named.code, 0);
    EXPECT_TRUE(named.err.isEmpty()) << named.err.toStdString();
    EXPECT_TRUE(Bytes(Path("a.png")) == Bytes(Path("b.png")));

    for (const QStringList& silent : {QStringList{}, QStringList{"--font", "MS Sans Serif"},
                                      QStringList{"--font", "DejaVu Sans"}}) {
        SCOPED_TRACE(silent.join(' ').toStdString());
        const ToolRun run = Tool(text + silent + QStringList{Path("c.png")});
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}
